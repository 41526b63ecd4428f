// The picture the drivers feed a plugin: gradients on both axes, a checkerboard of hard edges and
// a transparent band on the left, so every pass of an effect, its keyed-alpha path included, has
// something to do.
#pragma once

#include "host/gl_objects.h"

namespace host::drivers {

// An RGBA8 input texture whose used width x height sits in a larger allocation, as hosts that
// round sizes up hand it in (allocatedWidth >= width, allocatedHeight >= height).
InputTexture makeTestPicture(const GlApi& gl, int width, int height, int allocatedWidth, int allocatedHeight);

}  // namespace host::drivers
