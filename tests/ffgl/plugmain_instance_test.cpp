// Host instances through plugMain: defaults at creation, parameter set/get/display, and bad input
// (null records, null instances) that must neither crash nor corrupt anything.
#include <cmath>
#include <limits>
#include <string>

#include "host/gl_call_counter.h"
#include "tests/ffgl/test_module_fixture.h"

namespace {

using PlugMainInstance = TestModule;

// Reads each parameter straight after creation, with no set call in between, so the values can
// only be the defaults.
TEST_F(PlugMainInstance, CreationAppliesEveryDefault) {
    void* instance = session->instantiate(32, 18);
    ASSERT_NE(instance, nullptr) << session->lastError();
    struct Case {
        uint32_t index;
        float value;
        const char* display;
    };
    // The tint takes three consecutive indices, one per component. Option and step values display
    // as whole numbers, while the others get decimals that depend on their size: 0.5 shows two, 24
    // shows one.
    const Case cases[] = {
        {testplugin::kAmount, 0.5f, "0.50"},   {testplugin::kSize, 24.0f, "24.0"},
        {testplugin::kShape, 2.0f, "2"},       {testplugin::kTint, 1.0f, "1.00"},
        {testplugin::kTint + 1, 0.5f, "0.50"}, {testplugin::kTint + 2, 0.25f, "0.25"},
        {testplugin::kSteps, 3.0f, "3"},       {testplugin::kDirty, 0.0f, "0.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ffToFloat(plugin().getParameter(instance, c.index)), c.value) << c.index;
        EXPECT_STREQ(plugin().parameterDisplay(instance, c.index), c.display) << c.index;
    }
    // A text parameter answers with a pointer in the same union that carries the bits of a float
    // for the others.
    EXPECT_STREQ(static_cast<const char*>(plugin().getParameter(instance, testplugin::kLabel).PointerValue), "hello");
    EXPECT_STREQ(plugin().parameterDisplay(instance, testplugin::kLabel), "hello");
    // Applying the default text stored the value already there, so the hook did not run.
    EXPECT_EQ(snapshot(instance).textChanges, 0);
    EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
}

TEST_F(PlugMainInstance, SetGetAndDisplayThroughPlugMain) {
    void* instance = session->instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    struct Case {
        const char* name;
        uint32_t index;
        float sent;
        float stored;
        const char* display;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Finite values are stored as sent, without clamping to the declared range; nan and infinity
    // become 0. Decimals shrink as the magnitude grows, giving "0.25", "-12.3" and "150". The
    // option keeps 2.5 in storage and is rounded to 3 only for display.
    const Case cases[] = {
        {"float in range", testplugin::kAmount, 0.25f, 0.25f, "0.25"},
        {"float beyond range kept", testplugin::kSize, 150.0f, 150.0f, "150"},
        {"negative", testplugin::kSize, -12.345f, -12.345f, "-12.3"},
        {"nan stored as 0", testplugin::kSize, nan, 0.0f, "0.00"},
        {"infinity stored as 0", testplugin::kAmount, inf, 0.0f, "0.00"},
        {"option half rounds up in display", testplugin::kShape, 2.5f, 2.5f, "3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plugin().setParameterFloat(instance, c.index, c.sent), FF_SUCCESS) << c.name;
        EXPECT_EQ(ffToFloat(plugin().getParameter(instance, c.index)), c.stored) << c.name;
        EXPECT_STREQ(plugin().parameterDisplay(instance, c.index), c.display) << c.name;
    }
    // kCount is not a valid index. Setting it fails, but reading it answers 0 and an empty string,
    // which a caller cannot tell from real values.
    EXPECT_EQ(plugin().setParameterFloat(instance, testplugin::kCount, 1.0f), FF_FAIL);
    EXPECT_EQ(plugin().getParameter(instance, testplugin::kCount).UIntValue, 0u);
    EXPECT_STREQ(plugin().parameterDisplay(instance, testplugin::kCount), "");
    EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
}

TEST_F(PlugMainInstance, TextParameterThroughPlugMain) {
    void* instance = session->instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(plugin().setParameterText(instance, testplugin::kLabel, "strobe"), FF_SUCCESS);
    // The repeated text still answers success, but it equals the stored one, so the change hook
    // does not run again.
    EXPECT_EQ(plugin().setParameterText(instance, testplugin::kLabel, "strobe"), FF_SUCCESS);
    EXPECT_EQ(snapshot(instance).textChanges, 1) << "the same text twice changes once";
    EXPECT_STREQ(static_cast<const char*>(plugin().getParameter(instance, testplugin::kLabel).PointerValue), "strobe");

    // 4096 characters over the limit. The call succeeds and the text is cut to exactly 1048576
    // characters, not counting the terminator.
    std::string huge(1048576 + 4096, 'w');
    EXPECT_EQ(plugin().setParameterText(instance, testplugin::kLabel, huge.c_str()), FF_SUCCESS);
    const char* stored = static_cast<const char*>(plugin().getParameter(instance, testplugin::kLabel).PointerValue);
    EXPECT_EQ(std::string(stored).size(), 1048576u);

    // Null text is accepted and stored as empty text, unlike the null records that most other
    // codes refuse.
    EXPECT_EQ(plugin().setParameterText(instance, testplugin::kLabel, nullptr), FF_SUCCESS);
    EXPECT_STREQ(plugin().parameterDisplay(instance, testplugin::kLabel), "");
    EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
}

TEST_F(PlugMainInstance, InstanceLevelCodes) {
    void* instance = session->instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    // Only input 0 exists, and it reports being in use even before a frame has supplied a texture.
    EXPECT_EQ(plugin().inputStatus(instance, 0), FF_INPUT_IN_USE);
    EXPECT_EQ(plugin().inputStatus(instance, 1), FF_FAIL);
    EXPECT_EQ(plugin().setHostInfo(instance, "test host", "1.0"), FF_SUCCESS);
    EXPECT_EQ(plugin().setSampleRate(instance, 48000), FF_SUCCESS);
    // Element 1 of the option can be set, while element 4 is refused, as is any element of an
    // invalid parameter index.
    EXPECT_EQ(plugin().setElementValue(instance, testplugin::kShape, 1, 7.0f), FF_SUCCESS);
    EXPECT_EQ(plugin().setElementValue(instance, testplugin::kShape, 4, 7.0f), FF_FAIL);
    EXPECT_EQ(plugin().setElementValue(instance, testplugin::kCount, 0, 7.0f), FF_FAIL);
    // Starts at 99 so that the 0 read back proves the plugin wrote the count.
    FFParameterEvents events{99, nullptr};
    EXPECT_EQ(plugin().parameterEvents(instance, &events), FF_SUCCESS);
    EXPECT_EQ(events.numEvents, 0u);
    // Top-left textures are not announced, so the host cannot enable them; nothing else exists.
    EXPECT_EQ(plugin().enableCapability(instance, FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION), FF_FAIL);
    EXPECT_EQ(plugin().enableCapability(instance, FF_CAP_SET_TIME), FF_FAIL);
    EXPECT_EQ(plugin().connect(instance), FF_SUCCESS);
    EXPECT_EQ(plugin().disconnect(instance), FF_SUCCESS);
    EXPECT_EQ(plugin().setTime(instance, 12.5), FF_SUCCESS);
    FxTestSnapshot s = snapshot(instance);
    EXPECT_EQ(s.hostTime, 12.5);
    EXPECT_EQ(s.time, 0.0) << "the host time does not move the frame clock";
    EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
}

TEST_F(PlugMainInstance, NullRecordsFailWithoutCrashing) {
    void* instance = session->instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    struct Case {
        uint32_t code;
        uint32_t answer;
    };
    // Resize is the exception: a null viewport answers success and changes nothing, which the
    // frame at the end confirms.
    const Case cases[] = {
        {FF_SET_PARAMETER, FF_FAIL},
        {FF_SET_TIME, FF_FAIL},
        {FF_RESIZE, FF_SUCCESS},
        {FF_GET_PARAMETER_ELEMENT_NAME, FF_FAIL},
        {FF_GET_PARAMETER_ELEMENT_VALUE, FF_FAIL},
        {FF_SET_PARAMETER_ELEMENT_VALUE, FF_FAIL},
        {FF_SET_BEAT_INFO, FF_FAIL},
        {FF_SET_HOST_INFO, FF_FAIL},
        {FF_GET_RANGE, FF_FAIL},
        {FF_GET_THUMBNAIL, FF_FAIL},
        {FF_GET_PARAMETER_GROUP, FF_FAIL},
        {FF_GET_PARAMETER_DISPLAY_NAME, FF_FAIL},
        {FF_GET_PARAMETER_EVENTS, FF_FAIL},
        {FF_PROCESS_OPENGL, FF_FAIL},
        {FF_INSTANTIATE_GL, FF_FAIL},
    };
    // Wrappers such as resize and setTime take values and cannot express a null record, so the
    // codes go through call directly.
    for (const Case& c : cases)
        EXPECT_EQ(plugin().call(c.code, ffPointer(nullptr), instance).UIntValue, c.answer) << "code " << c.code;
    // The instance is untouched: its viewport, values and clock are as before.
    FxTestSnapshot s = snapshot(instance);
    EXPECT_EQ(s.frameCount, 0u);
    EXPECT_EQ(ffToFloat(plugin().getParameter(instance, testplugin::kAmount)), 0.5f);
    // The output size is recorded when a frame runs, so one is needed before the width can show
    // that the viewport survived.
    EXPECT_EQ(session->processFrame(instance, nullptr), FF_SUCCESS);
    EXPECT_EQ(snapshot(instance).outputWidth, 32) << "a null resize keeps the viewport";
    EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
}

TEST_F(PlugMainInstance, InstanceCodesWithoutAnInstanceFail) {
    // The records are well formed, so the null instance is the only reason left for a failure. The
    // table stores just their addresses, so they must stay alive until the loop ends.
    double seconds = 1.0;
    FFSetBeatInfo beat{120.0f, 0.5f};
    FFGLViewport viewport{0, 0, 8, 8};
    FFGLFrame frame{0, nullptr, 0};
    FFSetParameter set{0, ffFloat(0.5f)};
    const struct {
        uint32_t code;
        FFMixed input;
    } cases[] = {
        {FF_GET_PARAMETER_DISPLAY, ffUInt(0)},
        {FF_SET_PARAMETER, ffPointer(&set)},
        {FF_GET_PARAMETER, ffUInt(0)},
        {FF_GET_INPUT_STATUS, ffUInt(0)},
        {FF_PROCESS_OPENGL, ffPointer(&frame)},
        {FF_DEINSTANTIATE_GL, ffUInt(0)},
        {FF_SET_TIME, ffPointer(&seconds)},
        {FF_CONNECT, ffUInt(0)},
        {FF_DISCONNECT, ffUInt(0)},
        {FF_RESIZE, ffPointer(&viewport)},
        {FF_SET_BEAT_INFO, ffPointer(&beat)},
        {FF_SET_SAMPLE_RATE, ffUInt(44100)},
        {FF_ENABLE_PLUGIN_CAP, ffUInt(FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plugin().call(c.code, c.input, nullptr).UIntValue, FF_FAIL) << "code " << c.code;
}

TEST_F(PlugMainInstance, ResizeAndRejectedFramesMakeNoGlCall) {
    // With the counter inactive the total would stay 0 and the test would pass without checking
    // anything.
    ASSERT_TRUE(host::glcount::active());
    void* instance = session->instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    FFGLViewport smaller{0, 0, 16, 9};
    // Creation makes GL calls of its own, so counting starts after it.
    host::glcount::reset();
    // Calls the plugin directly, not session->resize, so that no work done by the session itself
    // enters the count.
    EXPECT_EQ(plugin().resize(instance, smaller), FF_SUCCESS);
    // A null frame record must be refused before any GL work starts, or the total below would not
    // be 0.
    EXPECT_EQ(plugin().processOpenGL(instance, nullptr), FF_FAIL);
    EXPECT_EQ(host::glcount::total(), 0u);
    EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
}

}  // namespace
