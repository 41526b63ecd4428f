// The final program "glintary-final" on its own: a cell map, an input picture and glow layers
// uploaded by the test, every uniform set by the test, the output drawn into an RGBA32F target and
// compared pixel by pixel with the model's final composite.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "shaders/GlintaryShaders.h"
#include "tests/model/final_composite.h"
#include "tests/model/pipeline.h"
#include "tests/programs/gpu_program.h"
#include "tests/programs/host_gl.h"
#include "tests/programs/program_suite.h"
#include "tests/support/fixtures.h"
#include "tests/support/pixel_compare.h"

namespace {

using progtest::CellMapKind;
using progtest::Format;

enum class Source {
    Opaque,  // alpha 1 everywhere
    Keyed,   // premultiplied, alpha per block of 5 x 5 texels: 0, 0.35, 0.7, 0.995 (just below the
             // 0.999 that counts as opaque) or 1
};

enum Layers : unsigned { kNoLayers = 0, kBloom = 1, kRays = 2 };

struct FinalCase {
    const char* name;
    void (*configure)(model::FinalUniforms& u);  // applied to the base uniforms below
    CellMapKind cells = CellMapKind::Mixed;
    Source source = Source::Opaque;
    unsigned layers = kNoLayers;  // textures bound to uBloom and uRays (texture 0 otherwise)
    int width = 96, height = 64;
    float cell = 7.37f;            // uCellPx; no pixel centre within 0.0027 cells of a cell edge
    bool modelAtTimeZero = false;  // the model runs at uTime 0 while the GPU runs at the case's time
    bool borderCellsOnly = false;  // compare only the pixels of the outermost ring of cells
};

// The base: dots only (every optional stage off), "Follow Input", no mix. Each case switches on
// what it is about.
model::FinalUniforms baseUniforms(const FinalCase& c, model::Vec2 maxUV) {
    model::FinalUniforms u;
    u.maxUV = maxUV;
    u.res = model::Vec2(static_cast<float>(c.width), static_cast<float>(c.height));
    u.cellPx = model::Vec2(c.cell, c.cell);
    u.cells = model::cellGrid(c.width, c.height, c.cell);  // the effect's grid: ceil(W / c) x ceil(H / c)
    u.shape = 0;
    u.gap = 0.3f;
    u.bright = 1.2f;
    u.contrast = 1.6f;
    u.thresh = 0.08f;
    u.dark = 0.3f;
    u.palette = 0;
    u.hue = 0.0f;
    u.sparkle = 0.0f;
    u.rim = 0.0f;
    u.bloomAmt = 0.0f;
    u.raysAmt = 0.0f;
    u.halo = 0.0f;
    u.mix = 0.0f;
    u.alphaMode = 0;
    u.time = 1.25f;
    return u;
}

using U = model::FinalUniforms;

// Failure messages name the case.
void PrintTo(const FinalCase& c, std::ostream* os) { *os << c.name; }

const FinalCase kFinalCases[] = {
    // ---- palettes (dots only) ----
    {"PaletteNightBlue", [](U& u) { u.palette = 0; }},
    {"PaletteRose", [](U& u) { u.palette = 1; }},
    {"PaletteGalaxy", [](U& u) { u.palette = 2; }},
    {"PaletteGold", [](U& u) { u.palette = 3; }},
    {"PaletteSilver", [](U& u) { u.palette = 4; }},
    {"PaletteOriginal", [](U& u) { u.palette = 5; }},
    {"PaletteIce", [](U& u) { u.palette = 6; }},
    {"PaletteEmber", [](U& u) { u.palette = 7; }},
    {"PaletteRainbow", [](U& u) { u.palette = 8; }},
    {"PaletteCustom",
     [](U& u) {
         u.palette = 9;
         u.colA = model::Vec3(0.9f, 0.2f, 0.4f);
         u.colB = model::Vec3(0.1f, 0.5f, 0.3f);
     }},
    {"PaletteOutOfRangeIsCustom",
     [](U& u) {
         u.palette = 12;
         u.colA = model::Vec3(0.2f, 0.7f, 0.1f);
     }},
    // ---- shapes and gaps ----
    {"ShapeRound",
     [](U& u) {
         u.shape = 1;
         u.gap = 0.2f;
     }},
    {"ShapeDiamondCutByCellEdges",
     [](U& u) {
         u.shape = 2;
         u.gap = 0.1f;
     }},
    {"ShapePlus",
     [](U& u) {
         u.shape = 3;
         u.gap = 0.25f;
     }},
    {"ShapeOutOfRangeIsSquare",
     [](U& u) {
         u.shape = 7;
         u.gap = 0.5f;
     }},
    // Cells of 8 pixels: the pixels next to a cell edge sit half a pixel inside it (coverage
    // 0.84375 on both sides of the seam).
    {"GapZeroSquareSeams", [](U& u) { u.gap = 0.0f; }, CellMapKind::Mixed, Source::Opaque, kNoLayers, 96, 64, 8.0f},
    {"GapZeroRound",
     [](U& u) {
         u.shape = 1;
         u.gap = 0.0f;
     }},
    // ---- threshold, contrast, brightness, dark dots ----
    {"ThresholdHigh", [](U& u) { u.thresh = 0.9f; }},
    {"ThresholdZeroContrastOne",
     [](U& u) {
         u.thresh = 0.0f;
         u.contrast = 1.0f;
     }},
    {"ContrastLow", [](U& u) { u.contrast = 0.3f; }},
    {"ContrastHigh", [](U& u) { u.contrast = 4.0f; }},
    {"BrightnessThree",
     [](U& u) {
         u.bright = 3.0f;
         u.alphaMode = 1;
     }},
    {"DarkDotsOnly",
     [](U& u) {
         u.bright = 0.0f;
         u.dark = 1.0f;
     }},
    {"NoDarkDots",
     [](U& u) {
         u.dark = 0.0f;
         u.palette = 3;
     }},
    // ---- hue shift ----
    {"HueShiftQuarterTurn", [](U& u) { u.hue = 0.25f; }},
    {"HueShiftFullTurn",
     [](U& u) {
         u.palette = 3;
         u.hue = 1.0f;
     }},
    {"HueShiftCustom",
     [](U& u) {
         u.palette = 9;
         u.hue = 0.7f;
     }},
    {"HueShiftGalaxy",
     [](U& u) {
         u.palette = 2;
         u.hue = 0.5f;
     }},
    {"HueShiftRainbow",
     [](U& u) {
         u.palette = 8;
         u.hue = 0.3f;
     }},
    {"HueShiftOriginalKeepsDotColours",
     [](U& u) {
         u.palette = 5;
         u.hue = 0.4f;
     }},
    // ---- sparkles ----
    {"SparklesPaletteColour",
     [](U& u) {
         u.sparkle = 0.35f;
         u.sparkColor = 0;
     }},
    {"SparklesWhiteFullDensity",
     [](U& u) {
         u.sparkle = 1.0f;
         u.sparkColor = 1;
     }},
    {"SparklesGold",
     [](U& u) {
         u.sparkle = 0.6f;
         u.sparkColor = 2;
     }},
    {"SparklesRandom",
     [](U& u) {
         u.sparkle = 0.6f;
         u.sparkColor = 3;
     }},
    {"SparklesOutOfRangeColourIsRandom",
     [](U& u) {
         u.sparkle = 0.6f;
         u.sparkColor = 6;
     }},
    {"SparklesLarge",
     [](U& u) {
         u.sparkle = 0.5f;
         u.sparkSize = 4.0f;
     }},
    {"SparklesSmall",
     [](U& u) {
         u.sparkle = 0.8f;
         u.sparkSize = 0.3f;
         u.sparkColor = 1;
     }},
    {"SparklesGalaxyPalette",
     [](U& u) {
         u.palette = 2;
         u.sparkle = 0.6f;
         u.sparkColor = 0;
     }},
    {"SparklesTwinkleFast",
     [](U& u) {
         u.sparkle = 0.6f;
         u.twinkle = 4.0f;
         u.time = 37.3f;
     }},
    // Twinkle speed 0: the GPU at uTime 777.7 must match the model at uTime 0.
    {"TwinkleFrozenAtSpeedZero",
     [](U& u) {
         u.sparkle = 0.7f;
         u.twinkle = 0.0f;
         u.time = 777.7f;
     },
     CellMapKind::Mixed, Source::Opaque, kNoLayers, 96, 64, 7.37f, true},
    // An 8 x 6 grid with a bright outer ring: the cells around the grid read the ring's luminance
    // and carry sparkles of their own, which reach into the border cells compared here.
    {"SparklesFromCellsOutsideTheGrid",
     [](U& u) {
         u.sparkle = 1.0f;
         u.sparkSize = 2.0f;
         u.sparkColor = 1;
     },
     CellMapKind::BrightBorder, Source::Opaque, kNoLayers, 56, 42, 7.37f, false, true},
    // ---- rim light ----
    {"RimLight",
     [](U& u) {
         u.rim = 2.0f;
         u.rimCol = model::Vec3(0.3f, 0.9f, 0.6f);
     }},
    {"RimLightOnUniformPictureIsNone", [](U& u) { u.rim = 3.0f; }, CellMapKind::Uniform},
    // ---- glow layers ----
    {"BloomLayer", [](U& u) { u.bloomAmt = 1.5f; }, CellMapKind::Mixed, Source::Opaque, kBloom},
    {"RaysLayer", [](U& u) { u.raysAmt = 2.0f; }, CellMapKind::Mixed, Source::Opaque, kRays},
    {"BloomAndRaysLayers",
     [](U& u) {
         u.bloomAmt = 0.8f;
         u.raysAmt = 1.2f;
     },
     CellMapKind::Mixed, Source::Opaque, kBloom | kRays},
    // Amount 0 with a texture bound: the layer is not added.
    {"BloomBoundButOff",
     [](U& u) {
         u.bloomAmt = 0.0f;
         u.raysAmt = 0.0f;
     },
     CellMapKind::Mixed, Source::Opaque, kBloom | kRays},
    // ---- halo ring and glitter ----
    {"HaloRing",
     [](U& u) {
         u.halo = 1.5f;
         u.haloP = model::Vec3(0.5f, 0.45f, 0.35f);
         u.time = 2.3f;
     }},
    {"HaloRingAtAnotherGlitterTime",
     [](U& u) {
         u.halo = 2.0f;
         u.haloP = model::Vec3(0.5f, 0.6f, 0.3f);
         u.time = 5.05f;
         u.palette = 6;
     }},
    // A wide ring over small glitter blocks: many blocks on the ring, so the glitter threshold shows.
    {"HaloGlitterOnAWideRing",
     [](U& u) {
         u.halo = 1.0f;
         u.haloP = model::Vec3(0.5f, 0.5f, 0.45f);
         u.time = 0.9f;
     },
     CellMapKind::Mixed, Source::Opaque, kNoLayers, 128, 96, 3.37f},
    {"HaloRingLargerThanOutput",
     [](U& u) {
         u.halo = 2.0f;
         u.haloP = model::Vec3(0.5f, 0.0f, 1.5f);
     }},
    // ---- mix and alpha ----
    {"MixHalf", [](U& u) { u.mix = 0.5f; }},
    {"MixFull",
     [](U& u) {
         u.mix = 1.0f;
         u.palette = 1;
     }},
    {"DotsOnly", [](U& u) { u.alphaMode = 1; }},
    {"DotsOnlyOutOfRangeMode",
     [](U& u) {
         u.alphaMode = 4;
         u.palette = 7;
     }},
    {"DotsOnlyKeyedWithMix",
     [](U& u) {
         u.alphaMode = 1;
         u.mix = 0.6f;
     },
     CellMapKind::Mixed, Source::Keyed},
    {"KeyedSourceNoMix", [](U& u) { u.alphaMode = 0; }, CellMapKind::Mixed, Source::Keyed},
    {"KeyedSourceWithMix",
     [](U& u) {
         u.alphaMode = 0;
         u.mix = 0.3f;
     },
     CellMapKind::Mixed, Source::Keyed},
    // src.a + uMix below 0.001 where the source is transparent: alpha stays the source's.
    {"KeyedSourceTinyMix",
     [](U& u) {
         u.alphaMode = 0;
         u.mix = 0.0005f;
     },
     CellMapKind::Mixed, Source::Keyed},
    {"FollowInputOpaqueWithGlow",
     [](U& u) {
         u.bloomAmt = 1.0f;
         u.sparkle = 0.4f;
     },
     CellMapKind::Mixed, Source::Opaque, kBloom},
    // ---- everything at once ----
    {"EverythingAtOnce",
     [](U& u) {
         u.palette = 7;
         u.hue = 0.1f;
         u.shape = 1;
         u.sparkle = 0.5f;
         u.sparkColor = 3;
         u.rim = 1.0f;
         u.bloomAmt = 0.7f;
         u.raysAmt = 0.9f;
         u.halo = 1.0f;
         u.haloP = model::Vec3(0.5f, 0.4f, 0.4f);
         u.mix = 0.25f;
         u.time = 3.3f;
     },
     CellMapKind::Mixed, Source::Keyed, kBloom | kRays},
};

struct FinalCompositeSource {
    static const char* body() { return glintary::kFinalFS; }
    static constexpr const char* name = "glintary-final";
};
class FinalComposite : public progtest::ProgramSuite<FinalCase, FinalCompositeSource> {};

model::Image sourcePicture(const FinalCase& c, int allocW, int allocH, int usedW, int usedH) {
    model::Image texture(allocW, allocH);
    progtest::Random random(0x5eedu + static_cast<unsigned>(c.width));
    constexpr float kAlphas[5] = {0.0f, 0.35f, 0.7f, 0.995f, 1.0f};
    std::vector<float> blockAlpha;
    for (int i = 0; i < (usedW / 5 + 1) * (usedH / 5 + 1); ++i) blockAlpha.push_back(kAlphas[random.next() % 5]);
    for (int y = 0; y < usedH; ++y)
        for (int x = 0; x < usedW; ++x) {
            model::Vec4 t(random.uniform(0.0f, 1.0f), random.uniform(0.0f, 1.0f), random.uniform(0.0f, 1.0f), 1.0f);
            if (c.source == Source::Keyed) {
                const float a = blockAlpha[(y / 5) * (usedW / 5 + 1) + x / 5];
                t = model::Vec4(t.x * a, t.y * a, t.z * a, a);
            }
            texture.at(x, y) = t;
        }
    return texture;
}

void setUniforms(progtest::GpuProgram& p, const model::FinalUniforms& u) {
    p.set("uMaxUV", u.maxUV.x, u.maxUV.y);
    p.set("uCellPx", u.cellPx.x, u.cellPx.y);
    p.setInt("uCells_", u.cells.x, u.cells.y);
    p.setInt("uShape", u.shape);
    p.set("uGap", u.gap);
    p.set("uBright", u.bright);
    p.set("uContrast", u.contrast);
    p.set("uThresh", u.thresh);
    p.set("uDark", u.dark);
    p.setInt("uPalette", u.palette);
    p.set("uColA", u.colA.x, u.colA.y, u.colA.z);
    p.set("uColB", u.colB.x, u.colB.y, u.colB.z);
    p.set("uHue", u.hue);
    p.set("uSparkle", u.sparkle);
    p.set("uSparkSize", u.sparkSize);
    p.set("uTwinkle", u.twinkle);
    p.setInt("uSparkColor", u.sparkColor);
    p.set("uBloomAmt", u.bloomAmt);
    p.set("uRim", u.rim);
    p.set("uRimCol", u.rimCol.x, u.rimCol.y, u.rimCol.z);
    p.set("uRaysAmt", u.raysAmt);
    p.set("uHalo", u.halo);
    p.set("uHaloP", u.haloP.x, u.haloP.y, u.haloP.z);
    p.set("uMix", u.mix);
    p.setInt("uAlphaMode", u.alphaMode);
    p.set("uTime", u.time);
}

TEST_P(FinalComposite, MatchesTheModel) {
    ASSERT_TRUE(progtest::contextOpen());
    ASSERT_TRUE(built) << progtest::loggedText();
    const FinalCase& c = GetParam();

    // Input: a picture in the lower-left part of a larger allocation, filtered linearly.
    const int usedW = c.width * 3 / 4, usedH = c.height * 2 / 3;
    const int allocW = usedW + 13, allocH = usedH + 6;
    const model::Image input = sourcePicture(c, allocW, allocH, usedW, usedH);
    const model::Vec2 maxUV(static_cast<float>(usedW) / allocW, static_cast<float>(usedH) / allocH);

    model::FinalUniforms u = baseUniforms(c, maxUV);
    c.configure(u);

    // Pixel centres clear of cell edges (and of the halo's half-cell glitter blocks).
    ASSERT_TRUE(progtest::centresClearOfEdges(c.width, c.cell, 1e-3f) &&
                progtest::centresClearOfEdges(c.height, c.cell, 1e-3f));
    if (u.halo > 0.0f) {
        const float block = std::fmax(c.cell * 0.5f, 1.0f);
        ASSERT_TRUE(progtest::centresClearOfEdges(c.width, block, 1e-3f) &&
                    progtest::centresClearOfEdges(c.height, block, 1e-3f));
    }

    const model::Image cells = progtest::cellMapFixture(u.cells.x, u.cells.y, 0xce115u + c.width, c.cells);
    // Glow layers at a quarter of the output size, as the glow passes make them.
    const int gw = c.width / 4, gh = c.height / 4;
    const model::Image bloom = model::quantizeHalf(progtest::noiseImage(gw, gh, 0xb100u, 0.0f, 1.2f));
    const model::Image rays = progtest::noiseImage(gw, gh, 0x7a75u, 0.0f, 1.0f, 0.0f, 1.0f);

    const progtest::ScopedTexture inputTexture(progtest::uploadTexture(input, Format::Rgba32F, true));
    const progtest::ScopedTexture cellTexture(progtest::uploadTexture(cells, Format::Rgba8, false));
    const progtest::ScopedTexture bloomTexture(
        (c.layers & kBloom) ? progtest::uploadTexture(bloom, Format::Rgba16F, true) : 0);
    const progtest::ScopedTexture raysTexture((c.layers & kRays) ? progtest::uploadTexture(rays, Format::Rgba32F, true)
                                                                 : 0);

    progtest::GpuTarget target;
    ASSERT_TRUE(target.ensure(c.width, c.height, Format::Rgba32F, false));
    program->use();
    program->bindTexture("uIn", 0, inputTexture.id());
    program->bindTexture("uCells", 1, cellTexture.id());
    program->bindTexture("uBloom", 2, bloomTexture.id());
    program->bindTexture("uRays", 3, raysTexture.id());
    setUniforms(*program, u);
    progtest::drawPass(*program, target);  // uRes = (W, H)
    const model::Image gpu = progtest::readFramebuffer(target.framebuffer(), c.width, c.height);

    progtest::expectCleanHandBack({3, 2, 1, 0});

    // The model with the same textures.
    model::FinalUniforms mu = u;
    if (c.modelAtTimeZero) mu.time = 0.0f;
    const model::Sampler linear{model::Filter::Linear, model::Wrap::ClampToEdge};
    model::FinalTextures t;
    t.input = model::TextureRef{&input, linear};
    t.cells = &cells;
    if (c.layers & kBloom) t.bloom = model::TextureRef{&bloom, linear};
    if (c.layers & kRays) t.rays = model::TextureRef{&rays, linear};

    // Every texture here is exact (RGBA8 cell map from the model's quantiser, float and
    // half-float layers holding half values), so the rules for exact inputs apply; their
    // reasons are given with pixelcmp::exactInputRules.
    pixelcmp::FinalRules rules = pixelcmp::exactInputRules();
    const bool hsvPalette = u.palette == 2 || u.palette == 8;
    pixelcmp::PixelFilter region;
    if (c.borderCellsOnly)
        region = [&](int, int, const model::FinalPixel& p) {
            return p.ci.x == 0 || p.ci.y == 0 || p.ci.x == u.cells.x - 1 || p.ci.y == u.cells.y - 1;
        };
    const pixelcmp::FinalComparison r = pixelcmp::compareFinal(
        gpu, [&](int x, int y) { return model::finalPixel(mu, t, x, y); }, hsvPalette, rules, nullptr, region);

    EXPECT_EQ(r.smoothBad, 0) << r.summary();
    EXPECT_GE(r.agreement(), rules.minAgreement) << r.summary();
    EXPECT_GE(r.tightAgreement(), rules.minTightAgreement) << r.summary();
    // The comparison must not be vacuous: most pixels are judged, and a case about a hashed
    // feature has plenty of hashed pixels.
    const int judged = r.smooth + r.hashed;
    EXPECT_GE(judged, r.excluded) << r.summary();
    if (u.sparkle > 0.0f || hsvPalette) {
        EXPECT_GE(r.hashed, 200) << r.summary();
    }

    std::string first;
    EXPECT_EQ(pixelcmp::premultipliedViolations(gpu, &first), 0) << "channels above alpha:" << first;
    ::testing::Test::RecordProperty("summary", r.summary());
}

INSTANTIATE_TEST_SUITE_P(Features, FinalComposite, ::testing::ValuesIn(kFinalCases),
                         [](const ::testing::TestParamInfo<FinalCase>& info) { return std::string(info.param.name); });

}  // namespace
