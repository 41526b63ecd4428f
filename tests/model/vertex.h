// The fullscreen-triangle vertex stage as seen by one fragment, and a helper that
// runs a per-fragment function over a whole render target.
#pragma once

#include <functional>

#include "tests/model/sampling.h"
#include "tests/model/vec.h"

namespace model {

// The two interpolated inputs of a fragment.
struct Fragment {
    Vec2 uv;   // vUV: normalised target coordinate, y up, (0, 0) at the bottom-left corner
    Vec2 pix;  // vPix: the pixel centre in target pixels, origin top-left, y down
};

// Inputs of the fragment of pixel column x and GL row y (counted from the bottom) of a
// W x H target:
//   vUV  = ((x + 0.5) / W, (y + 0.5) / H)
//   vPix = (vUV.x, 1 - vUV.y) * (W, H), which is exactly (x + 0.5, H - y - 0.5): the vertex
//          stage computes it per vertex, where it is exact, and it is interpolated linearly.
Fragment fragmentAt(int x, int y, int W, int H);

// Renders a W x H target: calls shade(fragment) for every pixel and stores the result at
// (x, y), GL row order. No storage quantisation (the caller applies the target's format).
Image renderTarget(int W, int H, const std::function<Vec4(const Fragment&)>& shade);

}  // namespace model
