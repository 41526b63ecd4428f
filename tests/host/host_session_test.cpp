// HostSession on the fake plugin: framebuffers per instance, frames, resize, contract checks.
#include "tests/support/gl_context_test.h"

#include "host/gl_api.h"
#include "host/platform.h"

#include "host/host_session.h"
#include "host/log_sink.h"

#include <gtest/gtest.h>

namespace {

// These tests drive HostSession with the fake plugin in the order a host follows: open,
// initialise, instantiate, set parameters, process a frame, read the pixels back. The fixture's
// session owns the loaded module and one output framebuffer per instance, and it gathers broken GL
// state rules in a violations list that tests compare or expect to be empty. Faults are provoked
// through functions the fake module exports beside its plugin entry, and those switches have to be
// turned off again after use.
class HostSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        session = host::HostSession::open(HOST_TEST_FAKE_PLUGIN, &error);
        ASSERT_TRUE(session) << error;
        ASSERT_EQ(session->plugin().initialise(), FF_SUCCESS);
        misbehave = reinterpret_cast<void (*)(int)>(session->plugin().symbol("fake_plugin_misbehave"));
        ASSERT_TRUE(misbehave);
    }
    void TearDown() override {
        // Both checks matter: gtest runs TearDown even when an ASSERT in SetUp stopped early, and
        // one test resets the session itself.
        if (session && misbehave) misbehave(0);  // the function is gone once the session unloaded the module
    }

    std::unique_ptr<host::HostSession> session;
    // Points into the loaded module, so it may be called only while the session is alive.
    void (*misbehave)(int) = nullptr;
};

TEST(HostSessionOpen, ReportsModuleErrors) {
    std::string error;
    EXPECT_FALSE(host::HostSession::open(HOST_TEST_NOT_A_PLUGIN, &error));
    EXPECT_NE(error.find("is not an FFGL module"), std::string::npos) << error;
}

TEST_F(HostSessionTest, FrameRendersIntoTheInstanceFramebuffer) {
    // The sink is shared by the whole program, so older lines must go before the exact comparison
    // below.
    host::LogSink::clear();
    void* instance = session->instantiate(6, 4);
    ASSERT_TRUE(instance) << session->lastError();
    EXPECT_EQ(host::LogSink::lines(), std::vector<std::string>{"Fake: instantiate 6x4"});
    EXPECT_EQ(session->output(instance).width(), 6);
    EXPECT_EQ(session->output(instance).height(), 4);

    ASSERT_EQ(session->plugin().setParameterFloat(instance, 0, 1.0f), FF_SUCCESS);
    ASSERT_EQ(session->plugin().setParameterFloat(instance, 1, 2.0f), FF_SUCCESS);  // blue
    EXPECT_EQ(session->processFrame(instance, nullptr), FF_SUCCESS);
    const std::vector<uint8_t> px = session->output(instance).readRgba8();
    ASSERT_EQ(px.size(), 6u * 4u * 4u);
    // Brightness 1.0 on blue gives red 0, blue 255 and alpha 255 in each of the 24 pixels.
    for (size_t i = 0; i < px.size(); i += 4) {
        EXPECT_EQ(px[i + 0], 0);
        EXPECT_EQ(px[i + 2], 255);
        EXPECT_EQ(px[i + 3], 255);
    }
    EXPECT_TRUE(session->violations().empty()) << ::testing::PrintToString(session->violations());
    EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
    EXPECT_TRUE(session->violations().empty());
    // Deinstantiating also drops the framebuffer, so the old pointer is an unknown key and the
    // lookup throws.
    EXPECT_THROW(session->output(instance), std::out_of_range);
}

TEST_F(HostSessionTest, TwoInstancesHaveTheirOwnTargets) {
    void* a = session->instantiate(4, 4);
    // The float target keeps 0.25 exactly; in 8 bits it would be 63.75 and need rounding.
    void* b = session->instantiate(8, 2, GL_RGBA32F);
    ASSERT_TRUE(a && b);
    session->plugin().setParameterFloat(a, 0, 0.2f);   // 51 of 255, no rounding tie
    session->plugin().setParameterFloat(a, 1, 0.0f);   // red
    session->plugin().setParameterFloat(b, 0, 0.25f);  // green at 0.25
    EXPECT_EQ(session->processFrame(a, nullptr), FF_SUCCESS);
    EXPECT_EQ(session->processFrame(b, nullptr), FF_SUCCESS);
    EXPECT_EQ(session->output(a).readRgba8()[0], 51);
    const std::vector<float> fb = session->output(b).readRgbaF();
    EXPECT_EQ(fb[0], 0.0f);
    EXPECT_EQ(fb[1], 0.25f);
    EXPECT_TRUE(session->violations().empty());
}

TEST_F(HostSessionTest, ProcessFrameHandsTheInputRecord) {
    void* instance = session->instantiate(4, 4);
    ASSERT_TRUE(instance);
    host::InputTexture input;
    ASSERT_TRUE(input.create(session->gl(), 2, 2, 4, 4, GL_RGBA8, nullptr));
    const FFGLTexture record = input.record();
    EXPECT_EQ(session->processFrame(instance, &record), FF_SUCCESS);
    // Passing no record at all is refused, unlike processFrame with a null input, which succeeds
    // in the other tests.
    EXPECT_EQ(session->processFrameRecord(instance, nullptr), FF_FAIL);
    EXPECT_EQ(session->processFrameRecord(nullptr, nullptr), FF_FAIL);
    // Released while the session, whose GL functions created it, still exists.
    input.release();
    EXPECT_TRUE(session->violations().empty());
}

TEST_F(HostSessionTest, ResizeRecreatesTheTarget) {
    void* instance = session->instantiate(4, 4);
    ASSERT_TRUE(instance);
    EXPECT_EQ(session->resize(instance, 10, 3), FF_SUCCESS);
    EXPECT_EQ(session->output(instance).width(), 10);
    EXPECT_EQ(session->output(instance).height(), 3);
    // A frame after the resize shows that the new target is usable: 10 x 3 pixels of 4 bytes are
    // 120 bytes.
    EXPECT_EQ(session->processFrame(instance, nullptr), FF_SUCCESS);
    EXPECT_EQ(session->output(instance).readRgba8().size(), 10u * 3u * 4u);
    EXPECT_TRUE(session->violations().empty());
}

TEST_F(HostSessionTest, ContractViolationsArePrefixedWithTheCall) {
    void* instance = session->instantiate(4, 4);
    ASSERT_TRUE(instance);
    misbehave(1 | 2 | 8);  // blend on, cull on, viewport 1x1
    // The plugin's own answer stays FF_SUCCESS; the broken state shows up only in the violations.
    EXPECT_EQ(session->processFrame(instance, nullptr), FF_SUCCESS);
    const std::vector<std::string> expected = {
        "process frame (17): GL_BLEND is enabled",
        "process frame (17): GL_CULL_FACE is enabled",
        "process frame (17): viewport is (0, 0, 1, 1), expected (0, 0, 4, 4)",
    };
    EXPECT_EQ(session->violations(), expected);
    session->clearViolations();
    EXPECT_TRUE(session->violations().empty());
}

TEST_F(HostSessionTest, LeftTextureIsReported) {
    void* instance = session->instantiate(4, 4);
    ASSERT_TRUE(instance);
    // Bit 4 leaves a texture bound; it is the one left out of the mask in the test above.
    misbehave(4);
    session->processFrame(instance, nullptr);
    ASSERT_EQ(session->violations().size(), 1u);
    EXPECT_NE(session->violations()[0].find("bound to GL_TEXTURE_2D on unit 0"), std::string::npos);
}

TEST_F(HostSessionTest, FailedInstantiateGivesNullAndReason) {
    auto failNext = reinterpret_cast<void (*)(int)>(session->plugin().symbol("fake_plugin_fail_instantiate"));
    failNext(1);
    EXPECT_EQ(session->instantiate(4, 4), nullptr);
    // With the switch off again, the null for size 0x4 below comes from the zero width, not from
    // the forced failure.
    failNext(0);
    EXPECT_NE(session->lastError().find("FF_FAIL"), std::string::npos);
    EXPECT_EQ(session->instantiate(0, 4), nullptr);
    EXPECT_FALSE(session->lastError().empty());
}

TEST_F(HostSessionTest, DestructorDeinstantiatesLiveInstances) {
    ASSERT_TRUE(session->instantiate(4, 4));
    ASSERT_TRUE(session->instantiate(2, 2));
    // TearDown then finds a null session and leaves misbehave alone, since its code went with the
    // module.
    session.reset();  // must not crash or leak instances (LeakSanitizer would tell)
}

}  // namespace
