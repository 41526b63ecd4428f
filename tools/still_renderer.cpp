/*
 * Renders one frame through a ClipRenderer that lives for a single call, and separately converts
 * premultiplied float pixels to an 8-bit picture.
 */
#include "still_renderer.h"

#include <algorithm>
#include <cmath>

#include "clip_renderer.h"

namespace tools {

namespace {

// Clamps before scaling, so values outside 0 to 1 cannot wrap; 0.5 becomes 127.5 and rounds to
// 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

Picture unpremultiply(const std::vector<float>& rgba, int width, int height) {
    Picture out;
    out.width = width;
    out.height = height;
    out.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Flips the rows: with height 360, output row 0 reads source row 359.
            const float* src = &rgba[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4];
            uint8_t* dst = out.pixel(x, y);
            const float alpha = std::clamp(src[3], 0.0f, 1.0f);
            // The negated test also skips a NaN alpha and keeps zero out of the division below.
            if (!(alpha > 0.0f)) continue;  // fully transparent: black, as PNG readers expect
            for (int c = 0; c < 3; ++c) dst[c] = toByte(src[c] / alpha);
            dst[3] = toByte(alpha);
        }
    }
    return out;
}

bool renderStill(host::HostSession& session, const Picture& input, int width, int height,
                 const std::vector<Assignment>& assignments, Picture* output, std::string* error) {
    ClipRenderer clip(session);
    bool ok = clip.begin(input.width, input.height, width, height, assignments, error) &&
              clip.upload(input, error) && clip.process(error);
    if (ok) *output = clip.read(OutputAlpha::Straight);
    // Called whether or not a step failed, after the pixels are read.
    clip.end();
    return ok;
}

}  // namespace tools
