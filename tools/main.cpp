// glintary: command-line tools around the plugin. `glintary <command> [arguments]`; the commands
// are listed in cli/command_table.cpp.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_table.h"

int main(int argc, char** argv) {
    const std::unique_ptr<CLI::App> app = tools::makeToolParser();
    // Help and version requests arrive as exceptions too. CLI11 derives both from ParseError, so
    // they must be caught before it or they would end with code 2.
    try {
        app->parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app->help();
        return 0;
    } catch (const CLI::CallForVersion& e) {
        std::cout << e.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << "glintary: " << e.what() << " (try 'glintary --help')\n";
        return 2;
    }
    // What the parser left over: the command's name, then the arguments that run() receives
    // without it.
    const std::vector<std::string> rest = app->remaining();
    if (rest.empty()) {
        // Unlike a request for help, a missing command is an error: standard error and code 2.
        std::cerr << app->help();
        return 2;
    }
    const std::string& name = rest.front();
    if (const tools::Command* command = tools::findCommand(name))
        return command->run(std::vector<std::string>(rest.begin() + 1, rest.end()));
    std::cerr << "glintary: unknown command '" << name << "' (try 'glintary --help')\n";
    return 2;
}
