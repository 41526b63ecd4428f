// The commands of the glintary tool in one table: it gives both the command list of --help and
// the dispatch in main(), so a command added here is listed and run alike.
#pragma once

#include <CLI/CLI.hpp>

#include <memory>
#include <string>
#include <vector>

namespace tools {

struct Command {
    const char* name;                                  // "render"
    const char* summary;                               // for the command list; "\n" starts another line of it
    int (*run)(const std::vector<std::string>& args);  // the arguments after the name; the exit code
};

const std::vector<Command>& commands();
const Command* findCommand(const std::string& name);

// The tool's own parser (--help, --version), which leaves the command and its arguments in
// remaining(); its help ends with the command list.
std::unique_ptr<CLI::App> makeToolParser();

}  // namespace tools
