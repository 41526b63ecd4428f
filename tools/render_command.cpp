// `glintary render`: the effect over a picture, a video or an image sequence. A still (one picture
// out) is handled here and works on every platform; clips go to renderVideo() in video_render.cpp,
// which builds only where ffmpeg can run as a child process (GLINTARY_TOOL_VIDEO). Every mistake is
// found before anything is written, and the output is never left half-written.
#include <iostream>
#include <string>
#include <vector>

#include "clip_renderer.h"
#include "commands.h"
#include "picture.h"
#include "preset.h"
#include "render_request.h"
#ifdef GLINTARY_TOOL_VIDEO
#include "video_render.h"
#endif

namespace tools {

// Printed to standard output by runRender for --help. Nothing ties this text to
// parseRenderRequest, so an option added or a range changed there has to be changed here by hand.
const char* const kRenderUsage =
    "glintary render [INPUT] -o OUTPUT [options]\n"
    "  Renders the effect over INPUT into OUTPUT. INPUT is a PNG or JPEG picture, a video file or\n"
    "  an image sequence (frame_%04d.png); without INPUT a built-in test picture. OUTPUT is a PNG\n"
    "  (the first frame of a new instance), a video file (OUT.mp4) or an image sequence\n"
    "  (frame_%04d.png, numbered from 1). Video goes through ffmpeg; clips keep the input's size\n"
    "  and frame rate unless --size and --fps say otherwise.\n"
    "  --size WxH          output size (and of the built-in picture)\n"
    "  --fps RATE          output frame rate: 25, 29.97 or 30000/1001 (default: the input's, or 25);\n"
    "                      also the rate at which an input image sequence is read\n"
    "  --frames N          at most N frames; a still input is animated for N frames\n"
    "  --duration SECONDS  the same as a length in seconds\n"
    "  --set NAME=VALUE    a parameter by the name the host shows (case-insensitive): a number,\n"
    "                      an option label (--set \"Palette=Gold\") or #rrggbb for a colour\n"
    "  --preset FILE.json  parameter values from a preset (or edited `glintary info --json`\n"
    "                      output), applied before --set\n"
    "  --save-preset FILE.json  writes the values used as a preset\n"
    "  --quiet, -q         no progress bar (it shows only on a terminal, for runs over a second)\n"
    "  --plugin PATH       the module (default: Ovrin_Glintary next to this program)\n";

namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 360;

// Prints the one-line reason and answers 1, so a failing step can report and leave in a single
// return.
int failure(const std::string& message) {
    std::cerr << "glintary render: " << message << '\n';
    return 1;
}

int renderStillRequest(const RenderRequest& r) {
    Picture input;
    std::string error;
    if (!r.input.empty()) {
        if (!loadPicture(r.input, &input, &error)) return failure(error);
    } else {
        input = makeTestPicture(r.width ? r.width : kDefaultWidth, r.height ? r.height : kDefaultHeight);
    }
    // Both sides are given or both are 0, because parseSize fills them together. A 1920x1080 photo
    // with --size 640x360 is uploaded at 1920x1080 and rendered by a 640x360 instance; the picture
    // itself is not resized here.
    const int width = r.width ? r.width : input.width;
    const int height = r.height ? r.height : input.height;

    PluginSetup setup;
    const int code = setUpPlugin("render", r.plugin, r.preset, r.sets, &setup);
    if (code != -1) return code;
    // Works on the session owned by setup, which is declared first and is therefore destroyed
    // after the clip.
    ClipRenderer clip(*setup.session);
    Picture output;
    std::vector<Assignment> used;
    // The chain stops at the first step that fails and leaves that step's message in error.
    const bool rendered = clip.begin(input.width, input.height, width, height, setup.assignments, &error) &&
                          clip.upload(input, &error) && clip.process(&error);
    // The pixels and the values used are fetched now because both come from the live instance,
    // which end() takes away.
    if (rendered) {
        output = clip.read(OutputAlpha::Straight);
        used = clip.values(setup.table);
    }
    // Runs after a failure too, and before closePlugin, so the instance is gone by the time the
    // plugin is deinitialised.
    clip.end();
    closePlugin("render", &setup);
    if (!rendered) return failure(error);
    // No file is touched until rendering has succeeded and the plugin is closed. The preset is
    // written only once the picture is in place.
    if (!writePng(r.output, output, &error)) return failure(error);
    if (!r.savePreset.empty() && !savePreset(r.savePreset, setup.table, used, &error)) return failure(error);
    return 0;
}

}  // namespace

int runRender(const std::vector<std::string>& args) {
    RenderRequest request;
    const int parsed = parseRenderRequest(args, &request);
    if (parsed == 0) std::cout << kRenderUsage;
    if (parsed != -1) return parsed;
    if (!isMotionRequest(request)) return renderStillRequest(request);
#ifdef GLINTARY_TOOL_VIDEO
    return renderVideo(request);
#else
    std::cerr << "glintary render: this build renders single pictures only; video and image sequences need "
                 "the build for Linux or macOS\n";
    return 2;
#endif
}

}  // namespace tools
