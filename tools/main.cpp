// glintary: command-line tools around the plugin. `glintary <command> [arguments]`.
#include "commands.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "usage: glintary <command> [arguments]\n"
    "commands:\n"
    "  info [--plugin PATH] [--json]   identity, capabilities and parameters of an FFGL 2 plugin\n"
    "  render [INPUT] -o OUT.png [--size WxH] [--set NAME=VALUE]... [--plugin PATH]\n"
    "                                  the effect's first frame over a picture, as a PNG\n"
    "  help                            this text\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "info") return tools::runInfo(args);
    if (command == "render") return tools::runRender(args);
    if (command == "help" || command == "--help" || command == "-h") {
        std::cout << kUsage;
        return 0;
    }
    std::cerr << "glintary: unknown command '" << command << "' (try 'glintary help')\n";
    return 2;
}
