// The instance lifecycle on the real llvmpipe context, driven through plugMain as a host drives
// it. The session checks the context contract after every GL-touching call (TearDown fails the
// test on any violation).
#include <string>
#include <vector>

#include "host/gl_objects.h"
#include "tests/ffgl/test_module_fixture.h"

namespace {

using Lifecycle = TestModule;

// RGBA8 pixel at column x, GL row y of a read-back (bottom row first).
std::vector<int> pixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    // Four bytes per pixel, rows packed without padding: x 20, y 12 at width 40 starts at byte (12
    // * 40 + 20) * 4 = 2000. The width must be that of the image read back, and x and y must lie
    // inside it.
    const uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Compares whole lines, so the expected text must match to the last character. It searches
// everything collected since the sink was last cleared.
bool logContains(const std::string& line) {
    for (const std::string& l : host::LogSink::lines())
        if (l == line) return true;
    return false;
}

TEST_F(Lifecycle, FrameRendersIntoTheHostFramebuffer) {
    void* instance = session->instantiate(40, 24);
    ASSERT_NE(instance, nullptr) << session->lastError();
    host::InputTexture input;
    std::vector<uint8_t> pixels(16 * 16 * 4, 200);
    ASSERT_TRUE(input.create(session->gl(), 16, 16, 16, 16, GL_RGBA8, pixels.data()));
    FFGLTexture record = input.record();

    ASSERT_EQ(session->processFrame(instance, &record), FF_SUCCESS);
    // The test effect clears to Tint x Amount with alpha Amount: (0.5, 0.25, 0.125, 0.5).
    std::vector<uint8_t> out = session->output(instance).readRgba8();
    // Two opposite corners and an inner pixel show that the whole 40x24 area was covered. Half
    // intensity is 127.5 of 255, which may round either way, hence the tolerance of 1.
    for (auto [x, y] : {std::pair{0, 0}, {39, 23}, {20, 12}}) {
        std::vector<int> p = pixelAt(out, 40, x, y);
        EXPECT_NEAR(p[0], 128, 1);
        EXPECT_NEAR(p[1], 64, 1);
        EXPECT_NEAR(p[2], 32, 1);
        EXPECT_NEAR(p[3], 128, 1);
    }
    FxTestSnapshot s = snapshot(instance);
    EXPECT_EQ(s.renders, 1);
    EXPECT_EQ(s.frameCount, 1u);
    EXPECT_EQ(s.hostFramebuffer, session->output(instance).fbo());
    EXPECT_EQ(s.outputWidth, 40);
    EXPECT_EQ(s.outputHeight, 24);
    EXPECT_EQ(s.inputTexture, record.Handle);
    EXPECT_TRUE(host::LogSink::lines().empty()) << "no line in normal operation";
    input.release();
    EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
}

TEST_F(Lifecycle, RenderHookLeavingStateDirtyIsResetForTheHost) {
    void* instance = session->instantiate(40, 24);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(plugin().setParameterFloat(instance, testplugin::kDirty, 1.0f), FF_SUCCESS);
    // Several frames in a row, so state leaking out of one render would also meet the start of the
    // next.
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(session->processFrame(instance, nullptr), FF_SUCCESS);
    EXPECT_EQ(snapshot(instance).renders, 3);
    // Violations, if any, are reported by TearDown with the call that caused them.
    EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
}

TEST_F(Lifecycle, FailedBuildKeepsTheInstanceAndClearsEveryFrame) {
    // Must come before instantiate, because the build runs during creation: the log line is
    // expected before any frame is processed.
    setBuildFailsFn(1);
    void* instance = session->instantiate(40, 24);
    ASSERT_NE(instance, nullptr) << "a failed build still creates the instance";
    EXPECT_TRUE(logContains("Ovrin Fx Test Plugin: GL init failed - output stays clear"));

    // Opaque magenta first, so that zero bytes can only come from the module clearing the output
    // and not from a fresh texture.
    fillOutput(instance, 1.0f, 0.0f, 1.0f, 1.0f);
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_EQ(session->processFrame(instance, nullptr), FF_SUCCESS);
        std::vector<uint8_t> out = session->output(instance).readRgba8();
        for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "byte " << i;
    }
    FxTestSnapshot s = snapshot(instance);
    EXPECT_EQ(s.glFailed, 1);
    EXPECT_EQ(s.renders, 0);
    // Frames are still counted after a failed build; only the render hook is skipped, so renders
    // stays 0.
    EXPECT_EQ(s.frameCount, 2u);
    EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
}

TEST_F(Lifecycle, InputFieldsFromTheFrameRecord) {
    void* instance = session->instantiate(40, 24);
    ASSERT_NE(instance, nullptr);
    host::InputTexture input;
    // The image uses 640x384 of a 1024x512 allocation, so the largest coordinates are 640 / 1024 =
    // 0.625 and 384 / 512 = 0.75.
    ASSERT_TRUE(input.create(session->gl(), 640, 384, 1024, 512, GL_RGBA8, nullptr));
    FFGLTexture used = input.record();
    // Same handle and used size but no allocated size, which leaves nothing to divide by; the
    // expected coordinates are then 1.
    FFGLTexture noStorage = used;
    noStorage.HardwareWidth = 0;
    noStorage.HardwareHeight = 0;
    FFGLTexture* withNullEntry[] = {nullptr};
    FFGLTexture* two[] = {&used, &noStorage};

    struct Case {
        const char* name;
        FFGLFrame frame;
        uint32_t texture, width, height;
        float maxU, maxV;
    };
    // All rows run on one instance. The rows without a usable input follow rows with one, so they
    // also show that handle and size go back to 0 instead of keeping the previous frame's values.
    // &two[1] starts the array at its second entry, making noStorage the first input.
    const Case cases[] = {
        {"used part of larger storage", {1, two, 0}, used.Handle, 640, 384, 0.625f, 0.75f},
        {"further inputs ignored", {2, two, 0}, used.Handle, 640, 384, 0.625f, 0.75f},
        {"allocated size 0 gives 1", {1, &two[1], 0}, used.Handle, 640, 384, 1.0f, 1.0f},
        {"no inputs", {0, two, 0}, 0, 0, 0, 1.0f, 1.0f},
        {"null texture array", {1, nullptr, 0}, 0, 0, 0, 1.0f, 1.0f},
        {"null texture pointer", {1, withNullEntry, 0}, 0, 0, 0, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // The rows are const, so a copy takes the framebuffer of this instance's output.
        FFGLFrame frame = c.frame;
        frame.HostFBO = session->output(instance).fbo();
        ASSERT_EQ(session->processFrameRecord(instance, &frame), FF_SUCCESS) << c.name;
        FxTestSnapshot s = snapshot(instance);
        EXPECT_EQ(s.inputTexture, c.texture) << c.name;
        EXPECT_EQ(s.inputWidth, c.width) << c.name;
        EXPECT_EQ(s.inputHeight, c.height) << c.name;
        EXPECT_EQ(s.inputMaxU, c.maxU) << c.name;
        EXPECT_EQ(s.inputMaxV, c.maxV) << c.name;
    }
    input.release();
    EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
}

TEST_F(Lifecycle, ZeroAreaViewportFailsTheFrameWithoutMovingTheClock) {
    setClockFn(1, 10.0);
    void* instance = session->instantiate(40, 24);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(session->processFrame(instance, nullptr), FF_SUCCESS);
    FxTestSnapshot before = snapshot(instance);

    // Zero width, zero height, and a width of 0x80000000, which does not fit a signed 32-bit
    // integer. The resize itself succeeds in each case; it is the following frame that fails.
    for (FFGLViewport empty :
         {FFGLViewport{0, 0, 0, 24}, FFGLViewport{0, 0, 40, 0}, FFGLViewport{0, 0, 0x80000000u, 24}}) {
        ASSERT_EQ(plugin().resize(instance, empty), FF_SUCCESS);
        // The clock moves on before the rejected frame, so a frame that wrongly recorded the time
        // would show up in the step checked at the end.
        setClockFn(1, 10.1);
        EXPECT_EQ(session->processFrame(instance, nullptr), FF_FAIL);
        FxTestSnapshot after = snapshot(instance);
        EXPECT_EQ(after.frameCount, before.frameCount);
        EXPECT_EQ(after.time, before.time);
        EXPECT_EQ(after.renders, before.renders);
    }

    ASSERT_EQ(session->resize(instance, 40, 24), FF_SUCCESS);
    setClockFn(1, 10.1);
    ASSERT_EQ(session->processFrame(instance, nullptr), FF_SUCCESS);
    FxTestSnapshot resumed = snapshot(instance);
    // The step runs from 10.0, the last successful frame. Had a rejected frame stored 10.1 as its
    // reference, the step would be 0.
    EXPECT_EQ(resumed.deltaTime, static_cast<float>(10.1 - 10.0));
    EXPECT_EQ(resumed.frameCount, before.frameCount + 1);
    EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
}

TEST_F(Lifecycle, ResizeChangesOnlyTheNextFramesOutputSize) {
    void* instance = session->instantiate(40, 24);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(session->processFrame(instance, nullptr), FF_SUCCESS);
    ASSERT_EQ(session->resize(instance, 64, 48), FF_SUCCESS);
    // The snapshot reports the size the last frame used, so it still holds 40 after the resize.
    EXPECT_EQ(snapshot(instance).outputWidth, 40) << "nothing changes until the next frame";
    ASSERT_EQ(session->processFrame(instance, nullptr), FF_SUCCESS);
    EXPECT_EQ(snapshot(instance).outputWidth, 64);
    EXPECT_EQ(snapshot(instance).outputHeight, 48);
    EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
}

TEST_F(Lifecycle, LoaderFailureFailsCreationAndALaterCreationTriesAgain) {
    // The number given here is the one expected in brackets in the log line. Creation returns
    // null, so there is no instance to destroy.
    setLoaderFailureFn(7);
    EXPECT_EQ(session->instantiate(40, 24), nullptr);
    EXPECT_TRUE(logContains("Ovrin: glewInit failed (7)"));

    setLoaderFailureFn(0);
    // Drops the failure line, so that the emptiness check below concerns the second creation
    // alone.
    host::LogSink::clear();
    void* instance = session->instantiate(40, 24);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(host::LogSink::lines().empty());
    EXPECT_EQ(session->processFrame(instance, nullptr), FF_SUCCESS);
    EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
}

TEST_F(Lifecycle, RemovedLogCallbackGetsNoMoreLines) {
    ASSERT_TRUE(plugin().setLogCallback(nullptr));
    // A normal creation logs nothing, so a failing build is needed for the silence to prove that
    // the callback is gone.
    setBuildFailsFn(1);
    void* instance = session->instantiate(40, 24);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(host::LogSink::lines().empty());
    EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
    // The callback is set without naming an instance, so destroying the instance does not bring it
    // back; it is restored by hand.
    plugin().setLogCallback(host::LogSink::callback());
}

TEST_F(Lifecycle, ManyInstancesShareTheContext) {
    void* a = session->instantiate(40, 24);
    void* b = session->instantiate(17, 9);
    ASSERT_TRUE(a && b);
    EXPECT_NE(snapshot(a).vertexArray, snapshot(b).vertexArray);
    // Only b changes, and before either instance renders, so a value shared between them would
    // show in a's pixels.
    ASSERT_EQ(plugin().setParameterFloat(b, testplugin::kAmount, 1.0f), FF_SUCCESS);
    ASSERT_EQ(session->processFrame(a, nullptr), FF_SUCCESS);
    ASSERT_EQ(session->processFrame(b, nullptr), FF_SUCCESS);
    // Red is tint 1 times the amount: the default 0.5 gives 128 in a, while 1.0 gives 255 in b.
    // Each read-back is indexed with its own width, 40 or 17.
    EXPECT_EQ(pixelAt(session->output(a).readRgba8(), 40, 3, 3)[0], 128);
    EXPECT_EQ(pixelAt(session->output(b).readRgba8(), 17, 3, 3)[0], 255);
    EXPECT_EQ(session->deinstantiate(a), FF_SUCCESS);
    EXPECT_EQ(session->deinstantiate(b), FF_SUCCESS);
}

}  // namespace
