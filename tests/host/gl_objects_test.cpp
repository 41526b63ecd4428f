/*
 * Tests the host's framebuffer and input texture wrappers by putting known pixels into them and
 * reading them back. Between steps, checkContextContract confirms that the wrappers left the
 * context as the test expects it, either in the default state or with an outer framebuffer still
 * bound. Rejected arguments must give an error text and no usable object.
 */
#include "tests/support/gl_context_test.h"

#include "host/gl_api.h"
#include "host/platform.h"

#include "host/gl_objects.h"
#include "host/gl_state_validator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using GlTest = test_support::GlContextTest;

// The host's default state around the helpers: framebuffer 0, viewport 0 0 0 0 (no surface).
host::ExpectedHostState defaultState() { return host::ExpectedHostState{}; }

TEST_F(GlTest, HostFramebufferStartsTransparentAndReadsBottomRowFirst) {
    host::HostFramebuffer fb;
    std::string error;
    ASSERT_TRUE(fb.create(gl, 5, 3, GL_RGBA8, &error)) << error;
    EXPECT_NE(fb.fbo(), 0u);
    EXPECT_NE(fb.texture(), 0u);
    EXPECT_EQ(fb.width(), 5);
    EXPECT_EQ(fb.height(), 3);
    // 5 x 3 pixels of four channels make 60 zero bytes, which is transparent black.
    EXPECT_EQ(fb.readRgba8(), std::vector<uint8_t>(5 * 3 * 4, 0));
    EXPECT_TRUE(host::checkContextContract(gl, defaultState()).empty());

    // Paint the bottom row only (scissor), then read: row 0 of the result is the bottom row.
    gl.BindFramebuffer(GL_FRAMEBUFFER, fb.fbo());
    gl.Enable(GL_SCISSOR_TEST);
    // glClear respects the scissor box, so only y = 0 turns red and the other two rows keep their
    // zeros.
    gl.Scissor(0, 0, 5, 1);
    gl.ClearColor(1, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.Disable(GL_SCISSOR_TEST);
    // With framebuffer 0 bound, the read can only succeed if readRgba8 binds the right framebuffer
    // itself.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    const std::vector<uint8_t> px = fb.readRgba8();
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(px[4 * x + 0], 255) << x;
        // Row 2 is the top one and starts at byte 4 * 2 * 5 = 40. If the rows came back top first,
        // the red would be found here instead.
        EXPECT_EQ(px[4 * (2 * 5 + x) + 0], 0) << x;  // top row untouched
    }
    const std::vector<float> pf = fb.readRgbaF();
    // Elements 0 and 3 are red and alpha of the bottom left pixel. Full 8-bit channels read back
    // as 1.0.
    EXPECT_FLOAT_EQ(pf[0], 1.0f);
    EXPECT_FLOAT_EQ(pf[3], 1.0f);
    fb.release();
    fb.release();  // harmless twice
    EXPECT_EQ(fb.fbo(), 0u);
    EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlTest, HostFramebufferRestoresTheBoundFramebuffer) {
    host::HostFramebuffer outer, inner;
    ASSERT_TRUE(outer.create(gl, 4, 4));
    gl.BindFramebuffer(GL_FRAMEBUFFER, outer.fbo());
    // Both create and readRgbaF work on `inner` while `outer` is bound, so each has to put `outer`
    // back. The contract check below would report framebuffer 0 or `inner` as a wrong binding.
    ASSERT_TRUE(inner.create(gl, 2, 2, GL_RGBA32F));
    inner.readRgbaF();
    host::ExpectedHostState expected;
    expected.framebuffer = outer.fbo();
    EXPECT_TRUE(host::checkContextContract(gl, expected).empty());
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    inner.release();
    outer.release();
}

TEST_F(GlTest, HostFramebufferRejectsBadArguments) {
    host::HostFramebuffer fb;
    std::string error;
    EXPECT_FALSE(fb.create(gl, 0, 4, GL_RGBA8, &error));
    EXPECT_FALSE(error.empty());
    // The size is valid this time, so it is the three-channel format that must be refused.
    EXPECT_FALSE(fb.create(gl, 4, 4, GL_RGB8, &error));
    EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}

// Reads a whole texture back through GetTexImage.
template <class T>
std::vector<T> readTexture(const host::GlApi& gl, GLuint texture, int w, int h, GLenum type) {
    // Room for four channels of T per texel. `type` must match T (GL_UNSIGNED_BYTE for uint8_t,
    // GL_FLOAT for float) and w and h the allocated size, because GetTexImage writes by those and
    // does not know the vector's length.
    std::vector<T> out(size_t(w) * size_t(h) * 4);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    // Alignment 1 packs the rows without padding. The GL default of 4 is put back afterwards,
    // since a contract check may follow in the same test.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, type, out.data());
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    return out;
}

TEST_F(GlTest, InputTextureRgba8UsedAreaInLargerAllocation) {
    const int uw = 3, uh = 2, aw = 5, ah = 4;
    std::vector<uint8_t> pixels(uw * uh * 4);
    // The 24 bytes run from 10 to 33, so no uploaded byte is 0 and none can be mistaken for the
    // empty area around the picture.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(10 + i);
    host::InputTexture tex;
    std::string error;
    ASSERT_TRUE(tex.create(gl, uw, uh, aw, ah, GL_RGBA8, pixels.data(), GL_LINEAR, GL_CLAMP_TO_EDGE, &error)) << error;
    EXPECT_TRUE(host::checkContextContract(gl, defaultState()).empty());

    const FFGLTexture record = tex.record();
    EXPECT_EQ(record.Width, 3u);
    EXPECT_EQ(record.Height, 2u);
    EXPECT_EQ(record.HardwareWidth, 5u);
    EXPECT_EQ(record.HardwareHeight, 4u);
    EXPECT_EQ(record.Handle, tex.handle());

    const std::vector<uint8_t> back = readTexture<uint8_t>(gl, tex.handle(), aw, ah, GL_UNSIGNED_BYTE);
    for (int y = 0; y < ah; ++y)
        for (int x = 0; x < aw; ++x)
            for (int c = 0; c < 4; ++c) {
                // The two arrays have different row lengths. Texel (1, 1), channel 0, is back[4 *
                // (5 + 1)] = back[24] but pixels[4 * (3 + 1)] = pixels[16], which holds 26. Texel
                // (3, 0) is outside the used area and must be 0.
                const uint8_t got = back[size_t(4 * (y * aw + x) + c)];
                const uint8_t want = x < uw && y < uh ? pixels[size_t(4 * (y * uw + x) + c)] : 0;
                EXPECT_EQ(got, want) << x << "," << y << " channel " << c;
            }

    GLint filter = 0;
    gl.BindTexture(GL_TEXTURE_2D, tex.handle());
    // `filter` receives the internal format, which shows that the requested GL_RGBA8 was used for
    // the storage.
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &filter);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(filter, GL_RGBA8);
    tex.release();
    EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlTest, InputTextureRgba32fKeepsExactFloats) {
    const int uw = 2, uh = 3, aw = 4, ah = 4;
    std::vector<float> pixels(uw * uh * 4);
    // Values such as 0.0007 and 0.0137 fall between the steps of an 8-bit channel, so a detour
    // through bytes would change them. 32-bit float storage keeps them, which is why the
    // comparison below is exact.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0.013f * float(i) + 0.0007f;
    host::InputTexture tex;
    ASSERT_TRUE(tex.create(gl, uw, uh, aw, ah, GL_RGBA32F, pixels.data(), GL_NEAREST));
    const std::vector<float> back = readTexture<float>(gl, tex.handle(), aw, ah, GL_FLOAT);
    for (int y = 0; y < ah; ++y)
        for (int x = 0; x < aw; ++x)
            for (int c = 0; c < 4; ++c) {
                const float want = x < uw && y < uh ? pixels[size_t(4 * (y * uw + x) + c)] : 0.0f;
                EXPECT_EQ(back[size_t(4 * (y * aw + x) + c)], want) << x << "," << y;
            }
    EXPECT_TRUE(host::checkContextContract(gl, defaultState()).empty());
    tex.release();
}

TEST_F(GlTest, InputTextureRejectsUsedLargerThanAllocated) {
    host::InputTexture tex;
    std::string error;
    // Only the width is too large, 5 against 4, while the height fits: one bad dimension is enough
    // for a refusal.
    EXPECT_FALSE(tex.create(gl, 5, 2, 4, 4, GL_RGBA8, nullptr, GL_LINEAR, GL_CLAMP_TO_EDGE, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(tex.handle(), 0u);
}

}  // namespace
