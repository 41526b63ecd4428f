// Whole frames through plugMain on the shipped module: the host hands an input texture and a
// framebuffer (RGBA32F both for exactness, and RGBA8 ones as most hosts do), the plugin runs its
// cell pass, glow passes and final composite, and the output is compared with the model's whole
// pipeline for the same input, parameters and frame clock.
#include <gtest/gtest.h>

#include <string>

#include "tests/pipeline/whole_frame.h"

namespace {

using wholeframe::FrameCase;
using wholeframe::Source;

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
    // RGBA8 inputs and framebuffers. The 8-bit inputs are read GL_NEAREST, and their sizes keep
    // every nearest read (cell taps, bloom bright-pass taps, the final composite's source read)
    // clear of texel edges; the frame is stored in 8 bits, so each value must be the model's
    // rounded to the nearest level.
    {"Rgba8InputAndTargetBloomRim", 115, 65, 115, 65, 115, 65,
     [](P& p) {
         p.sparkles = 0.6f;
         p.dotSize = 0.04f;
     },
     Source::Opaque, 1, false, GL_RGBA8, GL_RGBA8},
    {"Rgba8KeyedIceMixRaysHalo", 105, 59, 105, 59, 105, 59,
     [](P& p) {
         p.palette = 6;
         p.mixOriginal = 0.4f;
         p.lightRays = 0.8f;
         p.haloRing = 1.2f;
         p.haloSize = 0.3f;
         p.dotSize = 0.035f;
     },
     Source::Keyed, 1, false, GL_RGBA8, GL_RGBA8},
    {"Rgba8InputFloatTargetDotsOnly", 121, 63, 121, 63, 121, 63,
     [](P& p) {
         p.palette = 3;
         p.dotShape = 1;
         p.alpha = 1;
         p.bloom = 0.8f;
         p.dotSize = 0.035f;
     },
     Source::Keyed, 1, false, GL_RGBA8, GL_RGBA32F},
    // A float input: its cell averages lie off the 1/255 grid, only the stored output is 8-bit.
    {"FloatInputRgba8TargetHaloMix", 97, 61, 80, 50, 80, 64,
     [](P& p) {
         p.palette = 3;
         p.dotShape = 3;
         p.sparkleColor = 3;
         p.haloRing = 1.5f;
         p.haloY = 0.5f;
         p.haloSize = 0.35f;
         p.mixOriginal = 0.4f;
         p.dotSize = 0.035f;
     },
     Source::Keyed, 1, false, GL_RGBA32F, GL_RGBA8},
};

class WholeFrame : public ::testing::TestWithParam<FrameCase> {
protected:
    static void SetUpTestSuite() { shared = new wholeframe::SharedSession(GLINTARY_MODULE_PATH); }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }
    static wholeframe::SharedSession* shared;
};
wholeframe::SharedSession* WholeFrame::shared = nullptr;

TEST_P(WholeFrame, MatchesTheModelPipeline) {
    ASSERT_TRUE(shared->session) << shared->openError;
    ASSERT_TRUE(shared->initialised);
    const FrameCase& c = GetParam();
    const model::Params params = wholeframe::caseParams(c);
    const model::InputPicture in = wholeframe::casePicture(c, params);
    ASSERT_TRUE(wholeframe::clearOfTies(c, params, in));

    model::Image gpu;
    ASSERT_NO_FATAL_FAILURE(wholeframe::renderFrames(*shared->session, c, params, in, nullptr, &gpu));
    wholeframe::expectAgreement(wholeframe::judge(c, params, in, gpu, wholeframe::kFirstFrameTime), gpu);
}

INSTANTIATE_TEST_SUITE_P(Frames, WholeFrame, ::testing::ValuesIn(kFrameCases),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

}  // namespace
