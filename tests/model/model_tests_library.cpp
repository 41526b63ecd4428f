// Sanity tests of the model's library, vertex stage, sampling and storage against facts stated
// in docs/effect-formulas.md and the GL rules, not against the model itself.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/model/library.h"
#include "tests/model/sampling.h"
#include "tests/model/vertex.h"

namespace model {
namespace {

TEST(ModelLibrary, HashesLieInUnitInterval) {
    for (int i = -50; i <= 50; ++i) {
        for (int j = -50; j <= 50; ++j) {
            // The grid covers both signs, x from -184.5 to 185.5, so the folding of negative
            // inputs is exercised too.
            const Vec2 p(i * 3.7f + 0.5f, j * 11.3f - 0.25f);
            const float h1 = hash11(p.x), h2 = hash12(p);
            const Vec2 h22 = hash22(p);
            const Vec3 h3 = hash32(p);
            for (float h : {h1, h2, h22.x, h22.y, h3.x, h3.y, h3.z}) {
                ASSERT_GE(h, 0.0f);
                ASSERT_LT(h, 1.0f);
            }
        }
    }
}

TEST(ModelLibrary, FbmOctaves) {
    const Vec2 p(3.3f, -1.7f);
    EXPECT_EQ(fbm(p, 0), 0.0f);
    EXPECT_EQ(fbm(p, -4), 0.0f);
    // The first octave has amplitude 0.5 and reads p before it is rotated or shifted, so exact
    // equality holds.
    EXPECT_EQ(fbm(p, 1), 0.5f * vnoise(p));
    EXPECT_EQ(fbm(p, 7), fbm(p, 6));  // at most six octaves
    EXPECT_EQ(fbm(p, 100), fbm(p, 6));
    // The sixth octave still adds vnoise / 64, so a loop that stopped at five would fail here.
    EXPECT_NE(fbm(p, 6), fbm(p, 5));
}

TEST(ModelLibrary, Hsv2Rgb) {
    for (float s : {0.3f, 1.0f}) {
        // Hues 0 and 1 are the same colour because fract drops whole turns; the tolerance covers
        // rounding of the channel offsets.
        const Vec3 a = hsv2rgb(Vec3(0.0f, s, 0.8f)), b = hsv2rgb(Vec3(1.0f, s, 0.8f));
        EXPECT_NEAR(a.x, b.x, 1e-6f);
        EXPECT_NEAR(a.y, b.y, 1e-6f);
        EXPECT_NEAR(a.z, b.z, 1e-6f);
    }
    // Hue 0 gives k = (0, 2/3, 1/3), then P = (3, 1, 1), and clamping P - 1 leaves (1, 0, 0).
    const Vec3 red = hsv2rgb(Vec3(0.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(red.x, 1.0f);
    EXPECT_NEAR(red.y, 0.0f, 1e-6f);
    EXPECT_NEAR(red.z, 0.0f, 1e-6f);
    const Vec3 grey = hsv2rgb(Vec3(0.37f, 0.0f, 0.6f));  // s = 0: the grey (v, v, v)
    EXPECT_FLOAT_EQ(grey.x, 0.6f);
    EXPECT_FLOAT_EQ(grey.y, 0.6f);
    EXPECT_FLOAT_EQ(grey.z, 0.6f);
    EXPECT_NEAR(hsv2rgb(Vec3(0.0f, 1.0f, 1.1f)).x, 1.1f, 1e-6f);  // v above 1 scales above 1
}

TEST(ModelLibrary, LumaAndSegment) {
    EXPECT_NEAR(luma(Vec3(1.0f, 1.0f, 1.0f)), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(luma(Vec3(0.0f, 1.0f, 0.0f)), 0.7152f);
    // a = b: the distance to a
    EXPECT_FLOAT_EQ(sdSeg(Vec2(4.0f, 5.0f), Vec2(1.0f, 1.0f), Vec2(1.0f, 1.0f)), 5.0f);
    // above the middle of a horizontal segment, and beyond its end
    EXPECT_FLOAT_EQ(sdSeg(Vec2(1.0f, 2.0f), Vec2(0.0f, 0.0f), Vec2(2.0f, 0.0f)), 2.0f);
    // The projection parameter is 10 / 4 = 2.5, clamped to 1, so the distance is taken from the
    // end (2, 0): length(3, 4) = 5.
    EXPECT_FLOAT_EQ(sdSeg(Vec2(5.0f, 4.0f), Vec2(0.0f, 0.0f), Vec2(2.0f, 0.0f)), 5.0f);
}

TEST(ModelVertexStage, CornerValues) {
    struct Case {
        int W, H;
    };
    for (Case c : {Case{7, 5}, Case{640, 360}, Case{1, 1}}) {
        // Rows count from the bottom while pix.y grows downwards, so the top row is H - 1. uv.y
        // grows upwards: for 7 x 5 it is 0.9 here, with pix.y at 0.5. In the 1 x 1 case both
        // corners are the same pixel.
        const Fragment tl = fragmentAt(0, c.H - 1, c.W, c.H);  // top-left pixel
        EXPECT_EQ(tl.pix.x, 0.5f);
        EXPECT_EQ(tl.pix.y, 0.5f);
        EXPECT_FLOAT_EQ(tl.uv.x, 0.5f / c.W);
        EXPECT_FLOAT_EQ(tl.uv.y, 1.0f - 0.5f / c.H);
        const Fragment br = fragmentAt(c.W - 1, 0, c.W, c.H);  // bottom-right pixel
        EXPECT_EQ(br.pix.x, c.W - 0.5f);
        EXPECT_EQ(br.pix.y, c.H - 0.5f);
        EXPECT_FLOAT_EQ(br.uv.x, 1.0f - 0.5f / c.W);
        EXPECT_FLOAT_EQ(br.uv.y, 0.5f / c.H);
    }
}

TEST(ModelSampling, NearestLinearAndWrap) {
    // Each texel stores its own column and row in x and y, so a sampled value tells directly which
    // position was read.
    Image img(4, 2);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i) img.at(i, j) = Vec4(float(i), float(j), 0.0f, 1.0f);
    const Sampler nearClamp{Filter::Nearest, Wrap::ClampToEdge};
    const Sampler linClamp{Filter::Linear, Wrap::ClampToEdge};
    const Sampler linRepeat{Filter::Linear, Wrap::Repeat};
    struct Case {
        Sampler s;
        Vec2 uv;
        float x, y;
    };
    // Linear filtering works at uv * size - 0.5: u = 0.5 on four columns gives 1.5, an even blend
    // of columns 1 and 2. At u = 0 it gives -0.5, so repeat averages columns 3 and 0 to 1.5, while
    // clamping reads column 0 twice.
    const Case cases[] = {
        {nearClamp, {0.30f, 0.30f}, 1.0f, 0.0f}, {nearClamp, {1.70f, 0.90f}, 3.0f, 1.0f},  // clamped to the last texel
        {linClamp, {0.375f, 0.25f}, 1.0f, 0.0f},  // a texel centre reads the texel
        {linClamp, {0.5f, 0.5f}, 1.5f, 0.5f},     // halfway between four texels
        {linClamp, {0.0f, 0.0f}, 0.0f, 0.0f},     // the edge clamps to the edge texel
        {linRepeat, {0.0f, 0.25f}, 1.5f, 0.0f},   // repeat blends the last and first column
    };
    for (const Case& c : cases) {
        const Vec4 v = sample(img, c.s, c.uv);
        EXPECT_FLOAT_EQ(v.x, c.x) << c.uv.x << "," << c.uv.y;
        EXPECT_FLOAT_EQ(v.y, c.y) << c.uv.x << "," << c.uv.y;
    }
    const Vec4 zero = sample(TextureRef{}, Vec2(0.5f, 0.5f));  // texture 0
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.w, 1.0f);
}

TEST(ModelSampling, StorageQuantisers) {
    struct U8 {
        float in, out;
    };
    // 0.5 * 255 = 127.5 must go up to 128, while 100.4 goes down to 100; inputs outside 0..1 are
    // clamped first.
    for (U8 c : {U8{0.5f, 128.0f / 255.0f}, U8{-1.0f, 0.0f}, U8{2.0f, 1.0f}, U8{0.2f, 51.0f / 255.0f},
                 U8{100.4f / 255.0f, 100.0f / 255.0f}}) {
        EXPECT_EQ(quantizeUnorm8(c.in), c.out) << c.in;
    }
    struct H {
        float in, out;
    };
    const float inf = INFINITY;
    // Ties go to the even neighbour: 1 + 2^-11 falls to 1, but 1 + 3 * 2^-11 rises to 1 + 2^-9.
    // The largest finite half is 65504, and 65520 is the first value that becomes infinite. Below
    // the normal range the step is 2^-24, so half a step gives 0 and one and a half steps give
    // two.
    for (H c :
         {H{1.0f / 3.0f, 0.333251953125f}, H{65504.0f, 65504.0f}, H{65519.0f, 65504.0f}, H{65520.0f, inf},
          H{-65520.0f, -inf}, H{1.0f + std::ldexp(1.0f, -11), 1.0f},
          H{1.0f + 3.0f * std::ldexp(1.0f, -11), 1.0f + std::ldexp(1.0f, -9)},
          H{std::ldexp(1.0f, -24), std::ldexp(1.0f, -24)}, H{std::ldexp(1.0f, -25), 0.0f},
          H{1.5f * std::ldexp(1.0f, -24), std::ldexp(1.0f, -23)}, H{-0.1f, -0.0999755859375f}, H{0.9999994f, 1.0f}}) {
        EXPECT_EQ(roundToHalf(c.in), c.out) << c.in;
    }
    Image img(1, 1, Vec4(0.5f, 1.0f / 3.0f, -2.0f, 0.9999994f));
    // The same texel goes through both formats: -2 is clamped to 0 in RGBA8 but survives in half
    // floats, which have a sign and a range beyond 1.
    const Vec4 q8 = quantizeRgba8(img).at(0, 0), q16 = quantizeHalf(img).at(0, 0);
    EXPECT_EQ(q8.z, 0.0f);
    EXPECT_EQ(q8.w, 1.0f);
    EXPECT_EQ(q16.y, 0.333251953125f);
    EXPECT_EQ(q16.z, -2.0f);
}

}  // namespace
}  // namespace model
