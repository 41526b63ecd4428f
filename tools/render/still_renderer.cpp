/*
 * Renders one picture by taking a ClipRenderer through a single frame at time 0. The first
 * overload does the work; the second, for a single picture, fills in the default tempo and no
 * events, reads the traits from the session's plugin and calls the first.
 */
#include "render/still_renderer.h"

#include "render/clip_renderer.h"

namespace tools {

bool renderStill(host::HostSession& session, const host::ModuleTraits& traits, const std::vector<Picture>& inputs,
                 const StillFrame& frame, const std::vector<Assignment>& assignments, Picture* output,
                 std::string* error) {
    ClipRenderer clip(session, traits);
    std::vector<PictureSize> sizes;
    for (const Picture& input : inputs) sizes.push_back(PictureSize{input.width, input.height});
    bool ok = clip.begin(sizes, frame.width, frame.height, assignments, error);
    // Once `ok` is false the later steps are skipped, so *output is written only after full
    // success.
    for (std::size_t i = 0; ok && i < inputs.size(); ++i) ok = clip.upload(i, inputs[i], error);
    ok = ok && clip.process(host::HostTime{0.0, frame.bpm, frame.hostTimeUnit}, frame.events, error);
    if (ok) *output = clip.read(OutputAlpha::Straight);
    // Needed on failure too, since the destructor frees no GL objects.
    clip.end();
    return ok;
}

bool renderStill(host::HostSession& session, const Picture& input, int width, int height,
                 const std::vector<Assignment>& assignments, Picture* output, std::string* error) {
    StillFrame frame;
    frame.width = width;
    frame.height = height;
    return renderStill(session, host::readModuleTraits(session.plugin()), {input}, frame, assignments, output, error);
}

}  // namespace tools
