// The rays program "glintary-rays": 32 weighted samples of the bloom texture along the way to a
// centre point.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "shaders/GlintaryShaders.h"
#include "tests/model/rays.h"
#include "tests/programs/gpu_program.h"
#include "tests/programs/host_gl.h"
#include "tests/programs/program_suite.h"
#include "tests/support/fixtures.h"
#include "tests/support/pixel_compare.h"

namespace {

using progtest::Format;

struct RaysCase {
    const char* name;
    int width, height;       // source (a bloom texture, RGBA16F) and target size
    float centerX, centerY;  // uCenter, y up
    float len;               // uLen
    Format target;
};

// Failure messages name the case.
void PrintTo(const RaysCase& c, std::ostream* os) { *os << c.name; }

const RaysCase kRaysCases[] = {
    {"TopCentreAsTheDefaults", 40, 23, 0.5f, 1.0f, 0.85f, Format::Rgba32F},
    {"CentreInside", 40, 23, 0.3f, 0.6f, 0.85f, Format::Rgba32F},
    {"CornerCentre", 33, 17, 0.0f, 0.0f, 0.85f, Format::Rgba32F},
    // uLen 0: all 32 samples fall on the pixel itself.
    {"ZeroLengthGivesTheSource", 40, 23, 0.5f, 1.0f, 0.0f, Format::Rgba32F},
    {"IntoHalfFloatAsTheEffect", 40, 23, 0.7f, 0.2f, 0.85f, Format::Rgba16F},
};

struct RaysProgramSource {
    static const char* body() { return glintary::kRaysFS; }
    static constexpr const char* name = "glintary-rays";
};
class RaysProgram : public progtest::ProgramSuite<RaysCase, RaysProgramSource> {};

TEST_P(RaysProgram, MatchesTheModel) {
    ASSERT_TRUE(progtest::contextOpen());
    ASSERT_TRUE(built) << progtest::loggedText();
    const RaysCase& c = GetParam();

    const model::Image source =
        model::quantizeHalf(progtest::noiseImage(c.width, c.height, 0x7a75u + c.width, 0.0f, 1.5f, 0.0f, 1.0f));
    const model::Sampler sampler{model::Filter::Linear, model::Wrap::ClampToEdge};
    const progtest::ScopedTexture src(progtest::uploadTexture(source, Format::Rgba16F, true));

    model::RaysUniforms u;
    u.center = model::Vec2(c.centerX, c.centerY);
    u.len = c.len;

    progtest::GpuTarget target;
    ASSERT_TRUE(target.ensure(c.width, c.height, c.target, true));
    program->use();
    program->bindTexture("uSrc", 0, src.id());
    program->set("uCenter", u.center.x, u.center.y);
    program->set("uLen", u.len);
    progtest::drawPass(*program, target);
    const model::Image gpu = progtest::readFramebuffer(target.framebuffer(), c.width, c.height);

    const model::Image expected = model::renderRaysProgram(u, model::TextureRef{&source, sampler}, c.width, c.height);
    // 32 float-filtered samples, summed and divided by 16.5: float rounding only, below 1e-5 on
    // values up to 1.5. Marching the wrong way, a wrong weight ramp or a wrong normaliser moves
    // the average of this noise by far more than 1e-4.
    constexpr float kFloatNoise = 1e-5f;
    const pixelcmp::ImageDiff d = progtest::compareAsStored(c.target, gpu, expected, kFloatNoise);
    EXPECT_EQ(d.beyond, 0) << d.describe();

    progtest::expectCleanHandBack({0});
}

INSTANTIATE_TEST_SUITE_P(Centres, RaysProgram, ::testing::ValuesIn(kRaysCases),
                         [](const ::testing::TestParamInfo<RaysCase>& info) { return std::string(info.param.name); });

}  // namespace
