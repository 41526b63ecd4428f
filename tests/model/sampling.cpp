// OpenGL level-0 texture sampling and target storage, as the GL rules define them.
#include "tests/model/sampling.h"

#include <algorithm>
#include <cmath>

namespace model {
namespace {

// Wrap one texel index into 0 .. size-1 by the texture's wrap mode.
int wrapIndex(int i, int size, Wrap wrap) {
    if (wrap == Wrap::Repeat) {
        int m = i % size;
        return m < 0 ? m + size : m;
    }
    return std::clamp(i, 0, size - 1);
}

// Texel index from a float coordinate in texel units, guarded against values far outside the
// int range (they clamp or wrap like any out-of-range index).
int floorToIndex(float t) {
    const float f = std::floor(t);
    if (!(f > -1.0e9f)) return -1000000000;
    if (f > 1.0e9f) return 1000000000;
    return static_cast<int>(f);
}

}  // namespace

Vec4 sample(const Image& img, const Sampler& sampler, Vec2 uv) {
    if (img.empty()) return kIncompleteTexel;
    const float w = static_cast<float>(img.width);
    const float h = static_cast<float>(img.height);

    if (sampler.filter == Filter::Nearest) {
        // the texel whose square contains uv
        const int i = wrapIndex(floorToIndex(uv.x * w), img.width, sampler.wrap);
        const int j = wrapIndex(floorToIndex(uv.y * h), img.height, sampler.wrap);
        return img.at(i, j);
    }

    // GL_LINEAR: position relative to the texel centres, then a bilinear blend of the 4 texels
    // around it.
    const float sx = uv.x * w - 0.5f;
    const float sy = uv.y * h - 0.5f;
    const int i0f = floorToIndex(sx);
    const int j0f = floorToIndex(sy);
    const float a = fract(sx);  // weight of the right column
    const float b = fract(sy);  // weight of the upper row
    const int i0 = wrapIndex(i0f, img.width, sampler.wrap);
    const int i1 = wrapIndex(i0f + 1, img.width, sampler.wrap);
    const int j0 = wrapIndex(j0f, img.height, sampler.wrap);
    const int j1 = wrapIndex(j0f + 1, img.height, sampler.wrap);
    const float w00 = (1.0f - a) * (1.0f - b);
    const float w10 = a * (1.0f - b);
    const float w01 = (1.0f - a) * b;
    const float w11 = a * b;
    return img.at(i0, j0) * w00 + img.at(i1, j0) * w10 + img.at(i0, j1) * w01 + img.at(i1, j1) * w11;
}

Vec4 sample(const TextureRef& tex, Vec2 uv) {
    if (tex.image == nullptr) return kIncompleteTexel;
    return sample(*tex.image, tex.sampler, uv);
}

Vec4 texelFetch(const Image& img, IVec2 c) {
    if (c.x < 0 || c.y < 0 || c.x >= img.width || c.y >= img.height) return Vec4(0.0f);
    return img.at(c.x, c.y);
}

float quantizeUnorm8(float v) {
    if (std::isnan(v)) return 0.0f;
    const float c = std::clamp(v, 0.0f, 1.0f);
    const long k = std::lround(static_cast<double>(c) * 255.0);  // nearest level
    return static_cast<float>(k) / 255.0f;
}

Image quantizeRgba8(const Image& img) {
    Image out = img;
    for (Vec4& t : out.texels) {
        t = Vec4(quantizeUnorm8(t.x), quantizeUnorm8(t.y), quantizeUnorm8(t.z), quantizeUnorm8(t.w));
    }
    return out;
}

float roundToHalf(float v) {
    if (std::isnan(v) || std::isinf(v) || v == 0.0f) return v;
    const float mag = std::fabs(v);
    // 65520 lies halfway between the largest half (65504) and 65536, which is out of range:
    // ties to even round it (and everything above) to infinity.
    if (mag >= 65520.0f) return std::copysign(INFINITY, v);
    // Spacing of half values around mag: 2^-24 in the subnormal range (below 2^-14), otherwise
    // 2^(e - 10) for mag in [2^e, 2^(e+1)).
    int exp2 = 0;
    std::frexp(mag, &exp2);  // mag = m * 2^exp2, m in [0.5, 1): leading bit has weight 2^(exp2-1)
    const int quantumExp = std::max(exp2 - 1 - 10, -24);
    // scaling by a power of two is exact, and nearbyint rounds to nearest, ties to even
    const float r = std::ldexp(std::nearbyint(std::ldexp(mag, -quantumExp)), quantumExp);
    return std::copysign(r, v);
}

Image quantizeHalf(const Image& img) {
    Image out = img;
    for (Vec4& t : out.texels) {
        t = Vec4(roundToHalf(t.x), roundToHalf(t.y), roundToHalf(t.z), roundToHalf(t.w));
    }
    return out;
}

}  // namespace model
