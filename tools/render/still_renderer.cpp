#include "render/still_renderer.h"

#include "render/clip_renderer.h"

namespace tools {

bool renderStill(host::HostSession& session, const Picture& input, int width, int height,
                 const std::vector<Assignment>& assignments, Picture* output, std::string* error) {
    ClipRenderer clip(session);
    bool ok = clip.begin(input.width, input.height, width, height, assignments, error) && clip.upload(input, error) &&
              clip.process(error);
    if (ok) *output = clip.read(OutputAlpha::Straight);
    clip.end();
    return ok;
}

}  // namespace tools
