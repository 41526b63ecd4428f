// fx::Texture and fx::RenderTarget on a real context: sizing, formats, reallocation,
// clearing, incomplete framebuffers, release and bind.
#include "gl/RenderTarget.h"

#include "tests/gl/GlCallRecorder.h"
#include "tests/gl/GlTest.h"
#include "tests/gl/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using gltest::GlCallRecorder;
using gltest::loggedLines;

// Drives fx::RenderTarget and fx::Texture on a live context and judges each call by three things:
// the object's public fields, state read back from GL, and the calls a GlCallRecorder collects
// while it is in scope. The fixture owns one target; the test bodies size it with ensure, and
// readBack and the query helpers then inspect it. Recorders are created after the setup calls, so
// their counts cover only the step under test. The query helpers leave texture 0 bound and
// readBack leaves the target's framebuffer bound, so binding checks have to come before them.
GLint textureLevelParameter(GLuint texture, GLenum parameter) {
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, parameter, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

// Works on whichever texture unit is active and drops that unit's 2D binding. The starting -1
// matches none of the filter or wrap enums compared here, so a query that GL rejects fails the
// test.
GLint textureParameter(GLuint texture, GLenum parameter) {
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

// Only for state that GL returns as one integer. GL_VIEWPORT writes four and would run past value,
// which is why the bind tests pass an array of their own.
GLint integer(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

class RenderTargetTest : public gltest::GlTest {
protected:
    // The target is released before the base class tears down, while haveContext() still vouches
    // for the context these GL calls need. Without a context there is nothing to release and no GL
    // call may be made.
    void TearDown() override {
        if (haveContext()) {
            target.release();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        GlTest::TearDown();
    }

    // Reads the target's texture back as RGBA floats, bottom row first.
    std::vector<float> readBack() {
        // Four floats per pixel: a 9x3 target gives 9 * 3 * 4 = 108. The casts come before the
        // multiplication so that the product is computed in size_t rather than int.
        std::vector<float> pixels(static_cast<size_t>(target.texture.width) *
                                  static_cast<size_t>(target.texture.height) * 4u);
        // GL_FRAMEBUFFER sets the read binding that glReadPixels uses and the draw binding too;
        // both stay on the target afterwards. A row of RGBA floats is a multiple of 16 bytes, so
        // no pack alignment setting can add padding that the vector has no room for.
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glReadPixels(0, 0, target.texture.width, target.texture.height, GL_RGBA, GL_FLOAT, pixels.data());
        return pixels;
    }

    // GoogleTest builds a new fixture object for each test, so every test body starts with an
    // empty target.
    fx::RenderTarget target;
};

TEST_F(RenderTargetTest, NewTargetIsEmpty) {
    fx::RenderTarget fresh;
    EXPECT_EQ(fresh.fbo, 0u);
    EXPECT_EQ(fresh.texture.id, 0u);
    EXPECT_EQ(fresh.texture.width, 0);
    EXPECT_EQ(fresh.texture.height, 0);
    // The format has a real default even without storage, so emptiness has to be read from the ids
    // and sizes, not from this field.
    EXPECT_EQ(fresh.texture.internalFormat, static_cast<GLenum>(GL_RGBA8));
}

// A requested size and the size ensure must store for it. Each dimension is clamped by itself:
// 64x0 becomes 64x1, not 1x1.
struct ClampCase {
    GLint width, height;
    GLint expectedWidth, expectedHeight;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the same namespace
// as the type. Without it a failure message would show the raw bytes of the case.
void PrintTo(const ClampCase& c, std::ostream* out) { *out << c.width << "x" << c.height; }

class EnsureClampTest : public RenderTargetTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(EnsureClampTest, SizesBelowOneBecomeOneAndRepeatsAreFree) {
    const ClampCase& c = GetParam();
    ASSERT_TRUE(target.ensure(c.width, c.height, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE));
    EXPECT_EQ(target.texture.width, c.expectedWidth);
    EXPECT_EQ(target.texture.height, c.expectedHeight);
    // The stored fields could be right while GL holds another size, so the texture itself is asked
    // as well.
    EXPECT_EQ(textureLevelParameter(target.texture.id, GL_TEXTURE_WIDTH), c.expectedWidth);
    EXPECT_EQ(textureLevelParameter(target.texture.id, GL_TEXTURE_HEIGHT), c.expectedHeight);

    GLuint fbo = target.fbo;
    GLuint texture = target.texture.id;
    GlCallRecorder recorder;
    // The raw size is passed again, not the clamped one. For 0x-5 the stored size is 1x1, so
    // ensure must clamp before it compares; comparing 0x-5 with 1x1 would reallocate on every
    // call.
    const bool usable = target.ensure(c.width, c.height, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE);
    // The two ensure methods return different things. The target's result says whether it can be
    // rendered to, the texture's whether storage was specified anew, so the same repeated request
    // gives true from one and false from the other.
    const bool reallocated = target.texture.ensure(c.width, c.height, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE);
    EXPECT_TRUE(usable);
    EXPECT_FALSE(reallocated);
    EXPECT_TRUE(recorder.calls().empty());
    EXPECT_EQ(target.fbo, fbo);
    EXPECT_EQ(target.texture.id, texture);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EnsureClampTest,
                         ::testing::Values(ClampCase{0, -5, 1, 1}, ClampCase{64, 0, 64, 1}, ClampCase{-1, 7, 1, 7},
                                           ClampCase{3, 5, 3, 5}));

// The pixel format table: internal format -> format and type of the empty allocation.
struct FormatCase {
    // Becomes the last part of the test name, as in
    // PixelFormatTable/FormatTest.AllocatesWithTheTablePairAndRendersCompletely/R8. GoogleTest
    // requires such names to be unique and made of letters, digits and underscores.
    const char* label;
    GLenum internalFormat;
    GLenum format;
    GLenum type;
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.label; }

class FormatTest : public RenderTargetTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTest, AllocatesWithTheTablePairAndRendersCompletely) {
    const FormatCase& c = GetParam();
    fx::PixelTransfer transfer = fx::pixelTransferFor(c.internalFormat);
    EXPECT_EQ(transfer.format, c.format);
    EXPECT_EQ(transfer.type, c.type);

    ASSERT_TRUE(target.ensure(8, 4, c.internalFormat, GL_LINEAR, GL_CLAMP_TO_EDGE));
    // A format and type pair that GL refuses for this internal format would leave an error here.
    // The check comes before the queries below, so an error can only stem from the allocation or
    // from something before it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(loggedLines().empty());
    EXPECT_EQ(target.texture.internalFormat, c.internalFormat);
    EXPECT_EQ(textureLevelParameter(target.texture.id, GL_TEXTURE_WIDTH), 8);
    EXPECT_EQ(textureLevelParameter(target.texture.id, GL_TEXTURE_HEIGHT), 4);
    EXPECT_EQ(textureLevelParameter(target.texture.id, GL_TEXTURE_INTERNAL_FORMAT),
              static_cast<GLint>(c.internalFormat));
    // Level 0 only.
    glBindTexture(GL_TEXTURE_2D, target.texture.id);
    GLint level1Width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1Width);
    glBindTexture(GL_TEXTURE_2D, 0);
    // GL reports width 0 for a level that has no image, while -1 would mean that the query wrote
    // nothing. An 8x4 texture with a full chain would report 4 here.
    EXPECT_EQ(level1Width, 0);
}

INSTANTIATE_TEST_SUITE_P(PixelFormatTable, FormatTest,
                         ::testing::Values(FormatCase{"R8", GL_R8, GL_RED, GL_UNSIGNED_BYTE},
                                           FormatCase{"RG8", GL_RG8, GL_RG, GL_UNSIGNED_BYTE},
                                           FormatCase{"R16F", GL_R16F, GL_RED, GL_FLOAT},
                                           FormatCase{"R32F", GL_R32F, GL_RED, GL_FLOAT},
                                           FormatCase{"RG16F", GL_RG16F, GL_RG, GL_FLOAT},
                                           FormatCase{"RG32F", GL_RG32F, GL_RG, GL_FLOAT},
                                           FormatCase{"RGBA16F", GL_RGBA16F, GL_RGBA, GL_FLOAT},
                                           FormatCase{"RGBA32F", GL_RGBA32F, GL_RGBA, GL_FLOAT},
                                           FormatCase{"RGBA8", GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.label; });

// Only the mapping is checked for a format outside the table; no texture is allocated with it.
TEST_F(RenderTargetTest, UnlistedFormatsUseRgbaUnsignedByte) {
    fx::PixelTransfer transfer = fx::pixelTransferFor(GL_RGB10_A2);
    EXPECT_EQ(transfer.format, static_cast<GLenum>(GL_RGBA));
    EXPECT_EQ(transfer.type, static_cast<GLenum>(GL_UNSIGNED_BYTE));
}

TEST_F(RenderTargetTest, FilterAndWrapApplyOnlyOnAllocation) {
    ASSERT_TRUE(target.ensure(4, 4, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE));
    EXPECT_EQ(textureParameter(target.texture.id, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(target.texture.id, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(target.texture.id, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(textureParameter(target.texture.id, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);

    // Same size and format, other filter and wrap: nothing changes.
    EXPECT_TRUE(target.ensure(4, 4, GL_RGBA8, GL_LINEAR, GL_REPEAT));
    // The true returned above means usable, not changed. Filter and wrap take no part in deciding
    // whether to reallocate, so a caller who passes only a new filter keeps the old one.
    EXPECT_EQ(textureParameter(target.texture.id, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(target.texture.id, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);

    // A size change re-specifies and applies them.
    EXPECT_TRUE(target.ensure(5, 4, GL_RGBA8, GL_LINEAR, GL_REPEAT));
    EXPECT_EQ(textureParameter(target.texture.id, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(target.texture.id, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(target.texture.id, GL_TEXTURE_WRAP_T), GL_REPEAT);
}

// GL accepts just GL_NEAREST and GL_LINEAR for magnification. Handing the mipmap enum on unchanged
// would raise GL_INVALID_ENUM, so ensure has to derive a separate magnifier from it.
TEST_F(RenderTargetTest, MipmapMinifierMagnifiesLinearly) {
    ASSERT_TRUE(target.ensure(4, 4, GL_RGBA8, GL_LINEAR_MIPMAP_LINEAR, GL_CLAMP_TO_EDGE));
    EXPECT_EQ(textureParameter(target.texture.id, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(textureParameter(target.texture.id, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
}

TEST_F(RenderTargetTest, TextureEnsureLeavesTextureZeroBound) {
    fx::Texture texture;
    GLuint previous = 0;
    glGenTextures(1, &previous);
    // Another texture is bound first, so that the 0 read below proves ensure changed the binding.
    // With nothing bound beforehand the check would pass whatever ensure did.
    glBindTexture(GL_TEXTURE_2D, previous);
    const bool reallocated = texture.ensure(2, 2, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE);
    ASSERT_TRUE(reallocated);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);
    // The fixture releases only its own target, so both names made in this test are deleted by
    // hand.
    glDeleteTextures(1, &texture.id);
    glDeleteTextures(1, &previous);
}

// Size or format change: same GL names, re-attached, re-checked and cleared, framebuffer bound.
struct ChangeCase {
    // Each case differs from the 4x3 GL_RGBA16F starting target in exactly one property, so a
    // failure names the comparison that ensure got wrong.
    const char* label;
    GLint width, height;
    GLenum internalFormat;
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.label; }

class RespecifyTest : public RenderTargetTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(RespecifyTest, ReallocatesInPlaceAndClears) {
    const ChangeCase& c = GetParam();
    ASSERT_TRUE(target.ensure(4, 3, GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE));
    GLuint fbo = target.fbo;
    GLuint texture = target.texture.id;
    // Paint it, so that the clear after reallocation is visible.
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    // Relies on the first ensure having left the target's framebuffer bound; otherwise the paint
    // would land in another framebuffer and the zero check at the end would prove nothing.
    glClear(GL_COLOR_BUFFER_BIT);
    // Unbinds the target, so that the binding checks below can pass only if the second ensure
    // binds it again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    GlCallRecorder recorder;
    ASSERT_TRUE(target.ensure(c.width, c.height, c.internalFormat, GL_LINEAR, GL_CLAMP_TO_EDGE));
    EXPECT_EQ(recorder.count("glGenFramebuffers"), 0);
    EXPECT_EQ(recorder.count("glFramebufferTexture2D"), 1);
    EXPECT_EQ(recorder.count("glCheckFramebufferStatus"), 1);
    // Both names survive the change, so code that holds the texture id may go on using it after a
    // resize.
    EXPECT_EQ(target.fbo, fbo);
    EXPECT_EQ(target.texture.id, texture);
    EXPECT_EQ(target.texture.width, c.width);
    EXPECT_EQ(target.texture.height, c.height);
    EXPECT_EQ(target.texture.internalFormat, c.internalFormat);
    EXPECT_EQ(textureLevelParameter(texture, GL_TEXTURE_INTERNAL_FORMAT), static_cast<GLint>(c.internalFormat));

    // Left bound, with the clear colour at transparent black.
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo));
    EXPECT_EQ(integer(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo));
    GLfloat clear[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // The paint above set red to 0.25 and alpha to 1, so zeros here must have been set by ensure.
    EXPECT_EQ(clear[0], 0.0f);
    EXPECT_EQ(clear[3], 0.0f);
    // Zero is exact in both the float and the 8-bit format, so no tolerance is needed. ASSERT
    // stops at the first wrong value instead of reporting up to 108 of them.
    for (float value : readBack()) {
        ASSERT_EQ(value, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, RespecifyTest,
                         ::testing::Values(ChangeCase{"Width", 9, 3, GL_RGBA16F},
                                           ChangeCase{"Height", 4, 7, GL_RGBA16F},
                                           ChangeCase{"Format", 4, 3, GL_RGBA8}),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.label; });

TEST_F(RenderTargetTest, IncompleteFramebufferIsLoggedOncePerCallAndTornDown) {
    GLint maxSize = integer(GL_MAX_TEXTURE_SIZE);
    ASSERT_GT(maxSize, 0);
    // One past the driver's own limit, so the request is too large on any machine: a limit of
    // 16384 gives 16385.
    GLint tooWide = maxSize + 1;

    // The second pass shows that a failure is not remembered: ensure tries again and logs again.
    // The log is not cleared between passes, so its size equals the pass number, while the
    // recorder is new each time and its counts stay at 1.
    for (int call = 1; call <= 2; ++call) {
        GlCallRecorder recorder;
        EXPECT_FALSE(target.ensure(tooWide, 2, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE));
        // The size is never handed to glTexImage2D, so the host finds no GL error either.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        ASSERT_EQ(loggedLines().size(), static_cast<size_t>(call));
        ASSERT_EQ(recorder.count("glCheckFramebufferStatus"), 1);
        const std::string& line = loggedLines().back();
        unsigned status = 0;
        int width = 0;
        int height = 0;
        unsigned format = 0;
        // sscanf returns the number of converted fields, so 4 means the text matched as far as the
        // format value. It does not tell whether the closing bracket or anything after it is
        // right.
        ASSERT_EQ(
            std::sscanf(line.c_str(), "Ovrin fbo incomplete 0x%x (%dx%d fmt 0x%x)", &status, &width, &height, &format),
            4)
            << line;
        EXPECT_NE(status, static_cast<unsigned>(GL_FRAMEBUFFER_COMPLETE));
        EXPECT_EQ(width, tooWide);
        EXPECT_EQ(height, 2);
        EXPECT_EQ(format, static_cast<unsigned>(GL_RGBA8));
        char expected[128];
        // The status code depends on the driver, so the expected line is rebuilt from the parsed
        // one. Comparing whole strings then catches what sscanf lets through, such as upper-case
        // hex digits, leading zeros or trailing text.
        std::snprintf(expected, sizeof expected, "Ovrin fbo incomplete 0x%x (%dx%d fmt 0x%x)", status, tooWide, 2,
                      static_cast<unsigned>(GL_RGBA8));
        EXPECT_EQ(line, expected);

        // Torn down: both handles and the size are 0, framebuffer 0 is bound.
        EXPECT_EQ(target.fbo, 0u);
        EXPECT_EQ(target.texture.id, 0u);
        EXPECT_EQ(target.texture.width, 0);
        EXPECT_EQ(target.texture.height, 0);
        EXPECT_EQ(recorder.count("glDeleteFramebuffers"), 1);
        EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), 0);
    }

    // The cause gone, the next ensure allocates afresh.
    EXPECT_TRUE(target.ensure(2, 2, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE));
    EXPECT_NE(target.fbo, 0u);
    // Still the two lines from the loop: a successful ensure adds none.
    EXPECT_EQ(loggedLines().size(), 2u);
}

TEST_F(RenderTargetTest, ReleaseTwiceIsHarmlessAndEnsureStartsAfresh) {
    ASSERT_TRUE(target.ensure(4, 4, GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE));
    GLuint fbo = target.fbo;
    GLuint texture = target.texture.id;
    target.release();
    EXPECT_EQ(glIsFramebuffer(fbo), GL_FALSE);
    EXPECT_EQ(glIsTexture(texture), GL_FALSE);
    EXPECT_EQ(target.fbo, 0u);
    EXPECT_EQ(target.texture.id, 0u);
    EXPECT_EQ(target.texture.width, 0);
    EXPECT_EQ(target.texture.height, 0);
    // Release zeroes the ids and the size but keeps the last format.
    EXPECT_EQ(target.texture.internalFormat, static_cast<GLenum>(GL_RGBA16F));
    {
        // The inner scope ends this recorder before the next one is created, so the two never
        // overlap.
        GlCallRecorder recorder;
        target.release();
        EXPECT_TRUE(recorder.calls().empty());
    }

    GlCallRecorder recorder;
    // The request is the same as before the release. It must still allocate, and the kept format
    // must not make it look already met.
    ASSERT_TRUE(target.ensure(4, 4, GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE));
    EXPECT_EQ(recorder.count("glGenFramebuffers"), 1);
    EXPECT_NE(target.fbo, 0u);
    EXPECT_NE(target.texture.id, 0u);
}

TEST_F(RenderTargetTest, BindSetsFramebufferAndViewport) {
    ASSERT_TRUE(target.ensure(7, 5, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Each of the four values differs from the expected 0, 0, 7, 5, so a bind that skipped any of
    // them would be noticed.
    glViewport(1, 2, 3, 4);
    target.bind();
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(target.fbo));
    EXPECT_EQ(integer(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(target.fbo));
    GLint viewport[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 7);
    EXPECT_EQ(viewport[3], 5);
}

TEST_F(RenderTargetTest, BindAfterReleaseBindsFramebufferZeroWithEmptyViewport) {
    ASSERT_TRUE(target.ensure(7, 5, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE));
    target.release();
    glViewport(1, 2, 3, 4);
    target.bind();
    // Binding a released target is allowed and selects framebuffer 0, because that is the value
    // release leaves in fbo. The viewport follows the zeroed size, so triangles drawn afterwards
    // cover no pixels; glClear is not limited by the viewport.
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(integer(GL_READ_FRAMEBUFFER_BINDING), 0);
    GLint viewport[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 0);
    EXPECT_EQ(viewport[3], 0);
}

}  // namespace
