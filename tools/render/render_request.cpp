#include "render/render_request.h"

#include <cmath>
#include <cstdlib>

#include "common/command_line.h"

namespace tools {

bool isMotionRequest(const RenderRequest& r) {
    return (!r.input.empty() && mediaKind(r.input) != MediaKind::Picture) ||
           mediaKind(r.output) != MediaKind::Picture || r.frames >= 0 || r.seconds >= 0;
}

std::optional<int> parseRenderRequest(const std::vector<std::string>& args, RenderRequest* request) {
    RenderRequest& r = *request;
    std::vector<std::string> inputs;
    std::string sizeText, fpsText, framesText, durationText;
    CLI::App app(
        "Renders the effect over INPUT into OUTPUT. INPUT is a PNG or JPEG picture, a video file or an image\n"
        "sequence (frame_%04d.png); without INPUT a built-in test picture. OUTPUT is a PNG (the first frame\n"
        "of a new instance), a video file (OUT.mp4) or an image sequence (frame_%04d.png, numbered from 1).\n"
        "Video goes through ffmpeg; clips keep the input's size and frame rate unless --size and --fps say\n"
        "otherwise.",
        "glintary render");
    setUpCommandParser(app);
    app.add_option("INPUT", inputs, "a picture, a video or an image sequence (default: a built-in test picture)")
        ->type_name("");
    app.add_option("-o,--output", r.output, "a PNG, a video (OUT.mp4) or an image sequence (frame_%04d.png)");
    app.add_option("--size", sizeText, "output size (and of the built-in picture)")->type_name("WxH");
    app.add_option("--fps", fpsText,
                   "output frame rate: 25, 29.97 or 30000/1001 (default: the input's, or 25); also the rate "
                   "at which an input image sequence is read")
        ->type_name("RATE");
    app.add_option("--frames", framesText, "at most N frames; a still input is animated for N frames")->type_name("N");
    app.add_option("--duration", durationText, "the same as a length in seconds")->type_name("SECONDS");
    // One value per --set: `--set A=1 photo.jpg` leaves the picture to INPUT.
    app.add_option("--set", r.sets,
                   "a parameter by the name the host shows (case-insensitive): a number, an option label "
                   "(--set \"Palette=Gold\") or #rrggbb for a colour")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
    app.add_option("--preset", r.preset,
                   "parameter values from a preset (or edited `glintary info --json` output), applied before --set")
        ->type_name("FILE.json");
    app.add_option("--save-preset", r.savePreset, "writes the values used as a preset")->type_name("FILE.json");
    app.add_flag("-q,--quiet", r.quiet, "no progress bar (it shows only on a terminal, for runs over a second)");
    app.add_option("--plugin", r.plugin, "the module (default: Ovrin_Glintary next to this program)")
        ->type_name("PATH");
    addHostGlewFlag(app, &r.hostGlew);
    if (const std::optional<int> code = parseCommandLine(app, "render", args)) return code;

    auto given = [&](const char* name) { return app.count(name) > 0; };
    if (inputs.size() > 1)
        return usageError("render", "only one input, got '" + inputs[0] + "' and '" + inputs[1] + "'");
    if (!inputs.empty()) r.input = inputs[0];
    if (given("--output") && r.output.empty()) return usageError("render", "-o needs a file name");
    if (given("--plugin") && r.plugin.empty()) return usageError("render", "--plugin needs a path");
    if (given("--preset") && r.preset.empty()) return usageError("render", "--preset needs a file name");
    if (given("--save-preset") && r.savePreset.empty()) return usageError("render", "--save-preset needs a file name");
    if (given("--size") && !parseSize(sizeText, &r.width, &r.height))
        return usageError("render", "--size takes WxH with each side from 1 to 16384, got '" + sizeText + "'");
    if (given("--fps") && !parseFrameRate(fpsText, &r.rate))
        return usageError(
            "render", "--fps takes a rate from 0.01 to 1000 such as 25, 29.97 or 30000/1001, got '" + fpsText + "'");
    if (given("--frames")) {
        char* end = nullptr;
        const long frames = std::strtol(framesText.c_str(), &end, 10);
        if (framesText.empty() || *end != '\0' || frames < 1 || frames > 100000000)
            return usageError("render", "--frames takes a whole number of frames from 1, got '" + framesText + "'");
        r.frames = frames;
    }
    if (given("--duration")) {
        char* end = nullptr;
        const double seconds = std::strtod(durationText.c_str(), &end);
        if (durationText.empty() || *end != '\0' || !std::isfinite(seconds) || seconds <= 0 || seconds > 1e7)
            return usageError("render", "--duration takes a number of seconds above 0, got '" + durationText + "'");
        r.seconds = seconds;
    }
    if (r.output.empty()) return usageError("render", "no output: give -o OUT.png");
    if (r.frames >= 0 && r.seconds >= 0) return usageError("render", "give --frames or --duration, not both");
    return std::nullopt;
}

}  // namespace tools
