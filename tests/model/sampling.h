// Images, OpenGL texture sampling of level 0, and the storage quantisers of render targets.
//
// An Image is a texture's level 0 in GL order: texel (i, j) sits at texels[j * width + i], with
// row j = 0 at the BOTTOM of the picture. Normalised coordinates (u, v) run from 0 to 1 across
// the whole texture, v upwards; texel centres lie at ((i + 0.5) / width, (j + 0.5) / height).
#pragma once

#include <vector>

#include "tests/model/vec.h"

namespace model {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Vec4> texels;  // width * height values, row 0 = bottom

    Image() = default;
    Image(int w, int h, Vec4 fill = Vec4(0.0f)) : width(w), height(h), texels(size_t(w) * size_t(h), fill) {}
    bool empty() const { return width <= 0 || height <= 0; }
    Vec4& at(int i, int j) { return texels[size_t(j) * size_t(width) + size_t(i)]; }
    const Vec4& at(int i, int j) const { return texels[size_t(j) * size_t(width) + size_t(i)]; }
};

enum class Filter { Nearest, Linear };    // GL_NEAREST, GL_LINEAR (no mipmaps: level 0 only)
enum class Wrap { ClampToEdge, Repeat };  // GL_CLAMP_TO_EDGE, GL_REPEAT (same on both axes)

struct Sampler {
    Filter filter = Filter::Linear;
    Wrap wrap = Wrap::ClampToEdge;
};

// A texture as a program sees it through a sampler unit. image == nullptr (or an empty image)
// models texture 0 / an incomplete texture, which GL samples as (0, 0, 0, 1).
struct TextureRef {
    const Image* image = nullptr;
    Sampler sampler;
};

// What an incomplete texture (texture 0, or a texture of size 0) reads as.
constexpr Vec4 kIncompleteTexel{0.0f, 0.0f, 0.0f, 1.0f};

// texture(sampler, uv) on level 0.
//  GL_NEAREST: the texel floor(uv * size), wrapped.
//  GL_LINEAR:  with st = uv * size - 0.5, the four texels floor(st) and floor(st) + 1 (each
//              wrapped) blended bilinearly with the weights fract(st).
//  Wrap: CLAMP_TO_EDGE clamps a texel index to 0 .. size-1; REPEAT takes it modulo size.
Vec4 sample(const TextureRef& tex, Vec2 uv);
Vec4 sample(const Image& img, const Sampler& sampler, Vec2 uv);

// texelFetch(sampler, c, 0): the texel at integer index c, no filtering. Indices outside the
// image are undefined in GL; the model returns (0, 0, 0, 0) for them (callers clamp first).
Vec4 texelFetch(const Image& img, IVec2 c);

// Storage of a float colour in a GL_RGBA8 target: clamp to 0..1, round to the nearest of the
// 256 levels k / 255 (NaN stores as 0).
float quantizeUnorm8(float v);
Image quantizeRgba8(const Image& img);

// Storage of a float in a GL_RGBA16F target: round to the nearest IEEE half-precision value,
// ties to even (subnormal halves kept, magnitudes from 65520 up become infinity).
float roundToHalf(float v);
Image quantizeHalf(const Image& img);

}  // namespace model
