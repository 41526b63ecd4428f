// What a Glintary frame leaves behind, read back in-process on llvmpipe: the sizes of its
// targets, the uniform values its programs received and which passes ran. The expected values
// are worked examples, not the formulas again.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effect/Glintary.h"
#include "effect/GlintaryParameters.h"
#include "framework/GlLoader.h"
#include "framework/TestSeams.h"
#include "host/gl_call_counter.h"
#include "tests/support/gl_context_test.h"

namespace {

// Runs one effect instance against a host framebuffer and input texture made here. A test calls
// openInstance, then set, then frame, and reads the results from the effect's own members and from
// GL. Tests that open several instances call DeInitGL at the end of each round, because
// openInstance replaces the effect object and its GL objects should be gone by then.
class GlintaryFrame : public test_support::GlContextTest {
protected:
    // The effect and this test call GL through the framework's loader.
    std::string loadEntryPoints() override { return fx::loadGlEntryPoints() ? "" : "the framework's loader failed"; }

    // The base class goes first, since it sets up the context that everything else needs.
    void SetUp() override {
        GlContextTest::SetUp();
        fx::testing::setClockOverride(true, 50.0);  // every frame after the first steps by 0
    }

    // The order matters: the effect and the host objects are released while the context still
    // exists, and the base class tears that down last. Without a context, as after a failed
    // set-up, no GL call is made here. The clock override is not part of this object, so it has to
    // be switched off or it would reach later tests in the same process.
    void TearDown() override {
        if (context) {
            if (effect) effect->DeInitGL();
            releaseHostObjects();
        }
        effect.reset();
        fx::testing::setClockOverride(false, 0.0);
        GlContextTest::TearDown();
    }

    // A host framebuffer of W x H and an RGBA8 input of used size in allocated storage.
    void openInstance(int width, int height, int inputWidth = 64, int inputHeight = 36, int allocWidth = 64,
                      int allocHeight = 36) {
        // Tests call openInstance in a loop, so the previous round's objects go first. On the
        // first call all handles are 0 and nothing happens.
        releaseHostObjects();
        outputWidth = width;
        outputHeight = height;
        glGenTextures(1, &hostTexture);
        glBindTexture(GL_TEXTURE_2D, hostTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &hostFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, hostTexture, 0);

        std::vector<uint8_t> pixels(static_cast<std::size_t>(allocWidth) * allocHeight * 4);
        // i * 53 alone repeats every 256 bytes, which is exactly one row of a texture 64 pixels
        // wide, so all its rows would be equal. The shifted term changes from row to row and
        // prevents that.
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 53) ^ (i >> 7));
        glGenTextures(1, &inputTexture);
        glBindTexture(GL_TEXTURE_2D, inputTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, allocWidth, allocHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // The default filter expects mipmaps, which this texture does not have; without this line
        // it would be incomplete and could not be sampled properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
        // The used size comes first, then the allocated size. The effect gets its largest texture
        // coordinate from the ratio of the two.
        input = FFGLTexture{static_cast<uint32_t>(inputWidth), static_cast<uint32_t>(inputHeight),
                            static_cast<uint32_t>(allocWidth), static_cast<uint32_t>(allocHeight), inputTexture};

        effect = std::make_unique<Glintary>();
        // Cheap frames: the checks here are about sizes and values, not pixels.
        set("Sparkles", 0.0f);
        // The viewport has the output's size, and cell and glow sizes follow from it. Parameters
        // can be set before InitGL, as Sparkles is just above.
        FFGLViewport viewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
        ASSERT_EQ(effect->InitGL(&viewport), FF_SUCCESS);
        // These ASSERTs return from openInstance only; the calling test goes on even when one
        // fails.
        ASSERT_FALSE(effect->glFailed);
    }

    // Setting the handles back to 0 makes a second call harmless, so both openInstance and
    // TearDown can call it without knowing what is held.
    void releaseHostObjects() {
        if (hostFramebuffer != 0) glDeleteFramebuffers(1, &hostFramebuffer);
        if (hostTexture != 0) glDeleteTextures(1, &hostTexture);
        if (inputTexture != 0) glDeleteTextures(1, &inputTexture);
        hostFramebuffer = hostTexture = inputTexture = 0;
    }

    // Sets the control `name` (a colour's green or blue entry with `component` 1 or 2).
    void set(const char* name, float value, int32_t component = 0) {
        // A colour takes three indexes in a row, so "Color A" with component 2 is its blue entry.
        // For other controls the component stays 0.
        const int32_t index = effect->parameterIndexOf(glintary::controlRow(name)) + component;
        ASSERT_EQ(effect->SetFloatParameter(static_cast<uint32_t>(index), value), FF_SUCCESS) << name;
    }

    // Without input the record still carries the pointer array but a count of 0, so the effect has
    // to go by the count.
    FFResult frame(bool withInput = true) {
        FFGLTexture* inputs[] = {&input};
        FFGLFrame record{withInput ? 1u : 0u, inputs, hostFramebuffer};
        return effect->ProcessOpenGL(&record);
    }

    // Reads a uniform back from the linked program, where it keeps the value it was last given.
    // The NAN filling equals nothing, so a value that was not read fails every comparison. `count`
    // must cover all the uniform's components, because GL writes that many whatever the vector's
    // size. A location of -1 means the program has no such active uniform; that is reported and
    // the read is skipped.
    std::vector<float> uniformFloats(fx::ShaderProgram& program, const char* name, int count) {
        std::vector<float> values(static_cast<std::size_t>(count), NAN);
        GLint location = program.uniformLocation(name);
        EXPECT_GE(location, 0) << name;
        if (location >= 0) glGetUniformfv(program.id, location, values.data());
        return values;
    }

    // The integer counterpart of uniformFloats. Integers have no NaN, so an unlikely number marks
    // values that were not read.
    std::vector<int> uniformInts(fx::ShaderProgram& program, const char* name, int count) {
        std::vector<GLint> values(static_cast<std::size_t>(count), -12345);
        GLint location = program.uniformLocation(name);
        EXPECT_GE(location, 0) << name;
        if (location >= 0) glGetUniformiv(program.id, location, values.data());
        return std::vector<int>(values.begin(), values.end());
    }

    std::unique_ptr<Glintary> effect;
    // 0 means that no object is held.
    GLuint hostFramebuffer = 0, hostTexture = 0, inputTexture = 0;
    // frame() passes this record's address to the effect, and the texture it names is owned by
    // this fixture.
    FFGLTexture input{};
    int outputWidth = 0, outputHeight = 0;
};

TEST_F(GlintaryFrame, CellSizeAndGrid) {
    struct Case {
        const char* name;
        int w, h;
        float dotSize;
        float cell;
        int cols, rows;
    };
    // A cell is the dot size times the output height, at least 2 pixels, and the grid is rounded
    // up to cover the edge. For 1080p, 0.006 * 1080 = 6.48; 1920 / 6.48 = 296.3 gives 297 columns
    // and 1080 / 6.48 = 166.7 gives 167 rows. For 97 x 61, 0.03 * 61 = 1.83 is raised to 2, and
    // 48.5 and 30.5 become 49 and 31. In the wide case 5000 columns are cut to 4096 while the cell
    // stays at 2.
    const Case cases[] = {
        {"1080p at the default dot size", 1920, 1080, 0.006f, 6.48f, 297, 167},
        {"the smallest dot makes cells of 2", 1280, 720, 0.0015f, 2.0f, 640, 360},
        {"a 10000-pixel-wide output clamps at 4096 columns", 10000, 8, 0.0015f, 2.0f, 4096, 4},
        {"odd size, small dots floored at 2", 97, 61, 0.03f, 2.0f, 49, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openInstance(c.w, c.h);
        set("Dot Size", c.dotSize);
        set("Bloom", 0.0f);
        ASSERT_EQ(frame(), FF_SUCCESS);
        // The cell map has one texel per cell, so its size is the grid itself.
        EXPECT_EQ(effect->cellMap.texture.width, c.cols);
        EXPECT_EQ(effect->cellMap.texture.height, c.rows);
        EXPECT_EQ(uniformInts(effect->finalProgram, "uCells_", 2), (std::vector<int>{c.cols, c.rows}));
        std::vector<float> cellPx = uniformFloats(effect->finalProgram, "uCellPx", 2);
        EXPECT_FLOAT_EQ(cellPx[0], c.cell);
        EXPECT_FLOAT_EQ(cellPx[1], c.cell);
        // Releases this round's GL objects before the next openInstance replaces the effect.
        effect->DeInitGL();
    }
}

TEST_F(GlintaryFrame, CellPassMeasuresCellsInInputPixels) {
    struct Case {
        const char* name;
        int inW, inH, allocW, allocH;
        float cellPxX, cellPxY, inResX, inResY, maxU, maxV;
    };
    // The output cell of 6.48 pixels is scaled to the input on each axis separately: 1280 * 6.48 /
    // 1920 = 4.32. With an input of zero width the cell becomes 0 wide and uMaxUV 0, but uInRes is
    // raised to 1. In the last case 48 / 64 = 0.75 and 30 / 32 = 0.9375.
    const Case cases[] = {
        {"720p input on a 1080p output", 1280, 720, 1280, 720, 4.32f, 4.32f, 1280, 720, 1, 1},
        {"zero-width input", 0, 36, 64, 36, 0.0f, 36 * 6.48f / 1080, 1, 36, 0, 1},
        {"used part of larger storage", 48, 30, 64, 32, 48 * 6.48f / 1920, 30 * 6.48f / 1080, 48, 30, 0.75f, 0.9375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The output size and dot size are the same in every case, so the cell stays at 6.48
        // output pixels and only the input differs.
        openInstance(1920, 1080, c.inW, c.inH, c.allocW, c.allocH);
        set("Bloom", 0.0f);
        set("Rim Light", 0.0f);
        ASSERT_EQ(frame(), FF_SUCCESS);
        std::vector<float> cellPx = uniformFloats(effect->cellProgram, "uCellPx", 2);
        // The products carry rounding errors, so they get a tolerance. The sizes and ratios below
        // are exact in binary and are compared for equality.
        EXPECT_NEAR(cellPx[0], c.cellPxX, 1e-5f);
        EXPECT_NEAR(cellPx[1], c.cellPxY, 1e-5f);
        EXPECT_EQ(uniformFloats(effect->cellProgram, "uInRes", 2), (std::vector<float>{c.inResX, c.inResY}));
        EXPECT_EQ(uniformFloats(effect->cellProgram, "uMaxUV", 2), (std::vector<float>{c.maxU, c.maxV}));
        EXPECT_EQ(uniformFloats(effect->finalProgram, "uMaxUV", 2), (std::vector<float>{c.maxU, c.maxV}));
        effect->DeInitGL();
    }
}

TEST_F(GlintaryFrame, FinalUniformsCarryTheParameters) {
    openInstance(64, 36);
    struct Setting {
        const char* name;
        float value;
        int32_t component;
    };
    // The three parts of each colour differ, so a swapped component would show.
    const Setting settings[] = {
        {"Gap", 0.11f, 0},          {"Brightness", 2.5f, 0},   {"Contrast", 0.7f, 0},      {"Threshold", 0.33f, 0},
        {"Dark Dots", 0.9f, 0},     {"Color A", 0.1f, 0},      {"Color A", 0.2f, 1},       {"Color A", 0.3f, 2},
        {"Color B", 0.4f, 0},       {"Color B", 0.5f, 1},      {"Color B", 0.6f, 2},       {"Hue Shift", 0.25f, 0},
        {"Sparkles", 0.8f, 0},      {"Sparkle Size", 3.5f, 0}, {"Twinkle Speed", 4.5f, 0}, {"Bloom", 2.25f, 0},
        {"Rim Light", 1.75f, 0},    {"Rim Color", 0.7f, 0},    {"Rim Color", 0.8f, 1},     {"Rim Color", 0.9f, 2},
        {"Light Rays", 1.5f, 0},    {"Halo Ring", 1.25f, 0},   {"Halo Size", 0.77f, 0},    {"Halo Y", 0.66f, 0},
        {"Mix Original", 0.45f, 0}, {"Dot Shape", 2.5f, 0},    {"Palette", 7.0f, 0},       {"Sparkle Color", 2.49f, 0},
        {"Alpha", 1.0f, 0},         {"Rays X", 0.3f, 0},       {"Rays Y", 0.2f, 0},
    };
    for (const Setting& s : settings) set(s.name, s.value, s.component);
    ASSERT_EQ(frame(), FF_SUCCESS);

    fx::ShaderProgram& f = effect->finalProgram;
    struct Expect {
        const char* name;
        std::vector<float> values;
    };
    // These values must arrive bit for bit, without scaling or clamping. uHaloP packs Halo Y and
    // Halo Size behind a 0.5 that no setting above changes, and uRes is the output size.
    const Expect floats[] = {
        {"uGap", {0.11f}},
        {"uBright", {2.5f}},
        {"uContrast", {0.7f}},
        {"uThresh", {0.33f}},
        {"uDark", {0.9f}},
        {"uColA", {0.1f, 0.2f, 0.3f}},
        {"uColB", {0.4f, 0.5f, 0.6f}},
        {"uHue", {0.25f}},
        {"uSparkle", {0.8f}},
        {"uSparkSize", {3.5f}},
        {"uTwinkle", {4.5f}},
        {"uBloomAmt", {2.25f}},
        {"uRim", {1.75f}},
        {"uRimCol", {0.7f, 0.8f, 0.9f}},
        {"uRaysAmt", {1.5f}},
        {"uHalo", {1.25f}},
        {"uHaloP", {0.5f, 0.66f, 0.77f}},
        {"uMix", {0.45f}},
        {"uRes", {64.0f, 36.0f}},
    };
    for (const Expect& e : floats)
        EXPECT_EQ(uniformFloats(f, e.name, static_cast<int>(e.values.size())), e.values) << e.name;
    EXPECT_EQ(uniformInts(f, "uShape", 1), std::vector<int>{3}) << "2.5 rounds half away from zero";
    EXPECT_EQ(uniformInts(f, "uPalette", 1), std::vector<int>{7});
    EXPECT_EQ(uniformInts(f, "uSparkColor", 1), std::vector<int>{2}) << "2.49 rounds down";
    EXPECT_EQ(uniformInts(f, "uAlphaMode", 1), std::vector<int>{1});
    // The vertical position is flipped on its way to the rays: Rays Y of 0.2 arrives as 1 - 0.2 =
    // 0.8. Halo Y above arrives as it was set.
    EXPECT_EQ(uniformFloats(effect->raysProgram, "uCenter", 2), (std::vector<float>{0.3f, 0.8f}));
    EXPECT_EQ(uniformFloats(effect->raysProgram, "uLen", 1), std::vector<float>{0.85f});
}

TEST_F(GlintaryFrame, TimeUniformWrapsEveryThousandSeconds) {
    openInstance(32, 18);
    set("Bloom", 0.0f);
    ASSERT_EQ(frame(), FF_SUCCESS);
    // The clock stands still from the start, so this first step is a fixed one and not a measured
    // difference. The number is 1/60 rounded to a float.
    EXPECT_EQ(uniformFloats(effect->finalProgram, "uTime", 1)[0], 0.016666668f) << "first frame: 1/60 s";
    struct Case {
        double time;
        float uniform;
    };
    // Whole thousands are taken off: 2500.25 - 2 * 1000 = 500.25, and exactly 1000 gives 0. These
    // values are exact as floats, so equality works.
    for (Case c : {Case{999.5, 999.5f}, Case{1000.0, 0.0f}, Case{2500.25, 500.25f}}) {
        // Writing the time directly avoids drawing thousands of frames. The next frame adds 0 to
        // it and uploads just this value.
        effect->time = c.time;  // the clock stands still between these frames
        ASSERT_EQ(frame(), FF_SUCCESS);
        EXPECT_EQ(uniformFloats(effect->finalProgram, "uTime", 1)[0], c.uniform) << c.time;
    }
}

TEST_F(GlintaryFrame, GlowLayersAreAtMost480PixelsWide) {
    struct Case {
        int w, h, gw, gh;
    };
    // A glow layer is a quarter of the output, at most 480 wide and at least 8 on each side. 3840
    // / 4 = 960 is cut to 480, and the height follows the output's shape to 270. 1919 / 4 = 479.75
    // is cut down to 479. For 35 x 20, 8.75 becomes 8 and 5 is raised to 8. The limit is on the
    // width only: 100 x 1000 keeps its height of 250.
    const Case cases[] = {{1920, 1080, 480, 270}, {1280, 720, 320, 180}, {3840, 2160, 480, 270}, {1919, 1080, 479, 270},
                          {35, 20, 8, 8},         {36, 20, 9, 8},        {100, 1000, 25, 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        openInstance(c.w, c.h);
        set("Rim Light", 0.0f);
        set("Light Rays", 1.0f);
        set("Dot Size", 0.04f);
        ASSERT_EQ(frame(), FF_SUCCESS);
        // The rays target exists only when Light Rays is on, which is why it is set to 1 above.
        for (const fx::RenderTarget* target : {&effect->bloomScratch, &effect->bloomTarget, &effect->raysTarget}) {
            EXPECT_EQ(target->texture.width, c.gw);
            EXPECT_EQ(target->texture.height, c.gh);
            // Half floats can hold glow brighter than 1, which an 8-bit format would cut off.
            EXPECT_EQ(target->texture.internalFormat, static_cast<GLenum>(GL_RGBA16F));
        }
        effect->DeInitGL();
    }
}

TEST_F(GlintaryFrame, GlowPassesFollowBloomAndLightRays) {
    // The draw counts below mean nothing unless GL calls are really being counted.
    ASSERT_TRUE(host::glcount::active());
    struct Case {
        const char* name;
        float bloom, rays;
        uint64_t draws;
        bool bloomTarget, raysTarget;
    };
    // The cell pass and the final composite make 2 draws, the blur chain adds 4 and the rays add
    // 1. Rays alone therefore cost 2 + 4 + 1 = 7, the same as both together.
    const Case cases[] = {
        {"both off: cell pass and final composite only", 0.0f, 0.0f, 2, false, false},
        {"bloom only: four blur passes, no rays", 0.35f, 0.0f, 6, true, false},
        {"rays only: the blur chain still feeds the rays", 0.0f, 1.0f, 7, true, true},
        {"both", 1.0f, 1.0f, 7, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openInstance(96, 54);
        set("Bloom", c.bloom);
        set("Light Rays", c.rays);
        // Reset after openInstance, so that calls made while the effect was being set up are not
        // counted.
        host::glcount::reset();
        ASSERT_EQ(frame(), FF_SUCCESS);
        EXPECT_EQ(host::glcount::count("glDrawArrays"), c.draws);
        // A framebuffer name of 0 means the target was not created. Each round has a new effect,
        // so nothing can be left over from the case before.
        EXPECT_EQ(effect->bloomTarget.fbo != 0, c.bloomTarget);
        EXPECT_EQ(effect->bloomScratch.fbo != 0, c.bloomTarget);
        EXPECT_EQ(effect->raysTarget.fbo != 0, c.raysTarget);
        if (c.bloomTarget) {
            // All blur passes share one program, and a uniform keeps its last value. What can be
            // read after the frame is thus the threshold as pass 2 left it and the direction of
            // the last pass.
            EXPECT_EQ(uniformFloats(effect->blurProgram, "uThresh", 1)[0], -1.0f) << "pass 2 switches it off";
            EXPECT_EQ(uniformFloats(effect->blurProgram, "uDir", 2), (std::vector<float>{0.0f, 2.0f / 14.0f}))
                << "pass 4 steps two texels vertically on a 24 x 14 glow layer (13.5 rounds up)";
        }
        effect->DeInitGL();
    }
}

TEST_F(GlintaryFrame, FrameWithoutInputLeavesTheHostFramebufferAlone) {
    openInstance(40, 24);
    glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer);
    // A colour that a frame is unlikely to leave by chance. In 8 bits, 0.2 becomes 51 and 0.8
    // becomes 204, the values checked at the end.
    glClearColor(0.2f, 0.4f, 0.6f, 0.8f);
    glClear(GL_COLOR_BUFFER_BIT);
    host::glcount::reset();
    ASSERT_EQ(frame(/*withInput=*/false), FF_SUCCESS);
    EXPECT_EQ(host::glcount::count("glDrawArrays"), 0u);
    // Not even the cell map is created, so a frame without input costs no memory on the GPU.
    EXPECT_EQ(effect->cellMap.fbo, 0u);
    EXPECT_EQ(effect->bloomTarget.fbo, 0u);
    std::vector<uint8_t> pixels(40 * 24 * 4);
    // Bound again, because the read takes whatever framebuffer is current after the frame.
    glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer);
    glReadPixels(0, 0, 40, 24, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        ASSERT_EQ(pixels[i], 51);
        ASSERT_EQ(pixels[i + 3], 204);
    }
}

TEST_F(GlintaryFrame, ReleaseLeavesNoGlObjectAndRebuildStartsClean) {
    openInstance(64, 36);
    set("Light Rays", 1.0f);
    ASSERT_EQ(frame(), FF_SUCCESS);
    // The ids are saved now because DeInitGL clears them, and the checks below have to ask GL
    // about the old objects.
    GLuint program = effect->finalProgram.id;
    GLuint cellTexture = effect->cellMap.texture.id;
    ASSERT_EQ(effect->DeInitGL(), FF_SUCCESS);
    // A deleted program that is still in use remains a program for GL, so this also shows that the
    // effect did not leave it current.
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_FALSE(glIsTexture(cellTexture));
    // Both ids are unsigned, so one sum of 0 covers the framebuffer and its texture.
    for (const fx::RenderTarget* t :
         {&effect->cellMap, &effect->bloomScratch, &effect->bloomTarget, &effect->raysTarget})
        EXPECT_EQ(t->fbo + t->texture.id, 0u);
    host::glcount::reset();
    ASSERT_EQ(effect->DeInitGL(), FF_SUCCESS);
    EXPECT_EQ(host::glcount::total(), 0u) << "a second release makes no GL call";

    FFGLViewport viewport{0, 0, 64, 36};
    // The same effect object must come back to life after a release, with its parameters still
    // set.
    ASSERT_EQ(effect->InitGL(&viewport), FF_SUCCESS);
    EXPECT_NE(effect->finalProgram.id, 0u);
    // Locations belong to one linked program, so entries kept from the old one could point to the
    // wrong uniforms.
    EXPECT_FALSE(effect->finalProgram.uniforms.empty()) << "the rebuild looked its uniforms up afresh";
    host::glcount::reset();
    ASSERT_EQ(frame(), FF_SUCCESS);
    // The frame has to manage with the locations stored by InitGL.
    EXPECT_EQ(host::glcount::count("glGetUniformLocation"), 0u);
}

// Every uniform the parameter table names is looked up when its program links and is really used
// by that program on this driver (a compiler drops unused uniforms), so no frame asks GL for one.
TEST_F(GlintaryFrame, TableUniformsAreResolvedAtLinkAndUsed) {
    openInstance(64, 36);
    for (const glintary::Control& c : glintary::kControls) {
        // Controls without a uniform of their own reach the shaders in another way or not at all,
        // so there is nothing to look up here.
        if (c.uniform == nullptr) continue;
        // Parts of the rays' uniforms live in the rays program; the other named uniforms belong to
        // the final composite.
        const fx::ShaderProgram& program =
            c.feed == glintary::Feed::RaysUniformPart ? effect->raysProgram : effect->finalProgram;
        // Searches the stored map itself, since find adds nothing: an entry that was not stored at
        // link time shows up as missing.
        const auto cached = program.uniforms.find(c.uniform);
        ASSERT_NE(cached, program.uniforms.end()) << c.name << ": " << c.uniform;
        EXPECT_GE(cached->second, 0) << c.name << ": " << c.uniform << " in " << program.name;
    }
    set("Light Rays", 1.0f);  // every pass runs
    set("Halo Ring", 1.0f);
    // Reset after the settings, so that only the frame's own calls count.
    host::glcount::reset();
    ASSERT_EQ(frame(), FF_SUCCESS);
    EXPECT_EQ(host::glcount::count("glGetUniformLocation"), 0u);
}

}  // namespace
