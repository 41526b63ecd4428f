// Where the example presets that ship with the tools are, found from the program's own folder as
// the plugin is (presets/parameter_table.h): presets/ beside the program (an unpacked archive; the
// build copies them into bin/presets too), else the Debian package's share/glintary/presets
// relative to its bin/.
#pragma once

#include <string>

namespace tools {

// The folder of an installed package that holds the presets, relative to its programs' folder.
extern const char* const kInstalledPresetFolder;
// The shipped presets' folder for a program at `programPath`; beside the program when neither
// exists, so that a message names the first place looked.
std::string presetFolderForProgram(const std::string& programPath);
// presetFolderForProgram of the running program.
std::string shippedPresetFolder();

}  // namespace tools
