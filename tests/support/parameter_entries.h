// The FFGL parameters Glintary's control table implies, in host index order: one entry per
// control, three for a colour (its name, then name + "_green" and name + "_blue", as the registry
// names them). The one place the tests expand the table: the module test and the golden info
// file's check compare a host's view with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "effect/GlintaryParameters.h"

namespace test_support {

struct ParameterEntry {
    std::string name;
    const glintary::Control* control;
    int32_t component;  // 0, or a colour's green (1) and blue (2) entry

    float defaultValue() const { return control->defaults[static_cast<std::size_t>(component)]; }
    std::vector<std::string> labels() const {
        return std::vector<std::string>(control->labels.names, control->labels.names + control->labels.count);
    }
};

inline std::vector<ParameterEntry> parameterEntries() {
    static const char* const kColorSuffixes[] = {"", "_green", "_blue"};
    std::vector<ParameterEntry> entries;
    for (const glintary::Control& control : glintary::kControls)
        for (int32_t k = 0; k < glintary::parameterWidth(control); ++k)
            entries.push_back({std::string(control.name) + kColorSuffixes[k], &control, k});
    return entries;
}

}  // namespace test_support
