// `glintary render [INPUT] -o OUT.png [--size WxH] [--set NAME=VALUE]... [--plugin PATH]`: the first
// frame of a new instance over INPUT (or the built-in test picture), written as a straight-alpha
// PNG. Every mistake is found before anything is written, and OUT is never left half-written.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "host/host_session.h"
#include "parameter_assignment.h"
#include "parameter_table.h"
#include "picture.h"
#include "still_renderer.h"

namespace tools {

const char* const kRenderUsage =
    "glintary render [INPUT] -o OUT.png [--size WxH] [--set NAME=VALUE]... [--plugin PATH]\n"
    "  Renders the first frame of the effect over INPUT (PNG or JPEG; without INPUT a built-in\n"
    "  test picture) into OUT.png, at the input's size unless --size says otherwise.\n"
    "  --set NAME=VALUE  a parameter by the name the host shows (case-insensitive): a number,\n"
    "                    an option label (--set \"Palette=Gold\") or #rrggbb for a colour\n"
    "  --plugin PATH     the module (default: Ovrin_Glintary next to this program)\n";

namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 360;
constexpr int kMaxSide = 16384;

int usageError(const std::string& message) {
    std::cerr << "glintary render: " << message << '\n';
    return 2;
}

int failure(const std::string& message) {
    std::cerr << "glintary render: " << message << '\n';
    return 1;
}

bool parseSize(const std::string& text, int* width, int* height) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    char* end = nullptr;
    long w = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + x) return false;
    long h = std::strtol(text.c_str() + x + 1, &end, 10);
    if (*end != '\0' || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// "--name value" or "--name=value"; advances i past a separate value.
bool optionValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name, std::string* value) {
    const std::string& a = args[i];
    if (a == name) {
        if (i + 1 >= args.size()) return false;
        *value = args[++i];
        return true;
    }
    *value = a.substr(name.size() + 1);
    return true;
}

bool startsWithOption(const std::string& a, const std::string& name) {
    return a == name || a.rfind(name + "=", 0) == 0;
}

}  // namespace

int runRender(const std::vector<std::string>& args) {
    std::string inputPath, outputPath, pluginPath, sizeText;
    std::vector<std::string> sets;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string value;
        if (a == "-o" || startsWithOption(a, "--output")) {
            if (!optionValue(args, i, a == "-o" ? "-o" : "--output", &value) || value.empty())
                return usageError("-o needs a file name");
            outputPath = value;
        } else if (startsWithOption(a, "--size")) {
            if (!optionValue(args, i, "--size", &value)) return usageError("--size needs WxH");
            sizeText = value;
        } else if (startsWithOption(a, "--set")) {
            if (!optionValue(args, i, "--set", &value)) return usageError("--set needs NAME=VALUE");
            sets.push_back(value);
        } else if (startsWithOption(a, "--plugin")) {
            if (!optionValue(args, i, "--plugin", &value) || value.empty()) return usageError("--plugin needs a path");
            pluginPath = value;
        } else if (a == "--help" || a == "-h") {
            std::cout << kRenderUsage;
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            return usageError("unknown option '" + a + "' (see glintary render --help)");
        } else if (inputPath.empty()) {
            inputPath = a;
        } else {
            return usageError("only one input picture, got '" + inputPath + "' and '" + a + "'");
        }
    }
    if (outputPath.empty()) return usageError("no output: give -o OUT.png");
    int width = 0, height = 0;
    if (!sizeText.empty() && !parseSize(sizeText, &width, &height))
        return usageError("--size takes WxH with each side from 1 to 16384, got '" + sizeText + "'");

    Picture input;
    std::string error;
    if (!inputPath.empty()) {
        if (!loadPicture(inputPath, &input, &error)) return failure(error);
    } else {
        input = makeTestPicture(sizeText.empty() ? kDefaultWidth : width, sizeText.empty() ? kDefaultHeight : height);
    }
    if (sizeText.empty()) {
        width = input.width;
        height = input.height;
    }

    if (pluginPath.empty()) pluginPath = defaultPluginPath();
    std::unique_ptr<host::HostSession> session = host::HostSession::open(pluginPath, &error);
    if (!session) return failure(error);
    host::PluginModule& plugin = session->plugin();
    if (plugin.initialise() != FF_SUCCESS) return failure(pluginPath + ": the plugin failed to initialise");

    std::vector<Parameter> table;
    const uint32_t count = plugin.numParameters();
    for (uint32_t i = 0; count != FF_FAIL && i < count; ++i) table.push_back(readParameter(plugin, i));
    std::vector<Assignment> assignments;
    for (const std::string& set : sets)
        if (!resolveAssignment(set, table, &assignments, &error)) return usageError(error);

    Picture output;
    bool rendered = renderStill(*session, input, width, height, assignments, &output, &error);
    plugin.deinitialise();
    for (const std::string& violation : session->violations())
        std::cerr << "glintary render: warning: the plugin broke the GL context contract: " << violation << '\n';
    if (!rendered) return failure(error);
    if (!writePng(outputPath, output, &error)) return failure(error);
    return 0;
}

}  // namespace tools
