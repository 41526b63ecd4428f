// The cell program "glintary-cell": four taps per cell of the used part of the input texture,
// averaged into the cell map. Uniforms are those the effect derives from the input, output and
// cell sizes (the model's cellPassUniforms and cellGrid).
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "shaders/GlintaryShaders.h"
#include "tests/model/cell.h"
#include "tests/model/pipeline.h"
#include "tests/programs/gpu_program.h"
#include "tests/programs/host_gl.h"
#include "tests/programs/program_suite.h"
#include "tests/support/fixtures.h"
#include "tests/support/pixel_compare.h"

namespace {

using progtest::Format;

struct CellCase {
    const char* name;
    int allocWidth, allocHeight;  // the input texture's allocation
    int usedWidth, usedHeight;    // the picture in its lower-left corner
    int outWidth, outHeight;      // output size the cell grid is made for
    float cell;                   // cell size in output pixels
    bool linear;                  // input filtering
    Format target;
};

// Failure messages name the case.
void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

const CellCase kCellCases[] = {
    // Three input pixels per cell: every nearest tap lands a quarter texel inside a texel.
    {"NearestThreeTexelsPerCell", 40, 32, 36, 27, 60, 45, 5.0f, false, Format::Rgba32F},
    // Fractional cells in input pixels: linear taps blend four texels with uneven weights.
    {"LinearFractionalCells", 80, 64, 71, 50, 97, 61, 4.3f, true, Format::Rgba32F},
    {"LinearWholeTexture", 50, 40, 50, 40, 120, 90, 6.5f, true, Format::Rgba32F},
    // An input much larger than the output: the taps spread over ten texels per cell.
    {"LinearInputLargerThanOutput", 256, 256, 200, 150, 64, 48, 3.3f, true, Format::Rgba32F},
    // An input of a different shape: cells are 3.1 x 1.7 input pixels.
    {"LinearStretchedInput", 64, 32, 62, 17, 100, 50, 5.0f, true, Format::Rgba32F},
    // As the effect stores it: an RGBA8 cell map.
    {"LinearIntoRgba8CellMap", 80, 64, 71, 50, 97, 61, 4.3f, true, Format::Rgba8},
};

struct CellProgramSource {
    static const char* body() { return glintary::kCellFS; }
    static constexpr const char* name = "glintary-cell";
};
class CellProgram : public progtest::ProgramSuite<CellCase, CellProgramSource> {};

// Distance, in texels, of the nearest of the cell map's taps from a texel edge.
float nearestTapClearance(const model::CellUniforms& u, int allocW, int allocH, int cols, int rows) {
    float clearance = 1.0f;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const model::Vec2 uv = model::fragmentAt(i, j, cols, rows).uv;
            const model::Vec2 c = uv * u.maxUV;
            const model::Vec2 o = u.cellPx / u.inRes * 0.25f * u.maxUV;
            for (float sx : {-1.0f, 1.0f})
                for (float sy : {-1.0f, 1.0f}) {
                    const float tx = (c.x + sx * o.x) * allocW, ty = (c.y + sy * o.y) * allocH;
                    clearance = std::fmin(clearance, std::fabs(tx - std::round(tx)));
                    clearance = std::fmin(clearance, std::fabs(ty - std::round(ty)));
                }
        }
    return clearance;
}

TEST_P(CellProgram, MatchesTheModel) {
    ASSERT_TRUE(progtest::contextOpen());
    ASSERT_TRUE(built) << progtest::loggedText();
    const CellCase& c = GetParam();

    model::InputPicture in;
    in.texture = model::Image(c.allocWidth, c.allocHeight);  // transparent black outside the picture
    const model::Image picture =
        progtest::noiseImage(c.usedWidth, c.usedHeight, 0xce11 + c.usedWidth, 0.0f, 1.0f, 0.2f, 1.0f);
    for (int y = 0; y < c.usedHeight; ++y)
        for (int x = 0; x < c.usedWidth; ++x) in.texture.at(x, y) = picture.at(x, y);
    in.usedWidth = c.usedWidth;
    in.usedHeight = c.usedHeight;
    in.sampler = model::Sampler{c.linear ? model::Filter::Linear : model::Filter::Nearest, model::Wrap::ClampToEdge};

    const model::IVec2 grid = model::cellGrid(c.outWidth, c.outHeight, c.cell);
    const model::CellUniforms u = model::cellPassUniforms(in, c.outWidth, c.outHeight, c.cell);
    if (!c.linear) {
        // Nearest taps on a texel edge would be decided by the last bit of the coordinate.
        ASSERT_GT(nearestTapClearance(u, c.allocWidth, c.allocHeight, grid.x, grid.y), 0.05f);
    }

    const progtest::ScopedTexture input(progtest::uploadTexture(in.texture, Format::Rgba32F, c.linear));
    progtest::GpuTarget target;
    ASSERT_TRUE(target.ensure(grid.x, grid.y, c.target, false));
    program->use();
    program->bindTexture("uIn", 0, input.id());
    program->set("uMaxUV", u.maxUV.x, u.maxUV.y);
    program->set("uInRes", u.inRes.x, u.inRes.y);
    program->set("uCellPx", u.cellPx.x, u.cellPx.y);
    progtest::drawPass(*program, target);
    const model::Image gpu = progtest::readFramebuffer(target.framebuffer(), grid.x, grid.y);

    const model::Image expected = model::renderCellProgram(u, in.ref(), grid.x, grid.y);
    // Float targets: float inputs are filtered in float, so the GPU and the model differ only in
    // the rounding of the tap coordinates, the bilinear weights and the four-term sum, well below
    // 1e-5 on values in 0..1. A tap moved by a hundredth of a texel changes a cell of this noise
    // picture (neighbouring texels differ by about 0.33) by about 3e-3.
    // RGBA8 targets round to the nearest 1/255: the stored level must be the model's rounding of
    // the float average, give or take the same float noise, which only matters for averages that
    // sit on a half level. Truncating, or storing a neighbouring level elsewhere, fails.
    const pixelcmp::ImageDiff d = progtest::compareAsStored(c.target, gpu, expected, 1e-5f);
    EXPECT_EQ(d.beyond, 0) << d.describe();

    progtest::expectCleanHandBack({0});
}

INSTANTIATE_TEST_SUITE_P(Inputs, CellProgram, ::testing::ValuesIn(kCellCases),
                         [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

}  // namespace
