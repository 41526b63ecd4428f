// Sanity tests of the model's host-side pipeline against the frame's steps in
// docs/effect-formulas.md.
#include <gtest/gtest.h>

#include <cmath>

#include "effect/GlintaryParameters.h"
#include "tests/model/pipeline.h"

namespace model {
namespace {

TEST(ModelPipeline, GlowSize) {
    struct Case {
        int W, H, gw, gh;
    };
    for (Case c : {Case{1920, 1080, 480, 270}, Case{1280, 720, 320, 180}, Case{3840, 2160, 480, 270},
                   Case{1919, 1080, 479, 270}, Case{35, 20, 8, 8}, Case{36, 20, 9, 8}, Case{100, 1000, 25, 250}}) {
        EXPECT_EQ(glowSize(c.W, c.H), IVec2(c.gw, c.gh)) << c.W << "x" << c.H;
    }
}

TEST(ModelPipeline, CellSizeAndGrid) {
    struct Case {
        int W, H;
        float dotSize, c;
        int cols, rows;
    };
    for (Case k : {Case{1920, 1080, 0.006f, 6.48f, 297, 167}, Case{1280, 720, 0.0015f, 2.0f, 640, 360},
                   Case{1281, 720, 0.0015f, 2.0f, 641, 360}, Case{10000, 720, 0.0015f, 2.0f, 4096, 360},
                   Case{64, 48, NAN, 2.0f, 32, 24}}) {
        const float c = cellSize(k.dotSize, k.H);
        EXPECT_NEAR(c, k.c, 1e-5f) << k.W;
        EXPECT_EQ(cellGrid(k.W, k.H, c), IVec2(k.cols, k.rows)) << k.W;
    }
}

TEST(ModelPipeline, OptionsAndTime) {
    struct Opt {
        float v;
        int want;
    };
    for (Opt o : {Opt{3.0f, 3}, Opt{2.5f, 3}, Opt{2.49f, 2}, Opt{-2.5f, -3}, Opt{1e12f, 100000000}}) {
        EXPECT_EQ(optionToInt(o.v), o.want) << o.v;
    }
    struct Time {
        double T;
        float want;
    };
    for (Time t : {Time{999.5, 999.5f}, Time{1000.0, 0.0f}, Time{2500.25, 500.25f}, Time{1.0 / 60.0, 1.0f / 60.0f},
                   Time{-0.5, -0.5f}}) {
        EXPECT_EQ(timeUniform(t.T), t.want) << t.T;
    }
}

// The model's defaults and FFGL order are the effect's table (the formulas stay the model's own):
// each field, set alone, lands at the index of its control's name, every other value at its default.
TEST(ModelPipeline, ParamsByFfglIndex) {
    const std::array<float, 32> v = Params{}.toFfgl();
    ASSERT_EQ(glintary::kParameterCount, static_cast<int32_t>(v.size()));
    std::array<float, 32> defaults{};
    for (const glintary::Control& c : glintary::kControls)
        for (int32_t k = 0; k < glintary::parameterWidth(c); ++k)
            defaults[static_cast<std::size_t>(glintary::parameterIndex(c.name) + k)] = c.defaults[k];
    EXPECT_EQ(v, defaults);

    struct Field {
        const char* control;
        int32_t component;
        void (*set)(Params& p, float value);
    };
    // clang-format off
    const Field fields[] = {
        {"Dot Size", 0, [](Params& p, float x) { p.dotSize = x; }},
        {"Dot Shape", 0, [](Params& p, float x) { p.dotShape = x; }},
        {"Gap", 0, [](Params& p, float x) { p.gap = x; }},
        {"Brightness", 0, [](Params& p, float x) { p.brightness = x; }},
        {"Contrast", 0, [](Params& p, float x) { p.contrast = x; }},
        {"Threshold", 0, [](Params& p, float x) { p.threshold = x; }},
        {"Dark Dots", 0, [](Params& p, float x) { p.darkDots = x; }},
        {"Palette", 0, [](Params& p, float x) { p.palette = x; }},
        {"Color A", 0, [](Params& p, float x) { p.colorA.x = x; }},
        {"Color A", 1, [](Params& p, float x) { p.colorA.y = x; }},
        {"Color A", 2, [](Params& p, float x) { p.colorA.z = x; }},
        {"Color B", 0, [](Params& p, float x) { p.colorB.x = x; }},
        {"Color B", 1, [](Params& p, float x) { p.colorB.y = x; }},
        {"Color B", 2, [](Params& p, float x) { p.colorB.z = x; }},
        {"Hue Shift", 0, [](Params& p, float x) { p.hueShift = x; }},
        {"Sparkles", 0, [](Params& p, float x) { p.sparkles = x; }},
        {"Sparkle Size", 0, [](Params& p, float x) { p.sparkleSize = x; }},
        {"Twinkle Speed", 0, [](Params& p, float x) { p.twinkleSpeed = x; }},
        {"Sparkle Color", 0, [](Params& p, float x) { p.sparkleColor = x; }},
        {"Bloom", 0, [](Params& p, float x) { p.bloom = x; }},
        {"Rim Light", 0, [](Params& p, float x) { p.rimLight = x; }},
        {"Rim Color", 0, [](Params& p, float x) { p.rimColor.x = x; }},
        {"Rim Color", 1, [](Params& p, float x) { p.rimColor.y = x; }},
        {"Rim Color", 2, [](Params& p, float x) { p.rimColor.z = x; }},
        {"Light Rays", 0, [](Params& p, float x) { p.lightRays = x; }},
        {"Rays X", 0, [](Params& p, float x) { p.raysX = x; }},
        {"Rays Y", 0, [](Params& p, float x) { p.raysY = x; }},
        {"Halo Ring", 0, [](Params& p, float x) { p.haloRing = x; }},
        {"Halo Size", 0, [](Params& p, float x) { p.haloSize = x; }},
        {"Halo Y", 0, [](Params& p, float x) { p.haloY = x; }},
        {"Mix Original", 0, [](Params& p, float x) { p.mixOriginal = x; }},
        {"Alpha", 0, [](Params& p, float x) { p.alpha = x; }},
    };
    // clang-format on
    for (const Field& f : fields) {
        Params p;
        f.set(p, 77.0f);
        std::array<float, 32> want = defaults;
        want[static_cast<std::size_t>(glintary::parameterIndex(f.control) + f.component)] = 77.0f;
        EXPECT_EQ(p.toFfgl(), want) << f.control << " entry " << f.component;
    }

    std::array<float, 32> w;
    for (int i = 0; i < 32; ++i) w[i] = float(i) + 0.5f;
    EXPECT_EQ(Params::fromFfgl(w).toFfgl(), w);
}

TEST(ModelPipeline, CellPassUniforms) {
    InputPicture in;
    in.texture = Image(2048, 1024);
    in.usedWidth = 1280;
    in.usedHeight = 720;
    CellUniforms u = cellPassUniforms(in, 1920, 1080, 0.006f * 1080.0f);
    EXPECT_NEAR(u.cellPx.x, 4.32f, 1e-5f);
    EXPECT_NEAR(u.cellPx.y, 4.32f, 1e-5f);
    EXPECT_EQ(u.maxUV.x, 0.625f);
    EXPECT_EQ(u.inRes.x, 1280.0f);
    in.usedWidth = 0;  // used width 0: uInRes.x = 1, uCellPx.x = 0
    u = cellPassUniforms(in, 1920, 1080, 6.48f);
    EXPECT_EQ(u.inRes.x, 1.0f);
    EXPECT_EQ(u.cellPx.x, 0.0f);
    InputPicture none;  // allocated size 0: max UV 1
    EXPECT_EQ(none.maxUV().x, 1.0f);
}

InputPicture flatInput(int w, int h, Vec4 colour) {
    InputPicture in;
    in.texture = Image(w, h, colour);
    in.usedWidth = w;
    in.usedHeight = h;
    return in;
}

TEST(ModelPipeline, FinalUniformValues) {
    Params p;
    p.dotShape = 2.5f;
    p.lightRays = 1.0f;
    p.haloY = 0.3f;
    p.haloSize = 0.7f;
    const InputPicture in = flatInput(8, 8, Vec4(0.5f, 0.5f, 0.5f, 1.0f));
    const FramePrep f = prepareFrame(in, p, 40, 30, 2500.25);
    EXPECT_EQ(f.finalUniforms.shape, 3);
    EXPECT_EQ(f.finalUniforms.cellPx.x, 2.0f);
    EXPECT_EQ(f.finalUniforms.cells, IVec2(20, 15));
    EXPECT_EQ(f.finalUniforms.time, 500.25f);
    EXPECT_EQ(f.finalUniforms.haloP.x, 0.5f);
    EXPECT_EQ(f.finalUniforms.haloP.y, 0.3f);
    EXPECT_EQ(f.finalUniforms.haloP.z, 0.7f);
    EXPECT_EQ(f.raysUniforms.center.x, 0.5f);  // defaults: middle of the top edge
    EXPECT_EQ(f.raysUniforms.center.y, 1.0f);
    EXPECT_EQ(f.raysUniforms.len, 0.85f);
    EXPECT_EQ(f.blurUniforms[0].thresh, 0.68f);
    EXPECT_EQ(f.blurUniforms[3].thresh, -1.0f);
    EXPECT_EQ(f.blurUniforms[2].dir.x, 2.0f / 10.0f);  // glow 10 x 8 for 40 x 30
}

TEST(ModelPipeline, GlowSwitching) {
    const InputPicture in = flatInput(8, 8, Vec4(1.0f));
    struct Case {
        float bloom, rays;
        bool glow, raysRan;
    };
    for (Case c : {Case{0.0f, 0.0f, false, false}, Case{0.35f, 0.0f, true, false}, Case{0.0f, 1.0f, true, true}}) {
        Params p;
        p.bloom = c.bloom;
        p.lightRays = c.rays;
        const FramePrep f = prepareFrame(in, p, 40, 30, 1.0);
        EXPECT_EQ(f.glowRan, c.glow);
        EXPECT_EQ(f.raysRan, c.raysRan);
        const FinalTextures t = f.textures(in);
        EXPECT_EQ(t.bloom.image != nullptr, c.glow);
        EXPECT_EQ(t.rays.image != nullptr, c.raysRan);
        EXPECT_EQ(f.finalUniforms.bloomAmt, c.bloom);
    }
}

TEST(ModelPipeline, StagesOfAFlatFrame) {
    // A white opaque picture: the cell map is white, and every blur pass keeps white (the
    // weight sum 0.9999994 stores as 1.0 in a half float).
    const InputPicture in = flatInput(16, 12, Vec4(1.0f));
    const FrameResult r = renderFrame(in, Params{}, 48, 36, 3.0);
    EXPECT_EQ(r.prep.glow, IVec2(12, 9));
    for (const Vec4& t : r.prep.cellMap.texels) ASSERT_EQ(t.x, 1.0f);
    for (const Vec4& t : r.prep.bloom().texels) ASSERT_EQ(t.x, 1.0f);
    EXPECT_EQ(r.output.width, 48);
    for (const Vec4& o : r.output.texels) {
        ASSERT_LE(o.x, o.w);
        ASSERT_EQ(o.w, 1.0f);  // opaque source, no mix: alpha at least the source's
    }
    // The cell map is stored as RGBA8: every value is a multiple of 1/255.
    const InputPicture grey = flatInput(16, 12, Vec4(0.3f, 0.3f, 0.3f, 1.0f));
    const FramePrep g = prepareFrame(grey, Params{}, 48, 36, 3.0);
    EXPECT_EQ(g.cellMap.at(0, 0).x, 77.0f / 255.0f);
    const FinalPixel p = framePixel(g, grey, 47, 0);  // bottom-right pixel
    EXPECT_EQ(p.ci, IVec2(g.cells.x - 1, g.cells.y - 1));
    EXPECT_EQ(p.cmap, IVec2(g.cells.x - 1, 0));
}

TEST(ModelPipeline, BloomReadsOnlyTheUsedPart) {
    // A black picture in the lower-left quarter of a white allocation.
    InputPicture in = flatInput(16, 16, Vec4(1.0f));
    in.usedWidth = 8;
    in.usedHeight = 8;
    in.sampler = Sampler{Filter::Nearest, Wrap::ClampToEdge};  // linear would blend across the used edge
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) in.texture.at(i, j) = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    Params p;
    p.bloom = 1.0f;
    const FramePrep f = prepareFrame(in, p, 400, 400, 0.5);       // glow 100 x 100
    for (const Vec4& t : f.cellMap.texels) ASSERT_EQ(t.x, 0.0f);  // cell pass: used part only
    // The chain reaches 0.18 of the glow size along each axis (6 steps in pass 1 or 2, 12 in pass
    // 3 or 4), so the bloom below 0.8 on both axes reads only the black picture. Reading the
    // whole allocation would put white there from 0.5 on.
    const Image bloom = f.bloom();
    float brightest = 0.0f;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) brightest = std::max(brightest, bloom.at(x, y).x);
    EXPECT_EQ(brightest, 0.0f);
}

}  // namespace
}  // namespace model
