// The entry functions of the glintary commands, one file each (cli/<name>_command.cpp), listed in
// cli/command_table.cpp. Each takes the arguments after its name and returns the exit code: 0
// success (or --help), 1 failure (e.g. a module that cannot be loaded), 2 usage error.
#pragma once

#include <string>
#include <vector>

namespace tools {

int runInfo(const std::vector<std::string>& args);
int runRender(const std::vector<std::string>& args);
int runGallery(const std::vector<std::string>& args);
int runValidate(const std::vector<std::string>& args);
int runLive(const std::vector<std::string>& args);  // runs glintary-live beside the tool

}  // namespace tools
