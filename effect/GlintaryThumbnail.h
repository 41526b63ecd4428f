// The thumbnail the module shows hosts (code 42): Glintary's own picture at a small size, made by
// the build from the module itself (effect/CMakeLists.txt), one 0xRRGGBBAA word a pixel, top row
// first. A module built without it (the one the build renders the picture with) has none.
#pragma once

#include <cstdint>

namespace glintary {

struct EmbeddedThumbnail {
    uint32_t width = 0, height = 0;    // 0 x 0: none
    const uint32_t* pixels = nullptr;  // width * height words
};

EmbeddedThumbnail embeddedThumbnail();

}  // namespace glintary
