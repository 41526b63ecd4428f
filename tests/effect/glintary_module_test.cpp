// The shipped module through plugMain: the parameters a host sees, their display texts and the
// defaults every new instance starts with, checked against the effect's parameter table.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "effect/GlintaryParameters.h"
#include "host/host_session.h"
#include "host/log_sink.h"
#include "tests/support/parameter_entries.h"

namespace {

using test_support::ParameterEntry;

// A colour control appears to the host as three parameters, and `component` (0 to 2) picks the
// red, green or blue type. Float leaves the switch and gets the standard type. There is no default
// case, so a compiler that checks switches can report a new kind.
uint32_t ffglType(const ParameterEntry& entry) {
    switch (entry.control->kind) {
    case glintary::ControlKind::Option: return FF_TYPE_OPTION;
    case glintary::ControlKind::Color: {
        const uint32_t types[3] = {FF_TYPE_RED, FF_TYPE_GREEN, FF_TYPE_BLUE};
        return types[entry.component];
    }
    case glintary::ControlKind::Float: break;
    }
    return FF_TYPE_STANDARD;
}

// The registry's display text of a value in range: an option's element as an integer, every
// float here (all ranges lie below 10) with two decimals.
std::string displayOf(const ParameterEntry& entry) {
    // The buffer is copied into the returned string, so it may live on the stack.
    char text[32];
    if (entry.control->kind == glintary::ControlKind::Option)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(entry.defaultValue()));
    else
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(entry.defaultValue()));
    return text;
}

// For a colour the name leads to its red entry; green and blue are the next two indexes.
uint32_t indexOf(const char* name) { return static_cast<uint32_t>(glintary::parameterIndex(name)); }

// Opens the module afresh for each test and, after the test, turns what the session recorded as
// violations into failures. A test can therefore fail in TearDown although all its own checks
// passed.
class GlintaryModule : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        session = host::HostSession::open(GLINTARY_MODULE_PATH, &error);
        // A failure here skips the test body, but gtest still runs TearDown, which is why that
        // checks for a null session.
        ASSERT_TRUE(session) << error;
    }
    void TearDown() override {
        if (!session) return;
        for (const std::string& violation : session->violations()) ADD_FAILURE() << violation;
    }
    host::PluginModule& plugin() { return session->plugin(); }
    std::unique_ptr<host::HostSession> session;
};

TEST_F(GlintaryModule, Identity) {
    ASSERT_EQ(plugin().initialise(), FF_SUCCESS);
    const FFPluginInfo* info = plugin().getInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->APIMajorVersion, 2u);
    EXPECT_EQ(info->APIMinorVersion, 1u);
    // The id is four characters without a terminating zero, so its length is given; reading it as
    // a C string would run on into the next field.
    EXPECT_EQ(std::string(info->PluginUniqueID, 4), "GLNT");
    // The name field has a fixed 16 bytes: 14 characters and two zeros. Passing the length makes
    // the comparison cover the padding too.
    EXPECT_EQ(std::string(info->PluginName, sizeof info->PluginName), std::string("Ovrin Glintary\0\0", 16));
    EXPECT_EQ(info->PluginType, FF_EFFECT);
    const FFPluginExtendedInfo* extended = plugin().getExtendedInfo();
    ASSERT_NE(extended, nullptr);
    EXPECT_EQ(extended->PluginMajorVersion, 1u);
    EXPECT_EQ(extended->PluginMinorVersion, 0u);
    EXPECT_STREQ(extended->Description, "Glitter glintary dots with sparkles, rim light, bloom, rays and halo");
    EXPECT_NE(std::string(extended->About).find("Ovrin"), std::string::npos);
    // A minimum and a maximum of one mean that the effect takes exactly one input.
    EXPECT_EQ(plugin().capability(FF_CAP_MINIMUM_INPUT_FRAMES), 1u);
    EXPECT_EQ(plugin().capability(FF_CAP_MAXIMUM_INPUT_FRAMES), 1u);
    EXPECT_EQ(plugin().capability(FF_CAP_SET_TIME), 1u);
    EXPECT_EQ(plugin().capability(FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION), 0u);
}

TEST_F(GlintaryModule, ThirtyTwoParametersAsDeclared) {
    const std::vector<ParameterEntry> entries = test_support::parameterEntries();
    // The 23 controls that are not colours give one parameter each and the three colours give
    // three each: 23 + 9 = 32.
    ASSERT_EQ(entries.size(), 32u) << "26 controls, three of them colours";
    ASSERT_EQ(plugin().numParameters(), entries.size());
    for (uint32_t i = 0; i < entries.size(); ++i) {
        const ParameterEntry& entry = entries[i];
        const glintary::Control& control = *entry.control;
        SCOPED_TRACE(std::to_string(i) + " " + entry.name);
        // Only the first entry of a control can be found by the control's name. The other entries
        // of a colour share that control, so looking them up would give the red index again.
        if (entry.component == 0) {
            EXPECT_EQ(glintary::parameterIndex(control.name), static_cast<int32_t>(i)) << "lookup by name";
        }
        // A null name ends the test here, before the next line compares it as text.
        ASSERT_NE(plugin().parameterName(i), nullptr);
        EXPECT_EQ(plugin().parameterName(i), entry.name);
        EXPECT_EQ(plugin().parameterType(i), ffglType(entry));
        EXPECT_EQ(ffToFloat(plugin().parameterDefault(i)), entry.defaultValue());
        // Start values that the call has to overwrite: success without writing would leave -1 in
        // both.
        float min = -1, max = -1;
        ASSERT_EQ(plugin().range(i, &min, &max), FF_SUCCESS);
        EXPECT_EQ(min, control.minimum);
        EXPECT_EQ(max, control.maximum);
        EXPECT_EQ(plugin().parameterGroup(i), control.group);
        const std::vector<std::string> labels = entry.labels();
        // A parameter without labels still reports one element, not zero.
        EXPECT_EQ(plugin().numElements(i), labels.empty() ? 1u : labels.size());
        for (uint32_t e = 0; e < labels.size(); ++e) {
            EXPECT_STREQ(plugin().elementName(i, e), labels[e].c_str());
            // An element's value is its own index as a float, so setting an option to 3.0 selects
            // its fourth element.
            EXPECT_EQ(ffToFloat(plugin().elementValue(i, e)), static_cast<float>(e));
        }
    }
    // Index 32 is the first one past the end and has to give null.
    EXPECT_EQ(plugin().parameterName(static_cast<uint32_t>(entries.size())), nullptr);
}

TEST_F(GlintaryModule, NewInstanceHoldsEveryDefaultAndDisplaysIt) {
    void* instance = session->instantiate(64, 36);
    ASSERT_NE(instance, nullptr) << session->lastError();
    const std::vector<ParameterEntry> entries = test_support::parameterEntries();
    for (uint32_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(ffToFloat(plugin().getParameter(instance, i)), entries[i].defaultValue()) << entries[i].name;
        EXPECT_EQ(plugin().parameterDisplay(instance, i), displayOf(entries[i])) << entries[i].name;
    }
    // Worked examples of the display rule, then a value beyond the declared range: kept as sent
    // and displayed by magnitude.
    EXPECT_STREQ(plugin().parameterDisplay(instance, indexOf("Dot Size")), "0.01");
    EXPECT_STREQ(plugin().parameterDisplay(instance, indexOf("Contrast")), "1.60");
    ASSERT_EQ(plugin().setParameterFloat(instance, indexOf("Brightness"), 12.5f), FF_SUCCESS);
    // One decimal here, where a value below 10 shows two.
    EXPECT_STREQ(plugin().parameterDisplay(instance, indexOf("Brightness")), "12.5");
    // An option takes its value as a float too, but displays it as an integer.
    ASSERT_EQ(plugin().setParameterFloat(instance, indexOf("Dot Shape"), 3.0f), FF_SUCCESS);
    EXPECT_STREQ(plugin().parameterDisplay(instance, indexOf("Dot Shape")), "3");
    EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
}

TEST_F(GlintaryModule, FramesKeepTheContextContract) {
    void* instance = session->instantiate(64, 36);
    ASSERT_NE(instance, nullptr);
    host::InputTexture input;
    std::vector<uint8_t> pixels(48 * 30 * 4);
    // The bytes wrap at 256, so byte 7 is 259 - 256 = 3. As 37 is odd, all 256 values occur before
    // the pattern repeats.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37);
    // The 48 x 30 image sits in a 64 x 32 texture, so the used part ends at 0.75 across and 0.9375
    // up, not at 1.
    ASSERT_TRUE(input.create(session->gl(), 48, 30, 64, 32, GL_RGBA8, pixels.data()));
    FFGLTexture record = input.record();
    // Every layer on, then glow off, then without input: every frame hands the context back.
    const std::vector<std::pair<const char*, float>> settings[] = {
        {{"Sparkles", 1.0f},
         {"Rim Light", 3.0f},
         {"Bloom", 3.0f},
         {"Light Rays", 3.0f},
         {"Halo Ring", 2.0f},
         {"Mix Original", 0.5f}},
        {{"Bloom", 0.0f}, {"Light Rays", 0.0f}},
    };
    // Settings add up on the one instance: the second round changes only Bloom and Light Rays, so
    // sparkles, rim light, halo and mix stay on from the first.
    for (const auto& setting : settings) {
        for (auto [name, value] : setting)
            ASSERT_EQ(plugin().setParameterFloat(instance, indexOf(name), value), FF_SUCCESS) << name;
        EXPECT_EQ(session->processFrame(instance, &record), FF_SUCCESS);
    }
    EXPECT_EQ(session->processFrame(instance, nullptr), FF_SUCCESS);
    // The instance goes from 64 x 36 to an odd size while it is live, and the next frame has to
    // work without a new instance.
    ASSERT_EQ(session->resize(instance, 33, 17), FF_SUCCESS);
    EXPECT_EQ(session->processFrame(instance, &record), FF_SUCCESS);
    input.release();
    EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(host::LogSink::lines().empty()) << host::LogSink::lines().front();
}

}  // namespace
