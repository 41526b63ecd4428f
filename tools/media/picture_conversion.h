// The plugin's output, premultiplied float RGBA read back from GL (bottom row first), into 8-bit
// pictures (top row first) in the two forms the tools write.
#pragma once

#include <cstdint>
#include <vector>

#include "media/picture.h"

namespace tools {

// Straight alpha, for files that keep alpha (PNG); fully transparent pixels become black.
Picture unpremultiply(const std::vector<float>& rgba, int width, int height);

// Colour composited over black with alpha 255, for video formats without alpha.
Picture overBlack(const std::vector<float>& rgba, int width, int height);

// Thumbnail pixels (code 42), one 0xRRGGBBAA word each (red in the most significant byte), top
// row first, to and from a picture's R, G, B, A bytes. `words` holds width * height words.
Picture fromPixelWords(const std::vector<uint32_t>& words, int width, int height);
std::vector<uint32_t> pixelWords(const Picture& picture);

}  // namespace tools
