// The blur program "glintary-blur": one direction of a separable 9-tap Gaussian,
// with an optional soft bright-pass applied to every tap.
#pragma once

#include <array>

#include "tests/model/sampling.h"
#include "tests/model/vertex.h"

namespace model {

// w0 (centre) and w1..w4 (each used on both sides); the nine weights sum to 0.9999994 and are
// not renormalised.
constexpr float kBlurWeights[5] = {0.227027f, 0.1945946f, 0.1216216f, 0.054054f, 0.016216f};

struct BlurUniforms {
    Vec2 dir{0.0f, 0.0f};  // uDir: tap step in the source's normalised coordinates
    float thresh = -1.0f;  // uThresh: >= 0 turns the bright-pass on, negative turns it off
    // uSrcScale: the used fraction of the source; (1, 1) for a source used whole.
    Vec2 srcScale{1.0f, 1.0f};
};

// One tap: the source at uv * uSrcScale (taps and offsets alike, so only the used part is read); with the bright-pass
// on, scaled (alpha too) by k = smoothstep(uThresh, uThresh + 0.25, luma(rgb)).
Vec4 blurTap(const BlurUniforms& u, const TextureRef& src, Vec2 uv);

// One fragment: tap(vUV) * w0 + sum over i = 1..4 of (tap(vUV + uDir*i*1.5) + tap(vUV - uDir*i*1.5)) * wi,
// so the taps lie at 0, +-1.5, +-3, +-4.5 and +-6 steps of uDir.
Vec4 blurFragment(const BlurUniforms& u, const TextureRef& src, Vec2 vUV);

// The nine texture coordinates the fragment at vUV samples (uSrcScale applied): the centre, then
// the tap after and the tap before for i = 1..4.
std::array<Vec2, 9> blurTaps(const BlurUniforms& u, Vec2 vUV);

// The whole target (float, before the RGBA16F storage).
Image renderBlurProgram(const BlurUniforms& u, const TextureRef& src, int width, int height);

}  // namespace model
