// Hostile values: every parameter driven each frame with values inside and far outside its range
// (up to 1e30 and the float limit), NaN and the infinities, into 8-bit and float host framebuffers.
// No frame may fail, raise a GL error or break the context contract, and no float pixel may be NaN
// or infinite: a host whose automation misbehaves must not get a frame that poisons its own float
// pipeline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "effect/GlintaryParameters.h"
#include "host/drivers/hostile_values.h"
#include "tests/reliability/reliability_support.h"

namespace {

using host::drivers::HostileOptions;
using host::drivers::HostileReport;

void expectClean(const HostileReport& report, const std::string& name) {
    EXPECT_EQ(report.failedFrames, 0) << name;
    EXPECT_EQ(report.violationCount, 0u) << name;
    for (const std::string& line : report.violations) ADD_FAILURE() << name << ": " << line;
    EXPECT_EQ(report.nonFinitePixels, 0u) << name << ": " << report.poisonedFrames
                                          << " frames with NaN or infinite pixels, first " << report.firstPoisonedFrame;
}

class HostileValues : public ::testing::Test {
protected:
    void SetUp() override {
        session = reliability::openSession(GLINTARY_MODULE_PATH);
        ASSERT_TRUE(session);
    }
    void TearDown() override {
        if (session) reliability::expectNoViolations(*session);
    }
    std::unique_ptr<host::HostSession> session;
};

TEST_F(HostileValues, EveryParameterAtOnceEveryFrame) {
    struct Case {
        const char* name;
        GLenum format;
        int width, height;
        uint32_t seed;
    };
    const Case cases[] = {
        {"8-bit target", GL_RGBA8, 64, 36, 1},
        {"float target", GL_RGBA32F, 64, 36, 2},
        {"float target of odd size", GL_RGBA32F, 37, 53, 3},
        {"wide float target", GL_RGBA32F, 200, 20, 4},
    };
    for (const Case& c : cases) {
        HostileOptions options;
        options.frames = 120;
        options.seed = c.seed;
        options.width = c.width;
        options.height = c.height;
        options.framebufferFormat = c.format;
        expectClean(host::drivers::runHostileValues(*session, options), c.name);
    }
}

TEST_F(HostileValues, EachParameterAloneWithTheOthersAtTheirDefaults) {
    for (const host::drivers::ParameterRange& parameter : host::drivers::floatParameters(*session)) {
        HostileOptions options;
        options.frames = 30;
        options.seed = 100 + parameter.index;
        options.width = 33;  // odd sizes put pixel centres on the halo's centre and on cell edges
        options.height = 19;
        options.onlyParameters = {parameter.index};
        expectClean(host::drivers::runHostileValues(*session, options), parameter.name);
    }
}

// Settings that put NaN or infinite pixels into a float framebuffer before the final program's
// float parameters were limited to a finite band; each is the smallest combination that did
// (found by shrinking random hostile frames), and each passes the mix with the source.
TEST_F(HostileValues, NamedSettingsThatOnceGaveNonFinitePixels) {
    enum : uint32_t {
        kBrightness = glintary::parameterIndex("Brightness"),
        kDarkDots = glintary::parameterIndex("Dark Dots"),
        kPalette = glintary::parameterIndex("Palette"),
        kColorA = glintary::parameterIndex("Color A"),
        kBloom = glintary::parameterIndex("Bloom"),
        kRimLight = glintary::parameterIndex("Rim Light"),
        kLightRays = glintary::parameterIndex("Light Rays"),
        kHaloRing = glintary::parameterIndex("Halo Ring"),
        kMixOriginal = glintary::parameterIndex("Mix Original"),
    };
    const float most = std::numeric_limits<float>::max();
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, float>> values;
    };
    const Case cases[] = {
        {"rim light mixed far out", {{kRimLight, 1e30f}, {kMixOriginal, 1e30f}}},
        {"bloom at the float limit, mixed", {{kBloom, most}, {kMixOriginal, 2.65e16f}}},
        {"dots darkened and mixed far out", {{kBrightness, -1e30f}, {kMixOriginal, -1.65e25f}}},
        {"dark dots mixed", {{kDarkDots, 1e30f}, {kMixOriginal, 3.3e12f}}},
        {"custom colour far out, mixed", {{kPalette, 1.5e24f}, {kColorA, -7.6e21f}, {kMixOriginal, -4.8e23f}}},
        {"halo mixed at the float limit", {{kHaloRing, 2.7e19f}, {kMixOriginal, most}}},
        {"light rays mixed far out", {{kLightRays, 3e12f}, {kMixOriginal, 1e30f}}},
    };
    host::InputTexture picture = reliability::makePicture(session->gl(), 96, 54);
    const FFGLTexture input = picture.record();
    for (const Case& c : cases) {
        void* instance = session->instantiate(37, 53, GL_RGBA32F);
        ASSERT_NE(instance, nullptr) << c.name;
        for (auto [index, value] : c.values)
            ASSERT_EQ(session->plugin().setParameterFloat(instance, index, value), FF_SUCCESS);
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_EQ(session->processFrame(instance, &input), FF_SUCCESS) << c.name;
            const std::vector<float> pixels = session->output(instance).readRgbaF();
            const size_t bad = static_cast<size_t>(
                std::count_if(pixels.begin(), pixels.end(), [](float v) { return !std::isfinite(v); }));
            EXPECT_EQ(bad, 0u) << c.name << ", frame " << frame;
        }
        EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
        reliability::expectNoViolations(*session, c.name);
    }
    picture.release();
}

}  // namespace
