// Sanity tests of the model's programs against the formulas of docs/effect-formulas.md.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "tests/model/blur.h"
#include "tests/model/cell.h"
#include "tests/model/final_composite.h"
#include "tests/model/library.h"
#include "tests/model/rays.h"

namespace model {
namespace {

// Deterministic pseudo-random floats in [0, 1).
struct Lcg {
    uint32_t s;
    float next() {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / 16777216.0f;
    }
};

Image randomImage(int w, int h, uint32_t seed) {
    Lcg r{seed};
    Image img(w, h);
    for (Vec4& t : img.texels) t = Vec4(r.next(), r.next(), r.next(), r.next());
    return img;
}

void expectVec(Vec3 a, Vec3 b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// ---- cell, blur and rays programs ----

TEST(ModelCellProgram, SingleCellSamplesQuadrantCentres) {
    Image in = randomImage(4, 4, 1);
    const TextureRef tex{&in, {Filter::Nearest, Wrap::ClampToEdge}};
    const CellUniforms u{{1.0f, 1.0f}, {4.0f, 4.0f}, {4.0f, 4.0f}};
    const Vec4 v = renderCellProgram(u, tex, 1, 1).at(0, 0);
    // taps at (0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75): texels 1 and 3 per axis
    const Vec4 want = (in.at(1, 1) + in.at(3, 1) + in.at(1, 3) + in.at(3, 3)) * 0.25f;
    EXPECT_NEAR(v.x, want.x, 1e-6f);
    EXPECT_NEAR(v.w, want.w, 1e-6f);  // alpha averaged too
}

TEST(ModelCellProgram, ReadsOnlyTheUsedPart) {
    Image in(8, 8, Vec4(100.0f));  // the unused part holds a sentinel
    Lcg r{7};
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 4; ++i) in.at(i, j) = Vec4(r.next(), r.next(), r.next(), 1.0f);
    const TextureRef tex{&in, {Filter::Nearest, Wrap::ClampToEdge}};
    const CellUniforms u{{0.5f, 0.75f}, {4.0f, 6.0f}, {2.0f, 2.0f}};  // 2x3 cells over 4x6 pixels
    const Image map = renderCellProgram(u, tex, 2, 3);
    for (const Vec4& t : map.texels) EXPECT_LE(t.x, 1.0f);
    // cell (0, 0): centre (0.125, 0.125), quarter cell 0.0625 -> texels 0 and 1 on both axes
    const Vec4 want = (in.at(0, 0) + in.at(1, 0) + in.at(0, 1) + in.at(1, 1)) * 0.25f;
    EXPECT_NEAR(map.at(0, 0).y, want.y, 1e-6f);
}

TEST(ModelBlurProgram, WeightsAndBrightPass) {
    const float* w = kBlurWeights;
    EXPECT_NEAR(w[0] + 2.0f * (w[1] + w[2] + w[3] + w[4]), 0.9999994f, 1e-7f);
    struct Case {
        float grey, alpha, thresh, want;
    };
    const float k = smoothstep(0.68f, 0.93f, 0.8f);  // the factor of a luma-0.8 tap
    for (Case c : {Case{0.5f, 1.0f, -1.0f, 0.5f},    // plain blur of a flat image
                   Case{0.6f, 1.0f, 0.68f, 0.0f},    // below the threshold: nothing
                   Case{0.95f, 1.0f, 0.68f, 0.95f},  // above threshold + 0.25: in full
                   Case{0.8f, 0.5f, 0.68f, 0.8f * k}}) {
        Image img(6, 5, Vec4(c.grey, c.grey, c.grey, c.alpha));
        const TextureRef tex{&img, {Filter::Linear, Wrap::ClampToEdge}};
        const Vec4 v = renderBlurProgram(BlurUniforms{{1.0f / 6.0f, 0.0f}, c.thresh}, tex, 6, 5).at(2, 3);
        const float alphaWant = c.thresh < 0.0f ? c.alpha : c.alpha * (c.want / c.grey);
        EXPECT_NEAR(v.x, c.want * 0.9999994f, 2e-6f) << c.grey;
        EXPECT_NEAR(v.w, alphaWant * 0.9999994f, 2e-6f) << c.grey;
    }
}

TEST(ModelRaysProgram, CentreAndZeroLengthReturnTheSource) {
    Image src = randomImage(8, 6, 3);
    const TextureRef tex{&src, {Filter::Linear, Wrap::ClampToEdge}};
    const Fragment f = fragmentAt(3, 2, 8, 6);
    const Vec4 at = sample(tex, f.uv);
    for (RaysUniforms u : {RaysUniforms{f.uv, 0.85f}, RaysUniforms{{0.1f, 0.9f}, 0.0f}}) {
        const Vec4 v = raysFragment(u, tex, f.uv);
        EXPECT_NEAR(v.x, at.x, 1e-6f);
        EXPECT_NEAR(v.w, at.w, 1e-6f);
    }
}

// ---- final composite ----

TEST(ModelFinal, DotMaskSquareGapZero) {
    FinalUniforms u;
    u.gap = 0.0f;
    u.shape = 0;
    struct Case {
        float g;
        Vec2 pix;
        float want;
    };
    // g = 4: the pixel centre 3.5 lies half a pixel inside the edge at 4; g = 2.5: centre 2.5 on it
    for (Case c : {Case{4.0f, {3.5f, 1.5f}, 0.84375f}, Case{4.0f, {0.5f, 2.5f}, 0.84375f},
                   Case{2.5f, {2.5f, 1.5f}, 0.5f}, Case{4.0f, {1.5f, 2.5f}, 1.0f}}) {
        u.cellPx = Vec2(c.g, c.g);
        EXPECT_FLOAT_EQ(dotMask(u, fract(c.pix / u.cellPx)), c.want) << c.g << " " << c.pix.x;
    }
}

TEST(ModelFinal, DotMaskShapes) {
    FinalUniforms u;
    u.gap = 0.3f;
    u.cellPx = Vec2(40.0f, 40.0f);
    for (int shape : {0, 1, 2, 3, 7}) {
        u.shape = shape;
        EXPECT_FLOAT_EQ(dotMask(u, Vec2(0.5f, 0.5f)), 1.0f) << shape;  // centre: full
        EXPECT_FLOAT_EQ(dotMask(u, Vec2(0.0f, 0.0f)), 0.0f) << shape;  // corner: empty
    }
    u.shape = 3;  // Plus: q = (0.6, 0.6) lies off both bars, q = (0.6, 0) on the horizontal one
    EXPECT_FLOAT_EQ(dotMask(u, Vec2(0.5f + 0.3f, 0.5f + 0.3f)), 0.0f);
    EXPECT_FLOAT_EQ(dotMask(u, Vec2(0.5f + 0.3f, 0.5f)), 1.0f);
}

TEST(ModelFinal, CellLum) {
    FinalUniforms u;
    struct Case {
        float thresh, contrast, grey, want;
    };
    for (Case c : {Case{0.08f, 1.6f, 0.05f, 0.0f}, Case{0.5f, 1.0f, 0.5f, 0.0f}, Case{0.08f, 1.6f, 1.0f, 1.0f},
                   Case{0.9f, 1.0f, 0.95f, 0.5f}, Case{0.0f, 0.3f, 0.5f, std::pow(0.5f, 1.0f / 0.3f)},
                   Case{0.0f, 1.0f, 0.25f, 0.25f}}) {
        u.thresh = c.thresh;
        u.contrast = c.contrast;
        EXPECT_NEAR(cellLum(u, Vec4(c.grey, c.grey, c.grey, 1.0f)), c.want, 1e-5f) << c.thresh << " " << c.grey;
    }
}

TEST(ModelFinal, PaletteEndpoints) {
    FinalUniforms u;
    struct Case {
        int pal;
        float v;
        Vec3 want;
    };
    const Case cases[] = {
        {5, 0.0f, Vec3(0.2f)},
        {5, 1.0f, Vec3(1.0f)},
        {5, 3.0f, Vec3(1.0f)},  // Original (v clamped)
        {4, 0.0f, Vec3(0.95f, 0.97f, 1.0f) * 0.12f},
        {4, 1.0f, Vec3(0.95f, 0.97f, 1.0f) * 1.02f},  // Silver
        {0, 0.0f, Vec3(0.03f, 0.05f, 0.25f)},
        {0, 0.55f, Vec3(0.22f, 0.32f, 0.95f)},
        {0, 1.0f, Vec3(0.88f, 0.9f, 1.0f)},              // Night Blue stops
        {7, 1.0f, Vec3(1.0f, 0.92f, 0.6f)},              // Ember top
        {9, 1.0f, Vec3(0.3f, 0.4f, 1.0f) + Vec3(1.0f)},  // Custom: A + B
        {9, 0.0f, Vec3(0.3f, 0.4f, 1.0f) * 0.15f},
    };
    for (const Case& c : cases) {
        u.palette = c.pal;
        expectVec(palette(u, c.v, 0.4f), c.want, 1e-6f, "palette");
    }
    for (int pal : {2, 8}) {  // the HSV palettes reach 1.1 at v = 1
        u.palette = pal;
        const Vec3 top = palette(u, 1.0f, 0.4f);
        EXPECT_NEAR(std::max(std::max(top.x, top.y), top.z), 1.1f, 1e-6f);
        EXPECT_NE(palette(u, 0.5f, 0.1f).x, palette(u, 0.5f, 0.6f).x);  // the jitter changes the hue
    }
}

TEST(ModelFinal, HueRotation) {
    for (int pal : {0, 1, 3, 4, 5, 6, 7, 9}) {
        FinalUniforms u;
        u.palette = pal;
        const Vec3 plain = palette(u, 0.7f, 0.2f);
        u.hue = 1.0f;  // a full turn gives the unrotated colour up to rounding
        expectVec(palette(u, 0.7f, 0.2f), plain, 2e-5f, "full turn");
    }
    FinalUniforms u;
    u.palette = 5;  // a grey keeps its value under any rotation
    u.hue = 0.37f;
    expectVec(palette(u, 0.5f, 0.0f), Vec3(0.6f), 2e-5f, "grey");
}

// A final-program fixture: a cell map of m x o cells, everything optional switched off.
struct Scene {
    Image cells;
    Image input;
    FinalUniforms u;
    Scene(int m, int o, float g, Vec4 fill) : cells(m, o, fill), input(4, 4, Vec4(0.0f, 0.0f, 0.0f, 1.0f)) {
        u.res = Vec2(m * g, o * g);
        u.cellPx = Vec2(g, g);
        u.cells = IVec2(m, o);
        u.sparkle = 0.0f;
        u.rim = 0.0f;
        u.bloomAmt = 0.0f;
    }
    FinalTextures tex() const { return FinalTextures{{&input, {}}, &cells, {}, {}}; }
    FinalPixel at(int x, int y) const { return finalPixel(u, tex(), x, y); }
};

TEST(ModelFinal, DarkCellShowsOnlyTheDarkDot) {
    Scene s(4, 3, 10.0f, Vec4(0.05f, 0.05f, 0.05f, 1.0f));  // luma below uThresh 0.08
    const FinalPixel p = s.at(15, 15);
    EXPECT_EQ(p.lum, 0.0f);
    expectVec(p.col, palette(s.u, 0.15f, p.jit) * s.u.dark * 0.15f * p.mask, 1e-7f, "dark dot");
    s.u.dark = 0.0f;
    expectVec(s.at(15, 15).col, Vec3(0.0f), 0.0f, "black");
}

TEST(ModelFinal, OriginalOnBlackCellIsBlack) {
    Scene s(3, 3, 8.0f, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    s.u.palette = 5;
    expectVec(s.at(12, 12).base, Vec3(0.0f), 0.0f, "base");
}

TEST(ModelFinal, CellAddressingAndBottomRight) {
    Scene s(5, 4, 6.0f, Vec4(0.5f));
    s.u.res = Vec2(27.0f, 21.0f);  // the last column and row are cut off by the output's edge
    s.cells.at(4, 0) = Vec4(0.9f, 0.1f, 0.3f, 1.0f);
    const FinalPixel p = s.at(26, 0);
    EXPECT_EQ(p.ci, IVec2(4, 3));
    EXPECT_EQ(p.cmap, IVec2(4, 0));
    EXPECT_EQ(p.cell.x, 0.9f);
}

TEST(ModelFinal, RimLight) {
    Scene s(3, 3, 10.0f, Vec4(0.6f, 0.6f, 0.6f, 1.0f));
    s.u.rim = 1.5f;
    EXPECT_EQ(s.at(15, 15).rimEdge, 0.0f);  // a uniform picture has no edge
    expectVec(s.at(15, 15).rim, Vec3(0.0f), 0.0f, "no rim");
    s.u.thresh = 0.0f;
    s.u.contrast = 1.0f;
    s.cells.at(0, 1) = Vec4(0.0f, 0.0f, 0.0f, 1.0f);  // left neighbour luminance 0
    s.cells.at(2, 1) = Vec4(1.0f, 1.0f, 1.0f, 1.0f);  // right neighbour luminance 1
    const FinalPixel p = s.at(15, 15);
    EXPECT_NEAR(p.rimEdge, 1.0f, 1e-6f);
    expectVec(p.rim, s.u.rimCol * s.u.rim * 0.9f, 1e-6f, "full rim");
}

TEST(ModelFinal, Sparkles) {
    Scene s(12, 10, 8.0f, Vec4(1.0f));
    s.u.sparkle = 1.0f;
    int on = 0;
    for (int y = 0; y < 80; y += 3)
        for (int x = 0; x < 96; x += 3) on += s.at(x, y).sparklesOn;
    EXPECT_GT(on, 0);
    s.u.sparkle = 0.0f;  // no sparkles at all
    EXPECT_EQ(s.at(40, 40).sparklesOn, 0);
    s.u.sparkle = 1.0f;
    s.cells = Image(12, 10, Vec4(0.0f, 0.0f, 0.0f, 1.0f));  // luminance 0 never sparkles
    for (int y = 0; y < 80; y += 5)
        for (int x = 0; x < 96; x += 5) ASSERT_EQ(s.at(x, y).sparklesOn, 0);
    s.cells = Image(12, 10, Vec4(1.0f));
    s.u.twinkle = 0.0f;  // frozen twinkle: time does not matter
    for (int x = 0; x < 96; x += 7) {
        s.u.time = 1.0f;
        const Vec3 a = s.at(x, 33).sparkles;
        s.u.time = 321.5f;
        expectVec(s.at(x, 33).sparkles, a, 0.0f, "frozen");
    }
}

TEST(ModelFinal, HaloRing) {
    Scene s(20, 10, 10.0f, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    s.u.halo = 1.0f;
    s.u.haloP = Vec3(0.5f, 0.5f, 0.25f);  // centre (100, 50), radius 25 pixels
    struct Case {
        float dx, ring;
    };
    for (Case c : {Case{25.0f, 1.0f}, Case{24.125f, std::exp(-1.0f)}, Case{25.875f, std::exp(-1.0f)}}) {
        const FinalPixel p = finalFragment(s.u, s.tex(), Fragment{{0.5f, 0.5f}, {100.0f + c.dx, 50.0f}});
        EXPECT_NEAR(p.ring, c.ring, 1e-5f) << c.dx;
        EXPECT_TRUE(p.glitter == 0.6f || p.glitter == 1.4f);
        EXPECT_LE(p.hashMargin, 0.82f);  // the glitter step was decided
    }
    s.u.halo = 0.0f;
    EXPECT_EQ(s.at(5, 5).hashMargin, INFINITY);  // no step on a hash at all
}

// Stage 10 against the alpha table of docs/effect-formulas.md, on random pictures and uniforms.
TEST(ModelFinal, PremultipliedOutputAndAlphaRule) {
    Lcg r{11};
    Image cells = randomImage(6, 5, 5);
    for (int n = 0; n < 400; ++n) {
        Image input(2, 2, Vec4(r.next() * 2.0f - 0.5f, r.next(), r.next(), 0.0f));
        const float a = r.next();
        input.texels[0].w = input.texels[1].w = input.texels[2].w = input.texels[3].w =
            (n % 4 == 0) ? 1.0f : (n % 4 == 1 ? 0.0f : a);
        FinalUniforms u;
        u.res = Vec2(30.0f, 25.0f);
        u.cellPx = Vec2(5.0f, 5.0f);
        u.cells = IVec2(6, 5);
        u.mix = (n % 3 == 0) ? 0.0f : r.next();
        u.alphaMode = (n % 5 == 0) ? 1 : 0;
        u.bright = r.next() * 5.0f;
        u.hue = r.next();
        u.palette = n % 10;
        const FinalPixel p = finalPixel(u, FinalTextures{{&input, {}}, &cells, {}, {}}, n % 30, n % 25);
        ASSERT_LE(p.out.x, p.out.w);
        ASSERT_LE(p.out.y, p.out.w);
        ASSERT_LE(p.out.z, p.out.w);
        const float m = std::fmin(std::fmax(std::max(std::max(p.rgb.x, p.rgb.y), p.rgb.z), 0.0f), 1.0f);
        float want;
        if (u.alphaMode != 0)
            want = m;
        else if (p.src.w >= 0.999f)
            want = std::max(p.src.w, m);
        else if (u.mix <= 0.0f)
            want = m;
        else
            want = (p.src.w + u.mix >= 0.001f) ? std::max(p.src.w, m) : p.src.w;
        ASSERT_EQ(p.out.w, want) << n;
        if (p.rgb.x < 0.0f) {
            ASSERT_EQ(p.out.x, p.rgb.x);  // not clamped from below
        }
    }
}

TEST(ModelFinal, DotsOnlyEmptyPixelIsTransparentBlack) {
    Scene s(3, 3, 8.0f, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    s.u.dark = 0.0f;
    s.u.alphaMode = 1;
    const Vec4 o = s.at(10, 10).out;
    EXPECT_EQ(o.x, 0.0f);
    EXPECT_EQ(o.y, 0.0f);
    EXPECT_EQ(o.z, 0.0f);
    EXPECT_EQ(o.w, 0.0f);
}

}  // namespace
}  // namespace model
