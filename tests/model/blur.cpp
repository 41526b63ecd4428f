#include "tests/model/blur.h"

#include "tests/model/library.h"

namespace model {

Vec4 blurTap(const BlurUniforms& u, const TextureRef& src, Vec2 uv) {
    Vec4 c = sample(src, uv * u.srcScale);
    if (u.thresh >= 0.0f) {
        // soft bright-pass: nothing at or below the threshold, everything from threshold + 0.25 up
        const float l = dot(c.rgb(), kLumaWeights);
        const float k = smoothstep(u.thresh, u.thresh + 0.25f, l);
        c = Vec4(c.rgb() * k, c.w * k);
    }
    return c;
}

Vec4 blurFragment(const BlurUniforms& u, const TextureRef& src, Vec2 vUV) {
    Vec4 s = blurTap(u, src, vUV) * kBlurWeights[0];
    for (int i = 1; i <= 4; ++i) {
        const Vec2 off = u.dir * static_cast<float>(i) * 1.5f;  // i * 1.5 steps along uDir
        s = s + blurTap(u, src, vUV + off) * kBlurWeights[i] + blurTap(u, src, vUV - off) * kBlurWeights[i];
    }
    return s;
}

Image renderBlurProgram(const BlurUniforms& u, const TextureRef& src, int width, int height) {
    return renderTarget(width, height, [&](const Fragment& f) { return blurFragment(u, src, f.uv); });
}

}  // namespace model
