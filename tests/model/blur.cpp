/*
 * Evaluates one blur pass on the CPU. renderBlurProgram runs blurFragment for each pixel, which
 * takes its nine coordinates from blurTaps and reads them through scaledTap, so the listed and the
 * sampled positions stay the same. No state is kept between calls.
 */
#include "tests/model/blur.h"

#include "tests/model/library.h"

namespace model {

namespace {

// The tap at uv, already scaled by uSrcScale.
Vec4 scaledTap(const BlurUniforms& u, const TextureRef& src, Vec2 scaledUv) {
    Vec4 c = sample(src, scaledUv);
    if (u.thresh >= 0.0f) {
        // soft bright-pass: nothing at or below the threshold, everything from threshold + 0.25 up
        const float l = dot(c.rgb(), kLumaWeights);
        // With thresh 0.5, a luma of 0.625 lies halfway up the ramp and gives k = 0.5.
        const float k = smoothstep(u.thresh, u.thresh + 0.25f, l);
        c = Vec4(c.rgb() * k, c.w * k);
    }
    return c;
}

}  // namespace

Vec4 blurTap(const BlurUniforms& u, const TextureRef& src, Vec2 uv) { return scaledTap(u, src, uv * u.srcScale); }

std::array<Vec2, 9> blurTaps(const BlurUniforms& u, Vec2 vUV) {
    std::array<Vec2, 9> t;
    t[0] = vUV * u.srcScale;
    for (int i = 1; i <= 4; ++i) {
        const Vec2 off = u.dir * static_cast<float>(i) * 1.5f;  // i * 1.5 steps along uDir
        t[2 * i - 1] = (vUV + off) * u.srcScale;
        t[2 * i] = (vUV - off) * u.srcScale;
    }
    return t;
}

Vec4 blurFragment(const BlurUniforms& u, const TextureRef& src, Vec2 vUV) {
    const std::array<Vec2, 9> t = blurTaps(u, vUV);
    // blurTaps has already applied srcScale, so calling blurTap here would scale the coordinates
    // twice.
    Vec4 s = scaledTap(u, src, t[0]) * kBlurWeights[0];
    for (int i = 1; i <= 4; ++i)
        s = s + scaledTap(u, src, t[2 * i - 1]) * kBlurWeights[i] + scaledTap(u, src, t[2 * i]) * kBlurWeights[i];
    return s;
}

Image renderBlurProgram(const BlurUniforms& u, const TextureRef& src, int width, int height) {
    return renderTarget(width, height, [&](const Fragment& f) { return blurFragment(u, src, f.uv); });
}

}  // namespace model
