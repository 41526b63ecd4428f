// The parameter table of any FFGL 2 module as a host reads it through plugMain, and where the
// tools find the module by default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/plugin_module.h"

namespace tools {

using OptionalText = std::optional<std::string>;

struct Option {
    std::string name;
    std::optional<float> value;
};

struct Parameter {
    uint32_t index = 0;
    OptionalText name;
    uint32_t type = 0;
    std::optional<float> min, max;
    std::optional<float> defaultValue;  // float-valued types
    OptionalText defaultText;           // text and file types
    std::string group;
    OptionalText displayName;
    std::vector<Option> options;          // option parameters only
    std::vector<std::string> extensions;  // file parameters: the extensions it takes (none: any)
    OptionalText display;                 // display text of the default, from a live instance
};

// A text answer, or nothing when the plugin answered a null pointer or FF_FAIL.
OptionalText text(const char* p);
// A float answer, or nothing when it is not finite.
std::optional<float> finite(FFMixed answer);
// A count answer, or nothing for FF_FAIL.
std::optional<uint32_t> count(uint32_t answer);
bool isTextType(uint32_t type);
const char* typeName(uint32_t type);

// Name, type, range, default, group, display name and option elements of parameter i.
Parameter readParameter(host::PluginModule& plugin, uint32_t i);
// The display name (code 51) of parameter i, asked of `instance` (null: of the module itself).
// Modules may answer it only with an instance, since display names can change per instance;
// nothing when the module has no separate display name for it.
OptionalText readDisplayName(host::PluginModule& plugin, uint32_t i, void* instance);
// Every parameter, in index order (none when the plugin's count answers FF_FAIL).
std::vector<Parameter> readParameterTable(host::PluginModule& plugin);

// The folder of an installed package that holds the plugin, relative to the folder of its programs
// (/usr/bin -> /usr/lib/glintary).
extern const char* const kInstalledPluginFolder;
// Where a program at `programPath` finds Ovrin_Glintary without --plugin: beside the program (an
// unpacked archive, a build tree), else in the package's plugin folder relative to it (an installed
// package or a scratch root it was unpacked into). Beside the program when neither exists, so that
// the error names the first place looked.
std::string pluginPathForProgram(const std::string& programPath);
// pluginPathForProgram of the running program.
std::string defaultPluginPath();

}  // namespace tools
