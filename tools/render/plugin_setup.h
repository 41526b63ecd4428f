// The plugin made ready for the commands that render with it (render, gallery): its session, its
// parameter table and the values of a preset and of --set.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host_session.h"
#include "host/module_traits.h"
#include "presets/parameter_assignment.h"
#include "presets/parameter_table.h"

namespace tools {

// The plugin ready for rendering: its session (context current), what kind of module it is, its
// parameter table and the assignments of the preset followed by those of --set.
struct PluginSetup {
    std::unique_ptr<host::HostSession> session;
    host::ModuleTraits traits;
    std::string name;  // as the module states it
    std::vector<Parameter> table;
    std::vector<Assignment> assignments;
};

// Loads the module (hosting it with `hostGlew`, host::SessionOptions) and initialises it, reads its table and resolves
// the preset and the --set values. Nothing when the plugin is ready; otherwise the exit code after printing the
// one-line reason prefixed with `command` (1: module or preset file; 2: a --set value).
std::optional<int> setUpPlugin(const char* command, const std::string& pluginPath, const std::string& presetPath,
                               const std::vector<std::string>& sets, bool hostGlew, PluginSetup* setup);

// Deinitialises the plugin, prints a warning for each broken context-contract rule and closes the
// session; harmless when it is closed already.
void closePlugin(const char* command, PluginSetup* setup);

}  // namespace tools
