// The GLSL texts: their shape and assembly, every effect program compiling and linking on a real
// context, the shared library's functions, and a smoke draw of every program.
#include "effect/UniformUpload.h"
#include "gl/RenderTarget.h"
#include "gl/ShaderProgram.h"
#include "gl/TextureUnits.h"
#include "shaders/FrameworkShaders.h"
#include "shaders/GlintaryShaders.h"
#include "tests/gl/GlTest.h"
#include "tests/gl/LogCapture.h"
#include "tests/support/program_sources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using glintary::setUniform;
using gltest::loggedLines;
using test_support::EffectProgram;
using test_support::effectPrograms;
using test_support::fragmentSource;

// Each entry runs from the return type to the type of the first parameter, so that a search finds
// the definition and not a call. The order is the one the library must keep.
const char* const kLibraryFunctions[] = {
    "float hash11(float", "float hash12(vec2", "vec2 hash22(vec2", "vec3 hash32(vec2", "float vnoise(vec2",
    "float fbm(vec2",     "vec3 hsv2rgb(vec3", "float luma(vec3",  "float sdSeg(vec2",
};

// --- Shape of the texts (no GL needed) ---------------------------------------------------------

TEST(GlslTexts, VersionLineIsExact) {
    EXPECT_STREQ(glintary::kVersionLine, "#version 410 core\n");
    EXPECT_EQ(std::strlen(glintary::kVersionLine), 18u);
}

// Binary mode keeps line endings as they are on disk, which the byte comparison below depends on.
// A file that cannot be opened gives an empty string, and the caller stops on that.
std::string readShaderFile(const char* file) {
    std::ifstream in(std::string(GLTEST_SHADER_DIR) + "/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(GlslTexts, ConstantsAreTheSourceFilesByteForByte) {
    struct Embedded {
        const char* file;
        const char* text;
    };
    for (const Embedded& e :
         {Embedded{"fullscreen.vert", fx::kFullscreenVS}, Embedded{"library.glsl", fx::kGlslLibrary},
          Embedded{"cell.frag", glintary::kCellFS}, Embedded{"blur.frag", glintary::kBlurFS},
          Embedded{"rays.frag", glintary::kRaysFS}, Embedded{"final.frag", glintary::kFinalFS}}) {
        std::string source = readShaderFile(e.file);
        ASSERT_FALSE(source.empty()) << e.file;
        EXPECT_EQ(source, e.text) << e.file;
    }
}

TEST(GlslTexts, VertexStageBeginsWithItsOwnVersionLine) {
    std::string vs = fx::kFullscreenVS;
    // rfind with position 0 can match just at the start of the text, so it works as a prefix test.
    // The next search begins at 1 to find a second #version.
    EXPECT_EQ(vs.rfind("#version 410 core\n", 0), 0u);
    EXPECT_EQ(vs.find("#version", 1), std::string::npos);
}

TEST(GlslTexts, LibraryHoldsFunctionsOnlyInDeclarationOrder) {
    std::string library = fx::kGlslLibrary;
    ASSERT_FALSE(library.empty());
    EXPECT_EQ(library[0], '\n');
    EXPECT_EQ(library.find("#version"), std::string::npos);
    // Looks for the qualifiers at the start of a line, so an in or out before a parameter in
    // mid-line does not count.
    EXPECT_FALSE(std::regex_search(library, std::regex(R"((^|\n)\s*(uniform|in|out)\s)")));
    EXPECT_FALSE(std::regex_search(library, std::regex(R"(\bmain\s*\()")));

    // The first function has to lie beyond 0, which holds because the library begins with a
    // newline. Each position found becomes the lower bound for the next one.
    size_t previous = 0;
    for (const char* function : kLibraryFunctions) {
        size_t at = library.find(function);
        ASSERT_NE(at, std::string::npos) << function;
        EXPECT_GT(at, previous) << function << " is out of order";
        previous = at;
    }
}

TEST(GlslTexts, BodiesBeginWithANewlineAndHaveNoVersionLine) {
    // A version line here would end up in the middle of the assembled source, where GLSL does not
    // allow it. The two declarations are looked for by exact spelling, spaces included.
    for (const EffectProgram& program : effectPrograms()) {
        std::string body = program.body;
        ASSERT_FALSE(body.empty()) << program.name;
        EXPECT_EQ(body[0], '\n') << program.name;
        EXPECT_EQ(body.find("#version"), std::string::npos) << program.name;
        EXPECT_NE(body.find("out vec4 fragColor;"), std::string::npos) << program.name;
        EXPECT_NE(body.find("in vec2 vUV;"), std::string::npos) << program.name;
    }
}

TEST(GlslTexts, AssembledSourceIsVersionLibraryBody) {
    for (const EffectProgram& program : effectPrograms()) {
        std::string source = fragmentSource(program.body);
        // Joined by hand so that fragmentSource(), which the GL tests rely on, is checked against
        // a separate result.
        std::string expected = std::string("#version 410 core\n") + fx::kGlslLibrary + program.body;
        EXPECT_EQ(source, expected) << program.name;
        EXPECT_EQ(source.find("#version", 1), std::string::npos) << program.name;
    }
}

// --- Compiling and linking ---------------------------------------------------------------------

class EffectProgramTest : public gltest::GlTest, public ::testing::WithParamInterface<EffectProgram> {};

TEST_P(EffectProgramTest, CompilesAndLinksWithTheFullscreenStage) {
    const EffectProgram& p = GetParam();
    fx::ShaderProgram program;
    std::string fragment = fragmentSource(p.body);
    EXPECT_TRUE(program.build(fx::kFullscreenVS, fragment.c_str(), p.name));
    // GlTest::SetUp() emptied the log, so these lines come from this test. Each becomes a failure
    // of its own, even when build() returned true.
    for (const std::string& line : loggedLines()) {
        ADD_FAILURE() << line;
    }
    EXPECT_NE(program.id, 0u);
    EXPECT_EQ(program.name, p.name);
    program.release();
}

INSTANTIATE_TEST_SUITE_P(Programs, EffectProgramTest, ::testing::ValuesIn(effectPrograms()),
                         [](const ::testing::TestParamInfo<EffectProgram>& info) {
                             std::string name = info.param.name;
                             // GoogleTest does not accept a dash in a test name, so the part up to
                             // the first one is cut off: a-blur would become blur. Without a dash,
                             // npos + 1 wraps to 0 and the whole name is kept.
                             return name.substr(name.find('-') + 1);
                         });

// --- The shared library, called for real -------------------------------------------------------

// Calls all nine library functions with arguments whose results are known exactly or by range,
// and writes one check per output channel: 1.0 when the check holds.
const char* const kLibraryProbeBody = R"(
in vec2 vUV;
in vec2 vPix;
out vec4 fragColor;

float inUnit(float x) { return (x >= 0.0 && x < 1.0) ? 1.0 : 0.0; }

void main() {
    vec2 p = vPix * 3.7 + vec2(11.0, -5.0);
    vec2 h2 = hash22(p);
    vec3 h3 = hash32(p);
    float hashes = inUnit(hash11(p.x)) * inUnit(hash12(p)) * inUnit(h2.x) * inUnit(h2.y)
                 * inUnit(h3.x) * inUnit(h3.y) * inUnit(h3.z);
    float noise = inUnit(vnoise(p)) * (fbm(p, 0) == 0.0 ? 1.0 : 0.0)
                * ((fbm(p, 6) == fbm(p, 9)) ? 1.0 : 0.0) * (fbm(p, 6) > 0.0 ? 1.0 : 0.0);
    vec3 grey = hsv2rgb(vec3(vUV.x, 0.0, 0.5));
    vec3 hue0 = hsv2rgb(vec3(0.0, 0.8, 0.9));
    vec3 hue1 = hsv2rgb(vec3(1.0, 0.8, 0.9));
    float colour = (all(lessThan(abs(grey - vec3(0.5)), vec3(1e-6)))
                    && all(lessThan(abs(hue0 - hue1), vec3(1e-5)))
                    && abs(luma(vec3(1.0)) - 1.0) < 1e-6) ? 1.0 : 0.0;
    vec2 a = vec2(2.0, 3.0);
    float segment = (abs(sdSeg(vPix, a, a) - length(vPix - a)) < 1e-4
                     && abs(sdSeg(vec2(0.0, 1.0), vec2(-1.0, 0.0), vec2(1.0, 0.0)) - 1.0) < 1e-6)
                    ? 1.0 : 0.0;
    fragColor = vec4(hashes, noise, colour, segment);
}
)";

// Fixture for tests that draw. For each pass a test binds the target, calls glUseProgram, sets
// textures and uniforms and then calls drawInto(); readBack() fetches the pixels for checking.
class GlDrawTest : public gltest::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // A fatal failure in the base SetUp() returns from that function alone, so it has to be
        // asked for here, before a GL call is made without a context.
        if (HasFatalFailure()) {
            return;
        }
        // The core profile refuses to draw without a bound vertex array object, even when no
        // attributes are read.
        glGenVertexArrays(1, &vertexArray);
    }
    void TearDown() override {
        // GoogleTest runs TearDown() even after a failed SetUp(), when there is no context to
        // clean up in. The bindings are also reset for a test that an ASSERT ended early.
        if (haveContext()) {
            glBindVertexArray(0);
            glDeleteVertexArrays(1, &vertexArray);
            glUseProgram(0);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        GlTest::TearDown();
    }

    // Draws the attribute-less fullscreen triangle with `program` into `target`.
    void drawInto(fx::ShaderProgram& program, fx::RenderTarget& target) {
        // glUniform2f writes to the program in use and the draw goes to the bound framebuffer, so
        // the caller must already have put this program in use and bound the target. A program
        // without uRes is drawn without it.
        GLint res = program.uniformLocation("uRes");
        if (res >= 0) {
            glUniform2f(res, static_cast<float>(target.texture.width), static_cast<float>(target.texture.height));
        }
        glBindVertexArray(vertexArray);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
    }

    // Leaves target.fbo bound, so a later draw has to bind its own target again. The result holds
    // four floats per pixel, row by row from the bottom; pixel (x, y) starts at (y * width + x) *
    // 4.
    static std::vector<float> readBack(const fx::RenderTarget& target) {
        std::vector<float> pixels(static_cast<size_t>(target.texture.width) *
                                  static_cast<size_t>(target.texture.height) * 4u);
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glReadPixels(0, 0, target.texture.width, target.texture.height, GL_RGBA, GL_FLOAT, pixels.data());
        return pixels;
    }

    GLuint vertexArray = 0;
};

TEST_F(GlDrawTest, LibraryFunctionsRunInAProgram) {
    fx::ShaderProgram probe;
    std::string fragment = fragmentSource(kLibraryProbeBody);
    ASSERT_TRUE(probe.build(fx::kFullscreenVS, fragment.c_str(), "library-probe"))
        << (loggedLines().empty() ? "" : loggedLines()[0]);
    fx::RenderTarget target;
    ASSERT_TRUE(target.ensure(9, 7, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE));
    target.bind();
    glUseProgram(probe.id);
    drawInto(probe, target);
    std::vector<float> pixels = readBack(target);
    // The names follow the channel order of the probe's fragColor. Among the rules it tests: fbm
    // gives 0 for a count of 0 and equal values for 6 and 9, hue 0 and hue 1 are the same colour,
    // and a segment whose ends coincide is measured as a point.
    const char* checks[4] = {"hashes in [0,1)", "vnoise/fbm", "hsv2rgb/luma", "sdSeg"};
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Exact comparison works because the probe writes products of 0.0 and 1.0. Index 6, for
        // example, is channel 2 of pixel 1, so the message names hsv2rgb/luma.
        ASSERT_EQ(pixels[i], 1.0f) << checks[i % 4] << " failed at pixel " << i / 4;
    }
    target.release();
    probe.release();
}

// --- Every effect program draws ----------------------------------------------------------------

bool allFinite(const std::vector<float>& values) {
    for (float v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// Runs cell -> blur -> rays -> final once with every optional stage of the final program on,
// each into a small RGBA32F target. Only checks what holds whatever the exact numbers: no GL
// error, finite output, and the premultiplied rule of the final output.
TEST_F(GlDrawTest, EveryProgramDrawsIntoAFloatTarget) {
    // The slots are filled by index and named by position below, so effectPrograms() has to return
    // cell, blur, rays and final in this order and no further entries.
    std::vector<fx::ShaderProgram> programs(4);
    std::vector<EffectProgram> sources = effectPrograms();
    for (size_t i = 0; i < sources.size(); ++i) {
        std::string fragment = fragmentSource(sources[i].body);
        ASSERT_TRUE(programs[i].build(fx::kFullscreenVS, fragment.c_str(), sources[i].name));
    }
    fx::ShaderProgram& cell = programs[0];
    fx::ShaderProgram& blur = programs[1];
    fx::ShaderProgram& rays = programs[2];
    fx::ShaderProgram& final = programs[3];

    // A 16x12 input with a horizontal ramp, a vertical ramp and half-transparent alpha.
    const int inW = 16, inH = 12;
    std::vector<float> input(static_cast<size_t>(inW * inH * 4));
    for (int y = 0; y < inH; ++y) {
        for (int x = 0; x < inW; ++x) {
            // Pixel (3, 2) starts at (2 * 16 + 3) * 4 = 140. Dividing by width - 1 and height - 1
            // makes the ramps reach 1.0 in the last column and row. In the right half red climbs
            // to 1.0 while alpha is 0.5, so the input has channels above its alpha, which the
            // check at the end does not permit in the output.
            float* px = &input[static_cast<size_t>((y * inW + x) * 4)];
            px[0] = static_cast<float>(x) / (inW - 1);
            px[1] = static_cast<float>(y) / (inH - 1);
            px[2] = (x + y) % 3 == 0 ? 1.0f : 0.2f;
            px[3] = x < inW / 2 ? 1.0f : 0.5f;
        }
    }
    GLuint inputTexture = 0;
    glGenTextures(1, &inputTexture);
    glBindTexture(GL_TEXTURE_2D, inputTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, inW, inH, 0, GL_RGBA, GL_FLOAT, input.data());
    // The default minifying filter expects mipmaps; with just level 0 uploaded the texture would
    // be incomplete and would not deliver its texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    const int outW = 24, outH = 18;
    const float cellPx = 4.0f;
    // 18 / 4 is 4.5, so a fifth row covers the remaining two pixels.
    const int cols = 6, rows = 5;  // ceil(24 / 4), ceil(18 / 4)
    fx::RenderTarget cellMap, bloomA, bloomB, raysTarget, output;

    // Cell pass.
    ASSERT_TRUE(cellMap.ensure(cols, rows, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE));
    cellMap.bind();
    glUseProgram(cell.id);
    cell.bindTexture("uIn", 0, inputTexture);
    setUniform(cell, "uMaxUV", 1.0f, 1.0f);
    setUniform(cell, "uInRes", static_cast<float>(inW), static_cast<float>(inH));
    // The cell size in input pixels: 16 * 4 / 24 and 12 * 4 / 18 both give about 2.67. The final
    // pass gets the same cells in output pixels, 4 by 4.
    setUniform(cell, "uCellPx", inW * cellPx / outW, inH * cellPx / outH);
    drawInto(cell, cellMap);

    // Blur: one thresholded horizontal pass and one plain vertical pass.
    ASSERT_TRUE(bloomA.ensure(8, 6, GL_RGBA32F, GL_LINEAR, GL_CLAMP_TO_EDGE));
    ASSERT_TRUE(bloomB.ensure(8, 6, GL_RGBA32F, GL_LINEAR, GL_CLAMP_TO_EDGE));
    glUseProgram(blur.id);
    bloomA.bind();
    blur.bindTexture("uSrc", 0, inputTexture);
    setUniform(blur, "uSrcScale", 1.0f, 1.0f);  // the input is used whole, like the glow targets
    // One texel of the 8x6 target: 1/8 along x here, 1/6 along y in the second pass.
    setUniform(blur, "uDir", 1.0f / 8.0f, 0.0f);
    setUniform(blur, "uThresh", 0.3f);
    drawInto(blur, bloomA);
    bloomB.bind();
    // Two targets are needed because a texture must not be sampled while it is drawn into: bloomA
    // is read here and bloomB written.
    blur.bindTexture("uSrc", 0, bloomA.texture.id);
    setUniform(blur, "uDir", 0.0f, 1.0f / 6.0f);
    setUniform(blur, "uThresh", -1.0f);
    drawInto(blur, bloomB);

    // Rays.
    ASSERT_TRUE(raysTarget.ensure(8, 6, GL_RGBA32F, GL_LINEAR, GL_CLAMP_TO_EDGE));
    raysTarget.bind();
    glUseProgram(rays.id);
    rays.bindTexture("uSrc", 0, bloomB.texture.id);
    setUniform(rays, "uCenter", 0.5f, 1.0f);
    setUniform(rays, "uLen", 0.85f);
    drawInto(rays, raysTarget);

    // Final composite with every stage on.
    ASSERT_TRUE(output.ensure(outW, outH, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE));
    output.bind();
    glUseProgram(final.id);
    // The four textures are sampled in one draw and so need four different units, 0 to 3, which
    // are unbound again after it.
    final.bindTexture("uIn", 0, inputTexture);
    final.bindTexture("uCells", 1, cellMap.texture.id);
    final.bindTexture("uBloom", 2, bloomB.texture.id);
    final.bindTexture("uRays", 3, raysTarget.texture.id);
    setUniform(final, "uMaxUV", 1.0f, 1.0f);
    setUniform(final, "uCellPx", cellPx, cellPx);
    setUniform(final, "uCells_", cols, rows);
    setUniform(final, "uShape", 1);
    setUniform(final, "uGap", 0.2f);
    setUniform(final, "uBright", 1.5f);
    setUniform(final, "uContrast", 1.2f);
    setUniform(final, "uThresh", 0.1f);
    setUniform(final, "uDark", 0.5f);
    setUniform(final, "uPalette", 2);
    setUniform(final, "uColA", 0.2f, 0.6f, 1.0f);
    setUniform(final, "uColB", 1.0f, 0.8f, 0.3f);
    setUniform(final, "uHue", 0.25f);
    setUniform(final, "uSparkle", 1.0f);
    setUniform(final, "uSparkSize", 1.5f);
    setUniform(final, "uTwinkle", 2.0f);
    setUniform(final, "uSparkColor", 0);
    setUniform(final, "uBloomAmt", 0.8f);
    setUniform(final, "uRim", 1.0f);
    setUniform(final, "uRimCol", 1.0f, 0.9f, 0.7f);
    setUniform(final, "uRaysAmt", 0.7f);
    setUniform(final, "uHalo", 1.0f);
    setUniform(final, "uHaloP", 0.5f, 0.4f, 0.3f);
    setUniform(final, "uMix", 0.0f);
    setUniform(final, "uAlphaMode", 0);
    setUniform(final, "uTime", 12.5f);
    drawInto(final, output);
    for (GLuint unit : {3u, 2u, 1u, 0u}) {
        fx::unbindTexture(unit);
    }
    glUseProgram(0);
    // glGetError also clears what it reports; asking before the read-backs ties an error to the
    // passes above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The cell map of a picture with alpha in 0..1 stays within it, and is not all black.
    std::vector<float> cells = readBack(cellMap);
    EXPECT_TRUE(allFinite(cells));
    float cellSum = 0.0f;
    for (float v : cells) cellSum += v;
    EXPECT_GT(cellSum, 0.0f);
    EXPECT_TRUE(allFinite(readBack(bloomB)));
    EXPECT_TRUE(allFinite(readBack(raysTarget)));

    std::vector<float> out = readBack(output);
    ASSERT_TRUE(allFinite(out));
    for (size_t i = 0; i < out.size(); i += 4) {
        float alpha = out[i + 3];
        EXPECT_GE(alpha, 0.0f);
        EXPECT_LE(alpha, 1.0f);
        for (int c = 0; c < 3; ++c) {
            // In premultiplied output no colour channel exceeds alpha. The floor of 0.0001 gives
            // some tolerance where alpha is about 0; at alpha 0.5 the limit is 0.5 itself.
            ASSERT_LE(out[i + static_cast<size_t>(c)], std::max(alpha, 1e-4f))
                << "channel above alpha at pixel " << i / 4;
        }
    }

    for (fx::RenderTarget* target : {&cellMap, &bloomA, &bloomB, &raysTarget, &output}) {
        target->release();
    }
    for (fx::ShaderProgram& program : programs) {
        program.release();
    }
    // The input texture is a plain GL name without an owning object, so it is deleted by hand.
    glDeleteTextures(1, &inputTexture);
}

}  // namespace
