/*
 * Turns the arguments of a render into a RenderRequest, and brings the plugin up and down around
 * the work. Parsing walks the arguments once, reading values in either spelling, and leaves the
 * checks that need the whole line, such as a missing output, to the end. setUpPlugin then opens
 * the session, initialises the module, reads the parameter table and resolves the preset and --set
 * values against that table, so its steps cannot be reordered. A successful setUpPlugin is paired
 * with closePlugin; a failed one has already undone its own work.
 */
#include "render_request.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

#include "preset.h"

namespace tools {

namespace {

constexpr int kMaxSide = 16384;

int usageError(const std::string& message) {
    std::cerr << "glintary render: " << message << '\n';
    return 2;
}

// "--name value" or "--name=value"; advances i past a separate value.
bool optionValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name, std::string* value) {
    // The caller has already matched the name, so text that differs from it must be name=value.
    // "--size=64x36" gives "64x36", and "--size=" gives an empty value that the caller has to
    // judge.
    const std::string& a = args[i];
    if (a == name) {
        // The next argument is taken as it stands, even when it begins with a dash; only the end
        // of the line counts as a missing value.
        if (i + 1 >= args.size()) return false;
        *value = args[++i];
        return true;
    }
    *value = a.substr(name.size() + 1);
    return true;
}

// Asking for the whole name or the name plus '=' keeps a longer option with the same beginning
// from matching.
bool startsWithOption(const std::string& a, const std::string& name) {
    return a == name || a.rfind(name + "=", 0) == 0;
}

}  // namespace

// An empty input is left out of the test because the built-in picture is a still. A given --frames
// counts even when it is 1 and both sides are pictures.
bool isMotionRequest(const RenderRequest& r) {
    return (!r.input.empty() && mediaKind(r.input) != MediaKind::Picture) || mediaKind(r.output) != MediaKind::Picture ||
           r.frames >= 0 || r.seconds >= 0;
}

bool parseSize(const std::string& text, int* width, int* height) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    char* end = nullptr;
    long w = std::strtol(text.c_str(), &end, 10);
    // The number must end exactly at the x, so "64 x36" and "x36" fail. Base 10 matters: "0x10"
    // reads as width 0 and is refused, not taken as hexadecimal.
    if (end != text.c_str() + x) return false;
    long h = std::strtol(text.c_str() + x + 1, &end, 10);
    // A missing height reads as 0 and an overflowing number as the limit of long, so the range
    // test refuses both. The results are written only after it passes.
    if (*end != '\0' || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

int parseRenderRequest(const std::vector<std::string>& args, RenderRequest* request) {
    RenderRequest& r = *request;
    std::string sizeText, fpsText;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string value;
        if (a == "-o" || startsWithOption(a, "--output")) {
            if (!optionValue(args, i, a == "-o" ? "-o" : "--output", &value) || value.empty())
                return usageError("-o needs a file name");
            r.output = value;
        } else if (startsWithOption(a, "--size")) {
            if (!optionValue(args, i, "--size", &value)) return usageError("--size needs WxH");
            sizeText = value;
            if (!parseSize(sizeText, &r.width, &r.height))
                return usageError("--size takes WxH with each side from 1 to 16384, got '" + sizeText + "'");
        } else if (startsWithOption(a, "--set")) {
            if (!optionValue(args, i, "--set", &value)) return usageError("--set needs NAME=VALUE");
            r.sets.push_back(value);
        } else if (startsWithOption(a, "--plugin")) {
            if (!optionValue(args, i, "--plugin", &value) || value.empty()) return usageError("--plugin needs a path");
            r.plugin = value;
        } else if (startsWithOption(a, "--preset")) {
            if (!optionValue(args, i, "--preset", &value) || value.empty()) return usageError("--preset needs a file name");
            r.preset = value;
        } else if (startsWithOption(a, "--save-preset")) {
            if (!optionValue(args, i, "--save-preset", &value) || value.empty())
                return usageError("--save-preset needs a file name");
            r.savePreset = value;
        } else if (startsWithOption(a, "--fps")) {
            if (!optionValue(args, i, "--fps", &value) || !parseFrameRate(value, &r.rate))
                return usageError("--fps takes a rate from 0.01 to 1000 such as 25, 29.97 or 30000/1001, got '" + value + "'");
        } else if (startsWithOption(a, "--frames")) {
            char* end = nullptr;
            const bool got = optionValue(args, i, "--frames", &value);
            const long frames = got ? std::strtol(value.c_str(), &end, 10) : 0;
            // The order of the tests matters: without a value end is still null, so got must be
            // checked before *end is read.
            if (!got || value.empty() || *end != '\0' || frames < 1 || frames > 100000000)
                return usageError("--frames takes a whole number of frames from 1, got '" + value + "'");
            r.frames = frames;
        } else if (startsWithOption(a, "--duration")) {
            char* end = nullptr;
            const bool got = optionValue(args, i, "--duration", &value);
            const double seconds = got ? std::strtod(value.c_str(), &end) : 0.0;
            // strtod accepts "nan" and "inf" and overflows to infinity, hence the isfinite test.
            if (!got || value.empty() || *end != '\0' || !std::isfinite(seconds) || seconds <= 0 || seconds > 1e7)
                return usageError("--duration takes a number of seconds above 0, got '" + value + "'");
            r.seconds = seconds;
        } else if (a == "--quiet" || a == "-q") {
            r.quiet = true;
        } else if (a == "--help" || a == "-h") {
            // Leaves at once, so later arguments go unchecked, while a mistake before --help has
            // already returned 2.
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            return usageError("unknown option '" + a + "' (see glintary render --help)");
        } else if (r.input.empty()) {
            r.input = a;
        } else {
            return usageError("only one input, got '" + r.input + "' and '" + a + "'");
        }
    }
    if (r.output.empty()) return usageError("no output: give -o OUT.png");
    // Checked after the loop because the two may come in any order; -1 marks the one not given.
    if (r.frames >= 0 && r.seconds >= 0) return usageError("give --frames or --duration, not both");
    return -1;
}

int setUpPlugin(const char* command, const std::string& pluginPath, const std::string& presetPath,
                const std::vector<std::string>& sets, PluginSetup* setup) {
    const std::string prefix = std::string("glintary ") + command + ": ";
    std::string error;
    const std::string path = pluginPath.empty() ? defaultPluginPath() : pluginPath;
    setup->session = host::HostSession::open(path, &error);
    if (!setup->session) {
        std::cerr << prefix << error << '\n';
        return 1;
    }
    host::PluginModule& plugin = setup->session->plugin();
    if (plugin.initialise() != FF_SUCCESS) {
        std::cerr << prefix << path << ": the plugin failed to initialise\n";
        setup->session.reset();
        return 1;
    }
    const uint32_t count = plugin.numParameters();
    // FF_FAIL is the largest 32-bit number, so without this test a failed count would be looped
    // over. Entries are stored in index order.
    for (uint32_t i = 0; count != FF_FAIL && i < count; ++i) setup->table.push_back(readParameter(plugin, i));
    int code = -1;
    if (!presetPath.empty() && !loadPreset(presetPath, setup->table, &setup->assignments, &error)) {
        code = 1;
    } else {
        for (const std::string& set : sets)
            if (!resolveAssignment(set, setup->table, &setup->assignments, &error)) {
                code = 2;
                break;
            }
    }
    if (code != -1) {
        std::cerr << prefix << error << '\n';
        // Deinitialise comes before the session is dropped, as plugin refers into that session.
        // The empty pointer then makes a later closePlugin do nothing.
        plugin.deinitialise();
        setup->session.reset();
    }
    return code;
}

void closePlugin(const char* command, PluginSetup* setup) {
    if (!setup->session) return;
    setup->session->plugin().deinitialise();
    // Read after deinitialising, so whatever the session recorded during that call is listed too.
    // The warnings do not alter the exit code.
    for (const std::string& violation : setup->session->violations())
        std::cerr << "glintary " << command << ": warning: the plugin broke the GL context contract: " << violation << '\n';
}

}  // namespace tools
