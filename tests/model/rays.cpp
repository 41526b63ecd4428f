#include "tests/model/rays.h"

namespace model {

Vec4 raysFragment(const RaysUniforms& u, const TextureRef& src, Vec2 vUV) {
    const Vec2 d = (u.center - vUV) * u.len / 32.0f;  // 1. one step of the march
    Vec2 uv = vUV;                                    // 2.
    Vec4 s(0.0f);
    float wsum = 0.0f;
    for (int i = 0; i < 32; ++i) {  // 3. 32 samples towards the centre
        const float w = 1.0f - static_cast<float>(i) / 32.0f;
        s = s + sample(src, uv) * w;
        wsum = wsum + w;
        uv = uv + d;
    }
    return s / wsum;  // 4. normalised by the weight sum
}

Image renderRaysProgram(const RaysUniforms& u, const TextureRef& src, int width, int height) {
    return renderTarget(width, height, [&](const Fragment& f) { return raysFragment(u, src, f.uv); });
}

}  // namespace model
