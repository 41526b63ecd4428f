// GL initialisation, de-initialisation and the state operations of the framework, in-process on a
// real llvmpipe context (the test plugin class is linked straight into this test).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/GlLoader.h"
#include "framework/GlState.h"
#include "host/gl_api.h"
#include "host/gl_call_counter.h"
#include "host/gl_objects.h"
#include "host/gl_state_validator.h"
#include "host/host_leftovers.h"
#include "host/platform.h"
#include "tests/plugins/TestPlugin.h"
#include "tests/support/gl_context_test.h"

namespace {

// Gives each test a context whose state looks like a host's in the middle of its work, and a way
// to compare the state afterwards. The tests call the plugin class directly, without a module or
// session between them.
class FrameworkGl : public test_support::GlContextTest {
protected:
    // The framework's own calls go through its loader.
    std::string loadEntryPoints() override { return fx::loadGlEntryPoints() ? "" : "the framework's loader failed"; }
    void SetUp() override {
        GlContextTest::SetUp();
        // Without a context there are no GL functions to call, so nothing more is set up, and
        // TearDown makes the same check.
        if (!context) return;
        ASSERT_TRUE(hostTarget.create(gl, 48, 32));
        // Like a host: its own framebuffer bound and an offset viewport set before each call.
        gl.BindFramebuffer(GL_FRAMEBUFFER, hostTarget.fbo());
        // The viewport is smaller than the 48 by 32 target and away from its origin, so code that
        // puts back a full-size viewport instead of the host's is noticed. contractViolations()
        // expects these same numbers; change them together.
        gl.Viewport(2, 3, 40, 20);
    }
    void TearDown() override {
        if (context) {
            // The target is unbound and released before the base class tears down, while the
            // context can still take the calls.
            gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
            hostTarget.release();
        }
        GlContextTest::TearDown();
    }
    // Returns one text per deviation from the host's state, so an empty list means that everything
    // was handed back.
    std::vector<std::string> contractViolations() {
        host::ExpectedHostState expected;
        expected.framebuffer = hostTarget.fbo();
        expected.viewport[0] = 2;
        expected.viewport[1] = 3;
        expected.viewport[2] = 40;
        expected.viewport[3] = 20;
        return host::checkContextContract(gl, expected);
    }

    host::HostFramebuffer hostTarget;
};

TEST_F(FrameworkGl, InitAndDeInitHandTheHostItsStateBack) {
    TestPlugin plugin;
    // This viewport differs from the one set in the fixture. The check after InitGL still expects
    // the fixture's, so InitGL must not leave its argument behind as the current viewport.
    FFGLViewport viewport{0, 0, 48, 32};
    ASSERT_EQ(plugin.InitGL(&viewport), FF_SUCCESS);
    EXPECT_TRUE(plugin.glReady);
    EXPECT_FALSE(plugin.glFailed);
    EXPECT_NE(plugin.vertexArray, 0u);
    EXPECT_EQ(plugin.builds, 1);
    EXPECT_EQ(contractViolations(), std::vector<std::string>{});

    ASSERT_EQ(plugin.DeInitGL(), FF_SUCCESS);
    EXPECT_FALSE(plugin.glReady);
    EXPECT_EQ(plugin.vertexArray, 0u);
    EXPECT_EQ(plugin.releases, 1);
    EXPECT_EQ(contractViolations(), std::vector<std::string>{});
}

TEST_F(FrameworkGl, DeInitTwiceReleasesOnceAndInitAgainRebuilds) {
    TestPlugin plugin;
    FFGLViewport viewport{0, 0, 48, 32};
    ASSERT_EQ(plugin.InitGL(&viewport), FF_SUCCESS);
    ASSERT_EQ(plugin.DeInitGL(), FF_SUCCESS);
    // Resetting the counter here limits the count to the second DeInitGL.
    host::glcount::reset();
    ASSERT_EQ(plugin.DeInitGL(), FF_SUCCESS);
    EXPECT_EQ(plugin.releases, 1);
    EXPECT_EQ(host::glcount::total(), 0u) << "nothing to release, no GL call";

    FFGLFrame frame{0, nullptr, hostTarget.fbo()};
    EXPECT_EQ(plugin.ProcessOpenGL(&frame), FF_FAIL) << "no frames after DeInitGL";

    // The same object can be used again: InitGL builds a second time, and the frame that failed
    // just before now succeeds.
    ASSERT_EQ(plugin.InitGL(&viewport), FF_SUCCESS);
    EXPECT_EQ(plugin.builds, 2);
    EXPECT_NE(plugin.vertexArray, 0u);
    EXPECT_EQ(plugin.ProcessOpenGL(&frame), FF_SUCCESS);
    ASSERT_EQ(plugin.DeInitGL(), FF_SUCCESS);
    EXPECT_EQ(plugin.releases, 2);
}

// A failed build does not make InitGL fail; only glFailed records it. DeInitGL must still run the
// release once, since a build may have created some objects before it failed.
TEST_F(FrameworkGl, FailedBuildStillReleasesOnDeInit) {
    TestPlugin plugin;
    TestPlugin::buildFails = true;
    FFGLViewport viewport{0, 0, 48, 32};
    FFResult result = plugin.InitGL(&viewport);
    // The switch is static and shared by every TestPlugin, so it is turned off before the
    // assertion below can leave the test early and pass it on to later tests.
    TestPlugin::buildFails = false;
    ASSERT_EQ(result, FF_SUCCESS);
    EXPECT_TRUE(plugin.glFailed);
    ASSERT_EQ(plugin.DeInitGL(), FF_SUCCESS);
    EXPECT_EQ(plugin.releases, 1);
    EXPECT_TRUE(plugin.glFailed) << "kept until the next InitGL";
}

TEST_F(FrameworkGl, FrameBeforeInitFailsWithoutTouchingGl) {
    TestPlugin plugin;
    FFGLFrame frame{0, nullptr, hostTarget.fbo()};
    host::glcount::reset();
    EXPECT_EQ(plugin.ProcessOpenGL(&frame), FF_FAIL);
    EXPECT_EQ(host::glcount::total(), 0u);
    EXPECT_EQ(plugin.frameCount, 0u);
}

TEST_F(FrameworkGl, VertexArrayOperationsOnlyActWhenNeeded) {
    // The zero counts below would prove nothing if the calls were not being counted.
    ASSERT_TRUE(host::glcount::active());
    uint32_t handle = 0;
    // A handle of 0 stands for no vertex array. Creating acts only on 0 and deleting sets it back
    // to 0, so repeating either one makes no GL call and keeps the handle.
    fx::createVertexArray(handle);
    ASSERT_NE(handle, 0u);
    uint32_t kept = handle;

    host::glcount::reset();
    fx::createVertexArray(handle);
    EXPECT_EQ(handle, kept);
    EXPECT_EQ(host::glcount::total(), 0u);

    fx::deleteVertexArray(handle);
    EXPECT_EQ(handle, 0u);
    host::glcount::reset();
    fx::deleteVertexArray(handle);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(host::glcount::total(), 0u);
}

TEST_F(FrameworkGl, ResetGlStateReturnsEveryTouchedBindingToItsDefault) {
    const host::GlApi& g = gl;
    GLuint textures[8];
    g.GenTextures(8, textures);
    // Each of the eight units gets its own texture, and unit 6 stays active afterwards. The reset
    // therefore has to visit the units one by one and then put the active unit back as well.
    for (int unit = 0; unit < 8; ++unit) {
        g.ActiveTexture(GL_TEXTURE0 + unit);
        g.BindTexture(GL_TEXTURE_2D, textures[unit]);
    }
    g.ActiveTexture(GL_TEXTURE6);
    GLuint vao = 0, buffer = 0;
    g.GenVertexArrays(1, &vao);
    g.BindVertexArray(vao);
    g.GenBuffers(1, &buffer);
    g.BindBuffer(GL_ARRAY_BUFFER, buffer);
    g.BindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    g.BindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
    g.Enable(GL_BLEND);
    g.BlendFunc(GL_DST_COLOR, GL_SRC_ALPHA);
    g.BlendEquation(GL_FUNC_SUBTRACT);
    g.BindFramebuffer(GL_FRAMEBUFFER, 0);
    g.Viewport(0, 0, 1, 1);
    // Proves that the state is disturbed; otherwise the empty list after the reset would say
    // nothing.
    ASSERT_FALSE(contractViolations().empty());

    // The framebuffer and viewport have no fixed default here: the reset puts back the ones it is
    // given, while the other bindings go to GL's initial values.
    fx::resetGlState(hostTarget.fbo(), FFGLViewport{2, 3, 40, 20});
    EXPECT_EQ(contractViolations(), std::vector<std::string>{});

    // The objects are deleted only after the check, because GL unbinds a deleted object by itself
    // and would hide a binding the reset missed.
    g.DeleteBuffers(1, &buffer);
    g.DeleteVertexArrays(1, &vao);
    g.DeleteTextures(8, textures);
}

// What a host leaves set (host_leftovers.h), then the frame's preparation and the reset after it:
// everything at its default but the pixel-store values, which the framework neither uses nor touches.
TEST_F(FrameworkGl, PrepareDrawStateAndResetPutEveryLeftoverTheFrameReliesOnToItsDefault) {
    host::HostLeftovers leftovers(host::allLeftovers());
    leftovers.apply(gl, hostTarget.fbo(), 40, 20);
    // A leftover that GL rejected would not be set, and the test would then check less than it
    // seems to.
    ASSERT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));

    fx::prepareDrawState();
    fx::resetGlState(hostTarget.fbo(), FFGLViewport{2, 3, 40, 20});
    const std::vector<std::string> violations = contractViolations();
    // Some violations must remain, or the loop below would pass without checking a line. The
    // search text "PACK_" is also part of "UNPACK_", so it covers both groups of pixel-store
    // values.
    EXPECT_FALSE(violations.empty());
    for (const std::string& line : violations)  // GL_UNPACK_ALIGNMENT is 1, expected 4; ...
        EXPECT_NE(line.find("PACK_"), std::string::npos) << line;

    // Once the leftovers are taken back, the full contract must hold again, including the
    // pixel-store values.
    leftovers.takeBack(gl);
    leftovers.release(gl);
    EXPECT_EQ(contractViolations(), std::vector<std::string>{});
}

}  // namespace
