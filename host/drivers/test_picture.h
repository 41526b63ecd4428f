// The one test picture: colour bars, smooth gradients, hard-edged shapes and a transparent corner,
// so every pass of an effect, its keyed-alpha path included, has something to do. The drivers feed
// it to a plugin, the tools' `--input test` draws it, the benchmarks and tests use it as input.
#pragma once

#include <cstdint>
#include <vector>

#include "host/gl_objects.h"

namespace host::drivers {

// width x height RGBA8 with straight alpha, top row first as image files hold it (transparent
// texels are black). The same bytes for the same size on every machine.
std::vector<uint8_t> drawTestPicture(int width, int height);

// The picture as an RGBA8 input texture, upright (bottom row first, as GL stores it), whose used
// width x height sits in a larger allocation, as hosts that round sizes up hand it in
// (allocatedWidth >= width, allocatedHeight >= height).
InputTexture makeTestPicture(const GlApi& gl, int width, int height, int allocatedWidth, int allocatedHeight);

}  // namespace host::drivers
