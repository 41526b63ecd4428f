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
    "  render [INPUT] -o OUTPUT [--size WxH] [--set NAME=VALUE]... [--preset FILE.json] [--plugin PATH]\n"
    "         [--fps RATE] [--frames N | --duration SECONDS] [--save-preset FILE.json] [--quiet]\n"
    "                                  the effect over a picture, a video or an image sequence, into\n"
    "                                  a PNG, a video (OUT.mp4) or an image sequence (frame_%04d.png)\n"
    "  gallery [INPUT] -o SHEET.png --vary NAME[=A,B,...] [--size WxH] [--columns N] [--set ...]\n"
    "                                  a labelled contact sheet, one cell per value of a parameter\n"
    "  validate [MODULE] [--strict] [--json] [--seconds N]\n"
    "                                  conformance checks of an FFGL 2 plugin module, each with a\n"
    "                                  verdict (pass, warn, fail) and what it saw\n"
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
    if (command == "gallery") return tools::runGallery(args);
    if (command == "validate") return tools::runValidate(args);
    if (command == "help" || command == "--help" || command == "-h") {
        std::cout << kUsage;
        return 0;
    }
    std::cerr << "glintary: unknown command '" << command << "' (try 'glintary help')\n";
    return 2;
}
