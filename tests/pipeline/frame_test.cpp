// Whole frames through plugMain on the shipped module: the host hands an RGBA32F input texture
// and an RGBA32F framebuffer, the plugin runs its cell pass, glow passes and final composite, and
// the output is compared with the model's whole pipeline (model::prepareFrame / framePixel) for
// the same input, parameters and frame clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/host_session.h"
#include "tests/model/cell.h"
#include "tests/model/pipeline.h"
#include "tests/support/fixtures.h"
#include "tests/support/pixel_compare.h"

namespace {

// The frame clock on an instance's first frame: one 60th of a second in single precision,
// accumulated in double.
constexpr double kFirstFrameTime = 0.01666666753590107;

enum class Source {
    Opaque,  // alpha 1
    Keyed,   // premultiplied, alpha 0, 0.35, 0.7, 0.995 or 1 per block of the picture
};

struct FrameCase {
    const char* name;
    int width, height;                    // output (host viewport) size
    int usedWidth, usedHeight;            // input picture
    int allocWidth, allocHeight;          // input texture allocation (picture in its lower-left part)
    void (*configure)(model::Params& p);  // applied to the defaults of a new instance
    Source source = Source::Opaque;
    int frames = 1;  // the last one is compared
    // The allocation's unused part repeats the picture's edge texels, so reads clamped at the
    // picture's edge and at the allocation's edge agree, and the frame is compared with the model
    // of the tight texture: a pass that reads outside the used part, or the used part at the
    // wrong scale, shows. Otherwise the unused part is transparent black and the model is given
    // the whole allocation.
    bool edgePadded = false;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

using P = model::Params;

const FrameCase kFrameCases[] = {
    // A new instance as it comes: "Night Blue", "Square", "Palette" sparkles, bloom and rim on,
    // "Follow Input"; at 90 lines the default dot size gives the smallest cell, 2 pixels.
    {"Defaults", 160, 90, 128, 72, 128, 80, [](P&) {}},
    {"RoseRoundWhiteSparklesDotsOnlyNoGlow", 97, 61, 97, 61, 100, 64,
     [](P& p) {
         p.palette = 1;
         p.dotShape = 1;
         p.sparkleColor = 1;
         p.alpha = 1;
         p.bloom = 0.0f;
         p.dotSize = 0.04f;
     }},
    // Rays without bloom: the blur chain runs for the rays, the bloom layer is not added.
    {"GalaxyDiamondGoldSparklesRaysOnly", 160, 90, 150, 90, 160, 96,
     [](P& p) {
         p.palette = 2;
         p.dotShape = 2;
         p.sparkleColor = 2;
         p.bloom = 0.0f;
         p.lightRays = 1.2f;
         p.raysX = 0.3f;
         p.raysY = 0.2f;
         p.dotSize = 0.04f;
     }},
    {"GoldPlusRandomSparklesHaloMix", 97, 61, 80, 50, 80, 64,
     [](P& p) {
         p.palette = 3;
         p.dotShape = 3;
         p.sparkleColor = 3;
         p.haloRing = 1.5f;
         p.haloY = 0.5f;
         p.haloSize = 0.35f;
         p.mixOriginal = 0.4f;
         p.dotSize = 0.035f;
     }},
    {"SilverGapZeroStrongRim", 160, 90, 128, 72, 128, 80,
     [](P& p) {
         p.palette = 4;
         p.gap = 0.0f;
         p.rimLight = 1.5f;
         p.rimColor = model::Vec3(0.4f, 0.8f, 1.0f);
         p.dotSize = 0.04f;
     }},
    {"OriginalHueShiftKeyedSource", 97, 61, 97, 61, 128, 64,
     [](P& p) {
         p.palette = 5;
         p.hueShift = 0.3f;
         p.dotSize = 0.04f;
     },
     Source::Keyed},
    {"IceContrastThresholdBloom", 160, 90, 200, 120, 256, 128,
     [](P& p) {
         p.palette = 6;
         p.contrast = 0.5f;
         p.threshold = 0.3f;
         p.bloom = 1.0f;
         p.darkDots = 0.6f;
         p.dotSize = 0.04f;
     }},
    {"EmberBrightLargeSparkles", 97, 61, 97, 61, 100, 64,
     [](P& p) {
         p.palette = 7;
         p.brightness = 2.5f;
         p.darkDots = 0.8f;
         p.sparkleSize = 2.5f;
         p.twinkleSpeed = 3.0f;
         p.dotSize = 0.035f;
     }},
    {"RainbowHueBloomAndRays", 160, 90, 128, 72, 128, 80,
     [](P& p) {
         p.palette = 8;
         p.hueShift = 0.6f;
         p.bloom = 0.8f;
         p.lightRays = 0.7f;
         p.sparkles = 0.8f;
         p.dotSize = 0.04f;
     }},
    {"CustomColoursKeyedMix", 97, 61, 97, 61, 100, 64,
     [](P& p) {
         p.palette = 9;
         p.colorA = model::Vec3(0.9f, 0.3f, 0.1f);
         p.colorB = model::Vec3(0.1f, 0.4f, 0.9f);
         p.mixOriginal = 0.5f;
         p.dotSize = 0.04f;
     },
     Source::Keyed},
    {"DotsOnlyKeyedWithGlow", 160, 90, 128, 72, 128, 80,
     [](P& p) {
         p.alpha = 1;
         p.bloom = 1.2f;
         p.lightRays = 0.5f;
         p.palette = 6;
         p.dotSize = 0.04f;
     },
     Source::Keyed},
    // Later frames advance the clock by real time; with "Twinkle Speed" 0 and no halo the output
    // does not depend on it.
    {"ThirdFrameTwinkleFrozen", 160, 90, 128, 72, 128, 80,
     [](P& p) {
         p.twinkleSpeed = 0.0f;
         p.haloRing = 0.0f;
         p.palette = 1;
         p.sparkles = 0.7f;
         p.dotSize = 0.04f;
     },
     Source::Opaque, 3},
    {"ThirdFrameTwinkleFrozenOddSize", 97, 61, 97, 61, 100, 64,
     [](P& p) {
         p.twinkleSpeed = 0.0f;
         p.lightRays = 1.0f;
         p.sparkleColor = 3;
         p.dotSize = 0.035f;
     },
     Source::Opaque, 3},
    // Bloom and rays from a picture in a larger allocation give the tight texture's frame.
    {"EdgePaddedAllocationBloomAndRays", 160, 90, 128, 72, 200, 120,
     [](P& p) {
         p.bloom = 1.2f;
         p.lightRays = 1.0f;
         p.raysX = 0.3f;
         p.raysY = 0.2f;
         p.dotSize = 0.04f;
     },
     Source::Opaque, 1, true},
    {"EdgePaddedAllocationOddSizeKeyed", 97, 61, 97, 61, 128, 64,
     [](P& p) {
         p.bloom = 1.0f;
         p.lightRays = 0.8f;
         p.dotSize = 0.035f;
     },
     Source::Keyed, 1, true},
};

// A structured picture: blocks of random colour (a fifth of them bright enough for the bloom's
// bright-pass, some dark), a horizontal gradient and per-pixel noise, so cells differ from their
// neighbours (rim light) and lie at every level (dots, threshold, sparkles).
model::Image inputPicture(const FrameCase& c) {
    progtest::Random random(0xf4a3e + c.width * 7 + c.usedWidth);
    constexpr int kBlockW = 9, kBlockH = 7;
    const int blocksX = (c.usedWidth + kBlockW - 1) / kBlockW, blocksY = (c.usedHeight + kBlockH - 1) / kBlockH;
    std::vector<model::Vec4> blocks;
    for (int i = 0; i < blocksX * blocksY; ++i) {
        const float kind = random.uniform(0.0f, 1.0f);
        const float level = kind < 0.2f   ? random.uniform(0.85f, 1.0f)
                            : kind < 0.4f ? random.uniform(0.0f, 0.1f)
                                          : random.uniform(0.1f, 0.85f);
        const float alphaChoice[5] = {0.0f, 0.35f, 0.7f, 0.995f, 1.0f};  // 0.995: keyed, though nearly opaque
        const float a = c.source == Source::Keyed ? alphaChoice[random.next() % 5] : 1.0f;
        blocks.emplace_back(level * random.uniform(0.7f, 1.0f), level * random.uniform(0.7f, 1.0f),
                            level * random.uniform(0.5f, 1.0f), a);
    }
    model::Image texture(c.allocWidth, c.allocHeight);  // transparent black outside the picture
    for (int y = 0; y < c.usedHeight; ++y)
        for (int x = 0; x < c.usedWidth; ++x) {
            const model::Vec4 b = blocks[(y / kBlockH) * blocksX + x / kBlockW];
            const float ramp = 0.15f * static_cast<float>(x) / static_cast<float>(c.usedWidth);
            auto channel = [&](float v) {
                return std::fmin(std::fmax(v + ramp + random.uniform(-0.04f, 0.04f), 0.0f), 1.0f) * b.w;
            };
            texture.at(x, y) = model::Vec4(channel(b.x), channel(b.y), channel(b.z), b.w);
        }
    if (c.edgePadded)
        for (int y = 0; y < c.allocHeight; ++y)
            for (int x = 0; x < c.allocWidth; ++x)
                texture.at(x, y) = texture.at(std::min(x, c.usedWidth - 1), std::min(y, c.usedHeight - 1));
    return texture;
}

// The picture alone, in a texture of its own size.
model::InputPicture tightPicture(const model::InputPicture& in) {
    model::InputPicture tight = in;
    tight.texture = model::Image(in.usedWidth, in.usedHeight);
    for (int y = 0; y < in.usedHeight; ++y)
        for (int x = 0; x < in.usedWidth; ++x) tight.texture.at(x, y) = in.texture.at(x, y);
    return tight;
}

// The cell pass's float averages of an RGBA32F input agree with the model's within 1e-5 (the
// program tests hold the cell program to that): a cell whose average lies closer than that to a
// half level may be stored one level off in the RGBA8 cell map.
constexpr float kCellSlack = 1e-5f;
// The glow layers pass through half-float targets: the four blur passes for the bloom, one more
// for the rays. Each store may round differently from the model (llvmpipe rounds towards zero,
// the model to nearest), by at most one half-float step, which is at most 2^-10 of the stored
// value; the later passes and the final composite's linear reads are weighted averages, so after
// k stores the layer may differ by k x 2^-10 of its own value.
constexpr float kHalfStep = 1.0f / 1024.0f;
constexpr float kBloomStores = 4.0f;
constexpr float kRaysStores = 5.0f;

class WholeFrame : public ::testing::TestWithParam<FrameCase> {
protected:
    static void SetUpTestSuite() {
        std::string error;
        session = host::HostSession::open(GLINTARY_MODULE_PATH, &error).release();
        if (!session) {
            openError = new std::string(error);
            return;
        }
        initialised = session->plugin().initialise() == FF_SUCCESS;
    }
    static void TearDownTestSuite() {
        if (session && initialised) session->plugin().deinitialise();
        delete session;
        session = nullptr;
        delete openError;
        openError = nullptr;
    }
    static host::HostSession* session;
    static std::string* openError;
    static bool initialised;
};
host::HostSession* WholeFrame::session = nullptr;
std::string* WholeFrame::openError = nullptr;
bool WholeFrame::initialised = false;

// Cells whose float average lies within `slack` of a half level on a colour channel: the RGBA8
// cell map may store them either way (the GPU's float sum decides), so the model cannot know
// their stored value.
std::vector<bool> ambiguousCells(const model::FramePrep& prep, const model::InputPicture& in, float slack) {
    const model::Image raw = model::renderCellProgram(prep.cellUniforms, in.ref(), prep.cells.x, prep.cells.y);
    std::vector<bool> ambiguous(raw.texels.size(), false);
    for (size_t i = 0; i < raw.texels.size(); ++i) {
        const model::Vec4 t = raw.texels[i];
        for (float v : {t.x, t.y, t.z})
            if (model::quantizeUnorm8(v - slack) != model::quantizeUnorm8(v + slack)) ambiguous[i] = true;
    }
    return ambiguous;
}

TEST_P(WholeFrame, MatchesTheModelPipeline) {
    ASSERT_TRUE(session) << (openError ? *openError : std::string());
    ASSERT_TRUE(initialised);
    session->clearViolations();
    const FrameCase& c = GetParam();

    model::Params params;
    c.configure(params);

    model::InputPicture in;
    in.texture = inputPicture(c);
    in.usedWidth = c.usedWidth;
    in.usedHeight = c.usedHeight;
    in.sampler = model::Sampler{model::Filter::Linear, model::Wrap::ClampToEdge};

    // Pixel centres clear of cell edges (and of the halo's half-cell glitter blocks): a centre on
    // an edge is assigned by the last bit of the division.
    const float cell = model::cellSize(params.dotSize, c.height);
    ASSERT_TRUE(progtest::centresClearOfEdges(c.width, cell, 1e-3f) &&
                progtest::centresClearOfEdges(c.height, cell, 1e-3f))
        << "cell " << cell;
    if (params.haloRing > 0.0f) {
        const float block = std::fmax(cell * 0.5f, 1.0f);
        ASSERT_TRUE(progtest::centresClearOfEdges(c.width, block, 1e-3f) &&
                    progtest::centresClearOfEdges(c.height, block, 1e-3f));
    }

    // The plugin.
    void* instance = session->instantiate(c.width, c.height, GL_RGBA32F);
    ASSERT_NE(instance, nullptr) << session->lastError();
    const std::array<float, 32> values = params.toFfgl();
    for (uint32_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(session->plugin().setParameterFloat(instance, i, values[i]), FF_SUCCESS) << "parameter " << i;
    // The padded case uploads the whole allocation, then records the picture's size as used.
    const int uploadWidth = c.edgePadded ? c.allocWidth : c.usedWidth;
    const int uploadHeight = c.edgePadded ? c.allocHeight : c.usedHeight;
    std::vector<float> pixels;
    for (int y = 0; y < uploadHeight; ++y)
        for (int x = 0; x < uploadWidth; ++x) {
            const model::Vec4 t = in.texture.at(x, y);
            pixels.insert(pixels.end(), {t.x, t.y, t.z, t.w});
        }
    host::InputTexture input;
    std::string error;
    ASSERT_TRUE(input.create(session->gl(), uploadWidth, uploadHeight, c.allocWidth, c.allocHeight, GL_RGBA32F,
                             pixels.data(), GL_LINEAR, GL_CLAMP_TO_EDGE, &error))
        << error;
    FFGLTexture record = input.record();
    record.Width = static_cast<uint32_t>(c.usedWidth);
    record.Height = static_cast<uint32_t>(c.usedHeight);
    for (int frame = 0; frame < c.frames; ++frame) ASSERT_EQ(session->processFrame(instance, &record), FF_SUCCESS);
    const std::vector<float> out = session->output(instance).readRgbaF();
    EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
    input.release();
    // The session checked the context after every call: the host framebuffer and viewport are
    // back, nothing is left bound, no GL error is pending.
    EXPECT_TRUE(session->violations().empty()) << ::testing::PrintToString(session->violations());

    model::Image gpu(c.width, c.height);
    for (size_t i = 0; i < gpu.texels.size(); ++i)
        gpu.texels[i] = model::Vec4(out[i * 4], out[i * 4 + 1], out[i * 4 + 2], out[i * 4 + 3]);

    // The model.
    if (c.edgePadded) in = tightPicture(in);
    const model::FramePrep prep = model::prepareFrame(in, params, c.width, c.height, kFirstFrameTime);
    const std::vector<bool> ambiguous = ambiguousCells(prep, in, kCellSlack);
    const auto nearAmbiguousCell = [&](int, int, const model::FinalPixel& p) {
        // The dot reads its own cell, the rim its four neighbours, the sparkles all eight.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int i = std::min(std::max(p.cmap.x + dx, 0), prep.cells.x - 1);
                const int j = std::min(std::max(p.cmap.y + dy, 0), prep.cells.y - 1);
                if (ambiguous[static_cast<size_t>(j) * prep.cells.x + i]) return true;
            }
        return false;
    };
    // The rules for exact inputs (reasons with pixelcmp::exactInputRules): pixels near a cell
    // whose stored level is uncertain are excluded above, which leaves the glow layers, stored
    // at half precision inside the plugin, as the only inexact input.
    pixelcmp::FinalRules rules = pixelcmp::exactInputRules();
    rules.extraTolerance = [](const model::FinalPixel& p) {
        const auto maxChannel = [](model::Vec3 v) {
            return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
        };
        return kHalfStep * (kBloomStores * maxChannel(p.bloom) + kRaysStores * maxChannel(p.rays));
    };
    const int palette = model::optionToInt(params.palette);
    const pixelcmp::FinalComparison r = pixelcmp::compareFinal(
        gpu, [&](int x, int y) { return model::framePixel(prep, in, x, y); }, palette == 2 || palette == 8, rules,
        nearAmbiguousCell);

    EXPECT_EQ(r.smoothBad, 0) << r.summary();
    EXPECT_GE(r.agreement(), rules.minAgreement) << r.summary();
    EXPECT_GE(r.tightAgreement(), rules.minTightAgreement) << r.summary();
    EXPECT_GE(r.smooth + r.hashed, r.excluded) << r.summary();
    std::string first;
    EXPECT_EQ(pixelcmp::premultipliedViolations(gpu, &first), 0) << "channels above alpha:" << first;
    ::testing::Test::RecordProperty("summary", r.summary());
}

INSTANTIATE_TEST_SUITE_P(Frames, WholeFrame, ::testing::ValuesIn(kFrameCases),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

}  // namespace
