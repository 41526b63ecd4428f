/*
 * Turns the arguments after "render" into a RenderRequest and answers what follows from a filled
 * one: whether it makes a clip, and which audio feeds it. CLI11 first stores flags and plain text;
 * then each value that was given is converted and range-checked, and the first bad one ends the
 * parse with a usage error. Options not given leave the request's defaults alone, and the later
 * tests for "not given" rely on those, so the caller starts from a fresh RenderRequest.
 */
#include "render/render_request.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/command_line.h"
#include "render/module_inputs.h"

namespace tools {

// "@test" is sorted out before mediaKind() sees it, so the test picture counts as a still.
bool isMotionInput(const std::string& input) {
    return !isTestPictureInput(input) && mediaKind(input) != MediaKind::Picture;
}

// Only the first input is considered: with a picture first and a video second the result is "",
// and the video's track is not used.
std::string clipAudio(const RenderRequest& r) {
    if (!r.audio.empty()) return r.audio;
    if (!r.inputs.empty() && r.inputs[0] != kTestPictureInput && mediaKind(r.inputs[0]) == MediaKind::Video)
        return r.inputs[0];
    return "";
}

// A length of -1 means not given, so even --frames 1 with a picture in and a picture out counts as
// motion.
bool isMotionRequest(const RenderRequest& r) {
    return std::any_of(r.inputs.begin(), r.inputs.end(), isMotionInput) || mediaKind(r.output) != MediaKind::Picture ||
           r.frames >= 0 || r.seconds >= 0;
}

bool parseBpm(const std::string& text, float* bpm) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The end test refuses trailing text such as "120x". The isfinite test is needed for "nan",
    // which strtod accepts and which would pass both range comparisons. On refusal *bpm keeps its
    // old value.
    if (text.empty() || *end != '\0' || !std::isfinite(value) || value <= 0 || value > 999) return false;
    *bpm = static_cast<float>(value);
    return true;
}

// The request is filled as parsing goes on, so it may be half filled when an exit code is
// returned.
std::optional<int> parseRenderRequest(const std::vector<std::string>& args, RenderRequest* request) {
    RenderRequest& r = *request;
    std::string sizeText, fpsText, framesText, durationText, bpmText;
    std::vector<std::string> triggers;
    CLI::App app(
        "Renders the module over its INPUTs into OUTPUT: an effect takes one, a mixer two, a source none.\n"
        "An INPUT is a PNG or JPEG picture, a video file, an image sequence (frame_%04d.png) or @test, the\n"
        "built-in test picture, which is also what a module gets for each input when none is given.\n"
        "OUTPUT is a PNG (frame 0 of a new instance), a video file (OUT.mp4) or an image sequence\n"
        "(frame_%04d.png, numbered from 1). Video goes through ffmpeg; clips keep the first input's size\n"
        "and frame rate unless --size and --fps say otherwise, and end with the shortest moving input.",
        "glintary render");
    setUpCommandParser(app);
    app.add_option("INPUT", r.inputs, "pictures, videos, image sequences or @test (default: the test picture)")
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
    app.add_option("--audio", r.audio,
                   "the audio whose spectrum a module's FFT buffer parameters get (default: the first input's "
                   "own audio track); Linux only")
        ->type_name("FILE");
    app.add_option("--bpm", bpmText, "the tempo sent to the module, above 0 to 999 (default 120)")->type_name("N");
    // One value per --trigger, for the same reason as --set.
    app.add_option("--trigger", triggers,
                   "fires an event parameter in the first frame at or after SECONDS (--trigger Flash@1.5; "
                   "@0 fires in a still)")
        ->type_name("NAME@SECONDS")
        ->allow_extra_args(false);
    app.add_option("--save-preset", r.savePreset, "writes the values used as a preset")->type_name("FILE.json");
    app.add_flag("-q,--quiet", r.quiet, "no progress bar (it shows only on a terminal, for runs over a second)");
    app.add_flag("--exact-length", r.exactLength,
                 "fail, writing nothing, when an input ends before the frames asked (or its own length) are done");
    app.add_option("--plugin", r.plugin, "the module (default: Ovrin_Glintary next to this program)")
        ->type_name("PATH");
    addHostGlewFlag(app, &r.hostGlew);
    addHostTimeUnitOption(app, &r.hostTimeUnit);
    // The variables bound above get their values here, so every check on them has to come after
    // this call.
    if (const std::optional<int> code = parseCommandLine(app, "render", args)) return code;

    // Tells an option given as an empty string from one left out. Without it, --audio "" would
    // look like no --audio and quietly fall back to the first input's own track.
    auto given = [&](const char* name) { return app.count(name) > 0; };
    if (given("--audio") && r.audio.empty()) return usageError("render", "--audio needs a file name");
    if (given("--bpm") && !parseBpm(bpmText, &r.bpm))
        return usageError("render", "--bpm takes a tempo above 0 to 999, got '" + bpmText + "'");
    for (const std::string& text : triggers) {
        std::string error;
        // The entry is added first and parsed in place; a failed one stays in the list, but the
        // parse ends there.
        r.triggers.emplace_back();
        if (!parseTrigger(text, &r.triggers.back(), &error)) return usageError("render", error);
    }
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
        // Base 10 reads "010" as ten, not as octal. "2.5" stops at the dot and is refused by the
        // end test, and a number too big for long comes back as LONG_MAX, which the upper limit
        // refuses.
        const long frames = std::strtol(framesText.c_str(), &end, 10);
        if (framesText.empty() || *end != '\0' || frames < 1 || frames > 100000000)
            return usageError("render", "--frames takes a whole number of frames from 1, got '" + framesText + "'");
        r.frames = frames;
    }
    if (given("--duration")) {
        char* end = nullptr;
        // strtod also accepts "inf" and "nan", hence the isfinite test below. Zero is refused too,
        // so a given length is above 0.
        const double seconds = std::strtod(durationText.c_str(), &end);
        if (durationText.empty() || *end != '\0' || !std::isfinite(seconds) || seconds <= 0 || seconds > 1e7)
            return usageError("render", "--duration takes a number of seconds above 0, got '" + durationText + "'");
        r.seconds = seconds;
    }
    // An empty -o has already had its own message, so this catches a command line without -o.
    if (r.output.empty()) return usageError("render", "no output: give -o OUT.png");
    // Works because both fields stay at -1 unless their option was given.
    if (r.frames >= 0 && r.seconds >= 0) return usageError("render", "give --frames or --duration, not both");
    return std::nullopt;
}

}  // namespace tools
