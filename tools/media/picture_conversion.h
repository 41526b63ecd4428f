// The plugin's output, premultiplied float RGBA read back from GL (bottom row first), into 8-bit
// pictures (top row first) in the two forms the tools write.
#pragma once

#include <vector>

#include "media/picture.h"

namespace tools {

// Straight alpha, for files that keep alpha (PNG); fully transparent pixels become black.
Picture unpremultiply(const std::vector<float>& rgba, int width, int height);

// Colour composited over black with alpha 255, for video formats without alpha.
Picture overBlack(const std::vector<float>& rgba, int width, int height);

}  // namespace tools
