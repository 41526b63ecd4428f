// `glintary render`: the effect over a picture, a video or an image sequence. A still (one picture
// out) is handled here and works on every platform; clips go to renderVideo() in video_render.cpp,
// which builds only where ffmpeg can run as a child process (GLINTARY_TOOL_VIDEO). Every mistake is
// found before anything is written, and the output is never left half-written.
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "common/command_line.h"
#include "common/interrupt_watcher.h"
#include "host/module_crash.h"
#include "media/picture.h"
#include "presets/preset.h"
#include "render/clip_renderer.h"
#include "render/frame_events.h"
#include "render/module_inputs.h"
#include "render/render_request.h"
#ifdef GLINTARY_TOOL_VIDEO
#include "render/video_render.h"
#endif

namespace tools {

namespace {

constexpr PictureSize kDefaultSize{640, 360};

// Frame 0 of a new instance over the inputs, into a PNG. `setup` is the plugin, ready.
int renderStillWith(const RenderRequest& r, PluginSetup& setup) {
    std::string error;
    std::vector<std::string> inputs = r.inputs;
    std::vector<FrameEvent> events;  // a still is frame 0 alone, whatever the rate
    if (!fitInputs(setup, &inputs, &error) ||
        !scheduleTriggers(r.triggers, setup.table, FrameRate{25, 1}, 1, &events, &error))
        return usageError("render", error);
    const std::vector<uint32_t> fired = eventsInFrame(events, 0);
    std::vector<Picture> pictures;
    if (!loadStillInputs(inputs, PictureSize{r.width, r.height}, kDefaultSize, &pictures, &error))
        return failure("render", error);
    const int width = r.width ? r.width : pictures.empty() ? kDefaultSize.width : pictures[0].width;
    const int height = r.height ? r.height : pictures.empty() ? kDefaultSize.height : pictures[0].height;

    std::vector<PictureSize> sizes;
    for (const Picture& picture : pictures) sizes.push_back(PictureSize{picture.width, picture.height});
    ClipRenderer clip(*setup.session, setup.traits);
    bool rendered = clip.begin(sizes, width, height, setup.assignments, &error) && clip.listen(clipAudio(r), &error);
    for (std::size_t i = 0; rendered && i < pictures.size(); ++i) rendered = clip.upload(i, pictures[i], &error);
    rendered = rendered && clip.process(host::HostTime{0.0, r.bpm, r.hostTimeUnit}, fired, &error);
    Picture output;
    std::vector<Assignment> used;
    if (rendered) {
        output = clip.read(OutputAlpha::Straight);
        used = clip.values(setup.table);
    }
    clip.end();
    closePlugin("render", &setup);
    if (const int sig = InterruptWatcher::received()) {
        std::cerr << "glintary render: interrupted; '" << r.output << "' was not written\n";
        return 128 + sig;
    }
    if (!rendered) return failure("render", error);
    if (!writePicture(r.output, output, &error)) return failure("render", error);
    if (!r.savePreset.empty() && !savePreset(r.savePreset, setup.table, used, &error)) return failure("render", error);
    return 0;
}

}  // namespace

int runRender(const std::vector<std::string>& args) {
    RenderRequest request;
    if (const std::optional<int> code = parseRenderRequest(args, &request)) return *code;
    host::reportModuleCrashes("glintary render");
    std::string error;
    if (!request.savePreset.empty() && !checkPresetOutput(request.savePreset, &error)) return failure("render", error);
    // Before the GL context, whose driver threads must inherit the blocked signals.
    InterruptWatcher interrupts("glintary render");
    if (!isMotionRequest(request)) {
        if (!checkPictureOutput(request.output, &error)) return failure("render", error);
        PluginSetup setup;
        if (const std::optional<int> code =
                setUpPlugin("render", request.plugin, request.preset, request.sets, request.hostGlew, &setup))
            return *code;
        const int code = renderStillWith(request, setup);
        closePlugin("render", &setup);
        return code;
    }
#ifdef GLINTARY_TOOL_VIDEO
    return renderVideo(request);
#else
    std::cerr << "glintary render: this build renders single pictures only; video and image sequences need "
                 "the build for Linux or macOS\n";
    return 2;
#endif
}

}  // namespace tools
