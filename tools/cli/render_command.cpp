// `glintary render`: the effect over a picture, a video or an image sequence. A still (one picture
// out) is handled here and works on every platform; clips go to renderVideo() in video_render.cpp,
// which builds only where ffmpeg can run as a child process (GLINTARY_TOOL_VIDEO). Every mistake is
// found before anything is written, and the output is never left half-written.
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "common/command_line.h"
#include "host/module_crash.h"
#include "media/picture.h"
#include "presets/preset.h"
#include "render/clip_renderer.h"
#include "render/render_request.h"
#ifdef GLINTARY_TOOL_VIDEO
#include "render/video_render.h"
#endif

namespace tools {

namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 360;

int renderStillRequest(const RenderRequest& r) {
    Picture input;
    std::string error;
    if (!r.input.empty()) {
        if (!loadPicture(r.input, &input, &error)) return failure("render", error);
    } else {
        input = makeTestPicture(r.width ? r.width : kDefaultWidth, r.height ? r.height : kDefaultHeight);
    }
    const int width = r.width ? r.width : input.width;
    const int height = r.height ? r.height : input.height;

    PluginSetup setup;
    if (const std::optional<int> code = setUpPlugin("render", r.plugin, r.preset, r.sets, r.hostGlew, &setup))
        return *code;
    ClipRenderer clip(*setup.session);
    Picture output;
    std::vector<Assignment> used;
    const bool rendered = clip.begin(input.width, input.height, width, height, setup.assignments, &error) &&
                          clip.upload(input, &error) && clip.process(&error);
    if (rendered) {
        output = clip.read(OutputAlpha::Straight);
        used = clip.values(setup.table);
    }
    clip.end();
    closePlugin("render", &setup);
    if (!rendered) return failure("render", error);
    if (!writePng(r.output, output, &error)) return failure("render", error);
    if (!r.savePreset.empty() && !savePreset(r.savePreset, setup.table, used, &error)) return failure("render", error);
    return 0;
}

}  // namespace

int runRender(const std::vector<std::string>& args) {
    RenderRequest request;
    if (const std::optional<int> code = parseRenderRequest(args, &request)) return *code;
    host::reportModuleCrashes("glintary render");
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
