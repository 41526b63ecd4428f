// The blur program "glintary-blur": one direction of the 9-tap Gaussian, with and without the
// bright-pass, from RGBA32F inputs and from the half-float targets of the bloom chain.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "shaders/GlintaryShaders.h"
#include "tests/model/blur.h"
#include "tests/programs/gpu_program.h"
#include "tests/programs/host_gl.h"
#include "tests/programs/program_suite.h"
#include "tests/support/fixtures.h"
#include "tests/support/pixel_compare.h"

namespace {

using progtest::Format;

struct BlurCase {
    const char* name;
    int srcWidth, srcHeight;
    Format srcFormat;    // Rgba32F: the host's input (pass 1); Rgba16F: a bloom target
    bool srcRepeat;      // wrap mode of the source (the effect's targets clamp)
    float srcMax;        // colour channels of the source in [0, srcMax)
    int width, height;   // target size
    float stepX, stepY;  // uDir in target texels: (stepX / width, stepY / height)
    float thresh;        // uThresh
    Format target;
    model::Vec2 srcScale{1.0f, 1.0f};  // uSrcScale: the used fraction of the source
};

// Failure messages name the case.
void PrintTo(const BlurCase& c, std::ostream* os) { *os << c.name; }

const BlurCase kBlurCases[] = {
    // Pass 1 of the bloom chain: the bright-pass on a larger input, luma spread around 0.68..0.93.
    {"BrightPassHorizontalFromInput", 64, 48, Format::Rgba32F, false, 1.3f, 16, 12, 1, 0, 0.68f, Format::Rgba32F},
    {"BrightPassIntoHalfFloat", 64, 48, Format::Rgba32F, false, 1.3f, 16, 12, 1, 0, 0.68f, Format::Rgba16F},
    // A threshold of 0 still turns the bright-pass on: lumas 0..0.25 are weighted by smoothstep.
    {"ThresholdZeroIsOn", 30, 20, Format::Rgba32F, false, 0.4f, 30, 20, 1, 0, 0.0f, Format::Rgba32F},
    // Passes 2 to 4: half-float sources of the target's own size, threshold off.
    {"PlainVertical", 20, 14, Format::Rgba16F, false, 1.0f, 20, 14, 0, 1, -1.0f, Format::Rgba32F},
    {"PlainDoubleStepHorizontal", 20, 14, Format::Rgba16F, false, 1.0f, 20, 14, 2, 0, -1.0f, Format::Rgba32F},
    {"PlainDoubleStepVerticalIntoHalfFloat", 20, 14, Format::Rgba16F, false, 1.0f, 20, 14, 0, 2, -1.0f,
     Format::Rgba16F},
    // Pass 1 on a host's input in a larger allocation: only the used part is read, the taps and
    // their offsets scaled alike. The noise fills the whole allocation, so a tap read outside
    // the used part (or at uv unscaled) shows.
    {"UsedHalfAndThreeQuartersOfInput", 64, 48, Format::Rgba32F, false, 1.3f, 16, 12, 1, 0, 0.68f, Format::Rgba32F,
     model::Vec2(0.5f, 0.75f)},
    {"UsedFractionPlainVertical", 40, 32, Format::Rgba32F, false, 1.0f, 15, 12, 0, 1, -1.0f, Format::Rgba16F,
     model::Vec2(0.75f, 0.5f)},
    // Taps beyond the edges follow the source's wrap mode.
    {"RepeatingSourceWrapsTaps", 12, 10, Format::Rgba32F, true, 1.0f, 12, 10, 2, 0, -1.0f, Format::Rgba32F},
};

struct BlurProgramSource {
    static const char* body() { return glintary::kBlurFS; }
    static constexpr const char* name = "glintary-blur";
};
class BlurProgram : public progtest::ProgramSuite<BlurCase, BlurProgramSource> {};

TEST_P(BlurProgram, MatchesTheModel) {
    ASSERT_TRUE(progtest::contextOpen());
    ASSERT_TRUE(built) << progtest::loggedText();
    const BlurCase& c = GetParam();

    model::Image source = progtest::noiseImage(c.srcWidth, c.srcHeight, 0xb1u + c.srcWidth, 0.0f, c.srcMax, 0.3f, 1.0f);
    if (c.srcFormat == Format::Rgba16F) source = model::quantizeHalf(source);  // exactly what the target holds
    const model::Sampler sampler{model::Filter::Linear, c.srcRepeat ? model::Wrap::Repeat : model::Wrap::ClampToEdge};
    const progtest::ScopedTexture src(progtest::uploadTexture(source, c.srcFormat, true, c.srcRepeat));

    model::BlurUniforms u;
    u.dir = model::Vec2(c.stepX / static_cast<float>(c.width), c.stepY / static_cast<float>(c.height));
    u.thresh = c.thresh;
    u.srcScale = c.srcScale;

    progtest::GpuTarget target;
    ASSERT_TRUE(target.ensure(c.width, c.height, c.target, true));
    program->use();
    program->bindTexture("uSrc", 0, src.id());
    program->set("uSrcScale", u.srcScale.x, u.srcScale.y);
    program->set("uDir", u.dir.x, u.dir.y);
    program->set("uThresh", u.thresh);
    progtest::drawPass(*program, target);
    const model::Image gpu = progtest::readFramebuffer(target.framebuffer(), c.width, c.height);

    const model::Image expected = model::renderBlurProgram(u, model::TextureRef{&source, sampler}, c.width, c.height);
    // Float filtering and a nine-term weighted sum: GPU and model differ by float rounding only,
    // below 1e-5 on values up to 1.3. A tap moved by a hundredth of a texel, a weight off in its
    // third digit, or a bright-pass edge off by 0.01 in luma moves results by more than 1e-4 on
    // this noise source.
    constexpr float kFloatNoise = 1e-5f;
    const pixelcmp::ImageDiff d = progtest::compareAsStored(c.target, gpu, expected, kFloatNoise);
    EXPECT_EQ(d.beyond, 0) << d.describe();

    progtest::expectCleanHandBack({0});
}

INSTANTIATE_TEST_SUITE_P(Passes, BlurProgram, ::testing::ValuesIn(kBlurCases),
                         [](const ::testing::TestParamInfo<BlurCase>& info) { return std::string(info.param.name); });

}  // namespace
