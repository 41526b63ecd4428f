// glintary: command-line tools around the plugin. `glintary <command> [arguments]`.
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "glintary_version.h"

namespace {

const char* const kCommands =
    "glintary <command> [arguments]\nCommands (each takes --help):\n"
    "  info       identity, capabilities and parameters of an FFGL 2 plugin\n"
    "  render     the effect over a picture, a video or an image sequence, into a PNG, a video\n"
    "             (OUT.mp4) or an image sequence (frame_%04d.png)\n"
    "  gallery    a labelled contact sheet, one cell per value of a parameter\n"
    "  validate   conformance checks of an FFGL 2 plugin module, each with a verdict (pass, warn,\n"
    "             fail) and what it saw\n"
    "  live       a window showing the plugin live, with a panel of its parameters (runs\n"
    "             glintary-live beside this tool)\n"
    "  help       this text\n";

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Command-line tools around the Glintary plugin.", "glintary");
    app.set_version_flag("--version", std::string("glintary ") + tools::kVersion, "the version of these tools");
    app.prefix_command();  // the command's name and everything after it are the command's
    app.footer(kCommands);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForVersion& e) {
        std::cout << e.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << "glintary: " << e.what() << " (try 'glintary --help')\n";
        return 2;
    }
    std::vector<std::string> rest = app.remaining();
    if (rest.empty()) {
        std::cerr << app.help();
        return 2;
    }
    const std::string command = rest.front();
    const std::vector<std::string> args(rest.begin() + 1, rest.end());
    if (command == "info") return tools::runInfo(args);
    if (command == "render") return tools::runRender(args);
    if (command == "gallery") return tools::runGallery(args);
    if (command == "validate") return tools::runValidate(args);
    if (command == "live") return tools::runLive(args);
    if (command == "help") {
        std::cout << app.help();
        return 0;
    }
    std::cerr << "glintary: unknown command '" << command << "' (try 'glintary --help')\n";
    return 2;
}
