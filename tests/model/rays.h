// The rays program "glintary-rays": averages the source along the line from each
// pixel towards a centre point, with linearly falling weights.
#pragma once

#include "tests/model/sampling.h"
#include "tests/model/vertex.h"

namespace model {

struct RaysUniforms {
    Vec2 center{0.5f, 1.0f};  // uCenter: in the target's normalised coordinates, y up
    float len = 0.85f;        // uLen: fraction of the distance to the centre that the march covers
};

// One fragment: d = (uCenter - vUV) * uLen / 32; 32 samples at vUV + i*d with weight
// 1 - i/32 (i = 0..31), summed and divided by the weight sum (16.5).
Vec4 raysFragment(const RaysUniforms& u, const TextureRef& src, Vec2 vUV);

// The whole target (float, before the RGBA16F storage).
Image renderRaysProgram(const RaysUniforms& u, const TextureRef& src, int width, int height);

}  // namespace model
