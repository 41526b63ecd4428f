// The fullscreen vertex stage: every fragment of a W x H target sees vUV and vPix at its pixel
// centre. A probe body writes both into an RGBA32F target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "tests/model/vertex.h"
#include "tests/programs/gpu_program.h"
#include "tests/programs/host_gl.h"
#include "tests/programs/program_suite.h"
#include "tests/support/pixel_compare.h"

namespace {

// Writes the two interpolated inputs unchanged.
constexpr char kProbeBody[] = R"(
in vec2 vUV;
in vec2 vPix;
out vec4 fragColor;
void main() {
    fragColor = vec4(vUV, vPix);
}
)";

struct VertexCase {
    const char* name;
    int width, height;
};

// Failure messages name the case.
void PrintTo(const VertexCase& c, std::ostream* os) { *os << c.name; }

const VertexCase kVertexCases[] = {
    {"Landscape37x23", 37, 23}, {"Portrait9x64", 9, 64},    {"SinglePixel1x1", 1, 1},
    {"Row200x1", 200, 1},       {"Large300x211", 300, 211},
};

struct VertexStageSource {
    static const char* body() { return kProbeBody; }
    static constexpr const char* name = "vertex-probe";
};
class VertexStage : public progtest::ProgramSuite<VertexCase, VertexStageSource> {};

TEST_P(VertexStage, FragmentsSeeTheirPixelCentre) {
    ASSERT_TRUE(progtest::contextOpen());
    ASSERT_TRUE(built) << progtest::loggedText();
    const VertexCase& c = GetParam();

    progtest::GpuTarget target;
    ASSERT_TRUE(target.ensure(c.width, c.height, progtest::Format::Rgba32F, false));
    program->use();
    progtest::drawPass(*program, target);
    const model::Image gpu = progtest::readFramebuffer(target.framebuffer(), c.width, c.height);

    // vUV in r, g and vPix in b, a, compared separately.
    model::Image gpuUV(c.width, c.height), gpuPix(c.width, c.height);
    model::Image expectedUV(c.width, c.height), expectedPix(c.width, c.height);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const model::Fragment f = model::fragmentAt(x, y, c.width, c.height);
            const model::Vec4 g = gpu.at(x, y);
            gpuUV.at(x, y) = model::Vec4(g.x, g.y, 0.0f, 0.0f);
            gpuPix.at(x, y) = model::Vec4(g.z, g.w, 0.0f, 0.0f);
            expectedUV.at(x, y) = model::Vec4(f.uv.x, f.uv.y, 0.0f, 0.0f);
            expectedPix.at(x, y) = model::Vec4(f.pix.x, f.pix.y, 0.0f, 0.0f);
        }
    // The rasteriser interpolates the vertex values (vUV up to 2, vPix up to twice the target
    // size at the far vertices) with float barycentrics, which rounds in the last bits of those
    // vertex magnitudes: allow 4 units in the last place of them. A real fault (half-pixel
    // shift, flipped axis, wrong scale) is off by at least half a pixel: 0.5 / size in vUV,
    // 0.5 in vPix.
    constexpr float kUlp = 1.1920929e-07f;
    const float uvTolerance = 4.0f * 2.0f * kUlp;
    const float pixTolerance = 4.0f * 2.0f * static_cast<float>(std::max(c.width, c.height)) * kUlp;
    const pixelcmp::ImageDiff uv = pixelcmp::compareImages(gpuUV, expectedUV, uvTolerance);
    EXPECT_EQ(uv.beyond, 0) << "vUV: " << uv.describe();
    const pixelcmp::ImageDiff pix = pixelcmp::compareImages(gpuPix, expectedPix, pixTolerance);
    EXPECT_EQ(pix.beyond, 0) << "vPix: " << pix.describe();

    progtest::expectCleanHandBack({});
}

INSTANTIATE_TEST_SUITE_P(Targets, VertexStage, ::testing::ValuesIn(kVertexCases),
                         [](const ::testing::TestParamInfo<VertexCase>& info) { return std::string(info.param.name); });

}  // namespace
