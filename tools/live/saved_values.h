// The values the window last loaded or saved as a preset (or had at start), by parameter name, so
// that quitting can tell whether it would lose any. A module swapped in (Ctrl+M, --watch) keeps
// them by name, as its values are carried over by name; its new parameters count from the values
// they load with. Events (a press lasts one frame) and buffers (the window fills them) hold no
// value of the performer's.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "presets/parameter_assignment.h"
#include "presets/parameter_table.h"

namespace live {

class SavedValues {
public:
    // `values` in the order of `table` (WindowPlugin::values()) become the saved ones.
    void remember(const std::vector<tools::Parameter>& table, const std::vector<tools::Assignment>& values);
    // Only the parameters whose names are not known yet (a module just loaded).
    void rememberNew(const std::vector<tools::Parameter>& table, const std::vector<tools::Assignment>& values);
    // The shown names of the parameters whose values differ from the saved ones, in table order.
    std::vector<std::string> changed(const std::vector<tools::Parameter>& table,
                                     const std::vector<tools::Assignment>& values) const;

private:
    std::map<std::string, tools::Assignment> byName_;
};

}  // namespace live
