// The GL call counter on a module with a static GLEW, loaded like a plugin.
#include "tests/support/gl_context_test.h"

#include "host/gl_api.h"
#include "host/platform.h"

#include "host/gl_call_counter.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Opens the fixture module and runs its glewInit before each test body. That set-up may itself be
// counted, so tests that need exact numbers reset the counters first.
class GlCallCounterTest : public test_support::GlContextTest {
protected:
    void SetUp() override {
        // Comes first because glewInit needs a current context.
        GlContextTest::SetUp();
        std::string error;
        module = host::SharedLibrary::open(HOST_TEST_GLCOUNT_FIXTURE, &error);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can call
        // `draw` without a null check.
        ASSERT_TRUE(module) << error;
        init = reinterpret_cast<int (*)()>(module->symbol("glcount_fixture_init"));
        draw = reinterpret_cast<int (*)()>(module->symbol("glcount_fixture_draw"));
        ASSERT_TRUE(init && draw);
        const int glewResult = init();
        ASSERT_TRUE(glewResult == 0 || glewResult == 4)
            << "glewInit answered " << glewResult;  // 4: no GLX display under EGL
    }

    // `init` and `draw` point into this library and may be called only while it stays loaded.
    std::unique_ptr<host::SharedLibrary> module;
    int (*init)() = nullptr;
    int (*draw)() = nullptr;
};

// The calls glcount_fixture_draw makes (see fixtures/glcount_fixture.cpp).
const std::map<std::string, uint64_t> kFixtureCalls = {
    // imported from libGL
    {"glGetIntegerv", 1},
    {"glGenTextures", 1},
    {"glBindTexture", 2},
    {"glTexParameteri", 2},
    {"glTexImage2D", 1},
    {"glClearColor", 1},
    {"glClear", 1},
    {"glDeleteTextures", 1},
    {"glGetError", 1},
    // loaded by glewInit through glXGetProcAddressARB
    {"glActiveTexture", 1},
    {"glGenFramebuffers", 1},
    {"glBindFramebuffer", 2},
    {"glFramebufferTexture2D", 1},
    {"glCheckFramebufferStatus", 1},
    {"glDeleteFramebuffers", 1},
};

TEST_F(GlCallCounterTest, IsActiveInThisExecutable) { EXPECT_TRUE(host::glcount::active()); }

TEST_F(GlCallCounterTest, GlewGotATrampolineForEveryEntryPoint) {
    EXPECT_EQ(host::glcount::uncountedEntryPoints(), 0u);
}

TEST_F(GlCallCounterTest, CountsDirectAndGlewLoadedCallsExactly) {
    host::glcount::reset();
    EXPECT_EQ(host::glcount::total(), 0u);
    ASSERT_EQ(draw(), 0);

    std::map<std::string, uint64_t> counted;
    // Copying into a map makes the comparison independent of the order of calls(). Equality then
    // fails on a wrong number, a missing name and an unexpected extra name alike.
    for (const auto& [name, n] : host::glcount::calls()) counted[name] = n;
    EXPECT_EQ(counted, kFixtureCalls);
    // The table adds up to 11 imported calls and 7 loaded through GLEW, so one draw must give 18
    // and the second draw below must bring the total to 36.
    uint64_t sum = 0;
    for (const auto& entry : kFixtureCalls) sum += entry.second;
    EXPECT_EQ(host::glcount::total(), sum);
    EXPECT_EQ(host::glcount::count("glBindFramebuffer"), 2u);
    EXPECT_EQ(host::glcount::count("glBindTexture"), 2u);
    // A function the fixture does not call answers 0.
    EXPECT_EQ(host::glcount::count("glDrawArrays"), 0u);

    // There is no reset in between, so this shows that counts accumulate: glTexParameteri goes
    // from 2 to 4.
    ASSERT_EQ(draw(), 0);
    EXPECT_EQ(host::glcount::total(), 2 * sum);
    EXPECT_EQ(host::glcount::count("glTexParameteri"), 4u);
}

TEST_F(GlCallCounterTest, ResetClearsEveryCounter) {
    // Drawing first gives the reset something to clear; otherwise the zeros below would prove
    // nothing.
    ASSERT_EQ(draw(), 0);
    EXPECT_GT(host::glcount::total(), 0u);
    host::glcount::reset();
    EXPECT_EQ(host::glcount::total(), 0u);
    EXPECT_TRUE(host::glcount::calls().empty());
}

// The host's own calls through `gl` must stay out of the totals, or they would be mixed into the
// numbers of the module being measured.
TEST_F(GlCallCounterTest, HostGlApiIsNotCounted) {
    host::glcount::reset();
    GLint value = 0;
    gl.GetIntegerv(GL_VIEWPORT, &value);
    gl.GetError();
    GLuint texture = 0;
    gl.GenTextures(1, &texture);
    gl.DeleteTextures(1, &texture);
    EXPECT_EQ(host::glcount::total(), 0u);
}

}  // namespace
