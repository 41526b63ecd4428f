// The shipped module through plugMain: the 32 parameters a host sees, their display texts, and
// the defaults every new instance starts with.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/host_session.h"
#include "host/log_sink.h"

namespace {

struct ParamRow {
    const char* name;
    uint32_t type;
    float min, max, defaultValue;
    const char* group;
    std::vector<std::string> labels;
    const char* display;
};

// The whole parameter table, in host index order.
const std::vector<ParamRow>& expectedParameters() {
    static const std::vector<ParamRow> rows = {
        {"Dot Size", FF_TYPE_STANDARD, 0.0015f, 0.04f, 0.006f, "Dots", {}, "0.01"},
        {"Dot Shape", FF_TYPE_OPTION, 0, 1, 0, "Dots", {"Square", "Round", "Diamond", "Plus"}, "0"},
        {"Gap", FF_TYPE_STANDARD, 0, 0.85f, 0.3f, "Dots", {}, "0.30"},
        {"Brightness", FF_TYPE_STANDARD, 0, 5, 1.0f, "Dots", {}, "1.00"},
        {"Contrast", FF_TYPE_STANDARD, 0.3f, 4, 1.6f, "Dots", {}, "1.60"},
        {"Threshold", FF_TYPE_STANDARD, 0, 0.9f, 0.08f, "Dots", {}, "0.08"},
        {"Dark Dots", FF_TYPE_STANDARD, 0, 1, 0.2f, "Dots", {}, "0.20"},
        {"Palette",
         FF_TYPE_OPTION,
         0,
         1,
         0,
         "Color",
         {"Night Blue", "Rose", "Galaxy", "Gold", "Silver", "Original", "Ice", "Ember", "Rainbow", "Custom"},
         "0"},
        {"Color A", FF_TYPE_RED, 0, 1, 0.3f, "Color", {}, "0.30"},
        {"Color A_green", FF_TYPE_GREEN, 0, 1, 0.4f, "Color", {}, "0.40"},
        {"Color A_blue", FF_TYPE_BLUE, 0, 1, 1.0f, "Color", {}, "1.00"},
        {"Color B", FF_TYPE_RED, 0, 1, 1.0f, "Color", {}, "1.00"},
        {"Color B_green", FF_TYPE_GREEN, 0, 1, 1.0f, "Color", {}, "1.00"},
        {"Color B_blue", FF_TYPE_BLUE, 0, 1, 1.0f, "Color", {}, "1.00"},
        {"Hue Shift", FF_TYPE_STANDARD, 0, 1, 0, "Color", {}, "0.00"},
        {"Sparkles", FF_TYPE_STANDARD, 0, 1, 0.35f, "Sparkle", {}, "0.35"},
        {"Sparkle Size", FF_TYPE_STANDARD, 0.3f, 4, 1.0f, "Sparkle", {}, "1.00"},
        {"Twinkle Speed", FF_TYPE_STANDARD, 0, 5, 1.0f, "Sparkle", {}, "1.00"},
        {"Sparkle Color", FF_TYPE_OPTION, 0, 1, 0, "Sparkle", {"Palette", "White", "Gold", "Random"}, "0"},
        {"Bloom", FF_TYPE_STANDARD, 0, 3, 0.35f, "Glow", {}, "0.35"},
        {"Rim Light", FF_TYPE_STANDARD, 0, 3, 0.35f, "Glow", {}, "0.35"},
        {"Rim Color", FF_TYPE_RED, 0, 1, 1.0f, "Glow", {}, "1.00"},
        {"Rim Color_green", FF_TYPE_GREEN, 0, 1, 0.85f, "Glow", {}, "0.85"},
        {"Rim Color_blue", FF_TYPE_BLUE, 0, 1, 0.8f, "Glow", {}, "0.80"},
        {"Light Rays", FF_TYPE_STANDARD, 0, 3, 0, "Glow", {}, "0.00"},
        {"Rays X", FF_TYPE_STANDARD, 0, 1, 0.5f, "Glow", {}, "0.50"},
        {"Rays Y", FF_TYPE_STANDARD, 0, 1, 0, "Glow", {}, "0.00"},
        {"Halo Ring", FF_TYPE_STANDARD, 0, 2, 0, "Glow", {}, "0.00"},
        {"Halo Size", FF_TYPE_STANDARD, 0.05f, 1.5f, 0.42f, "Glow", {}, "0.42"},
        {"Halo Y", FF_TYPE_STANDARD, 0, 1, 0.42f, "Glow", {}, "0.42"},
        {"Mix Original", FF_TYPE_STANDARD, 0, 1, 0, "Output", {}, "0.00"},
        {"Alpha", FF_TYPE_OPTION, 0, 1, 0, "Output", {"Follow Input", "Dots Only"}, "0"},
    };
    return rows;
}

class GlintaryModule : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        session = host::HostSession::open(GLINTARY_MODULE_PATH, &error);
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
    EXPECT_EQ(std::string(info->PluginUniqueID, 4), "GLNT");
    EXPECT_EQ(std::string(info->PluginName, sizeof info->PluginName), std::string("Ovrin Glintary\0\0", 16));
    EXPECT_EQ(info->PluginType, FF_EFFECT);
    const FFPluginExtendedInfo* extended = plugin().getExtendedInfo();
    ASSERT_NE(extended, nullptr);
    EXPECT_EQ(extended->PluginMajorVersion, 1u);
    EXPECT_EQ(extended->PluginMinorVersion, 0u);
    EXPECT_STREQ(extended->Description, "Glitter glintary dots with sparkles, rim light, bloom, rays and halo");
    EXPECT_NE(std::string(extended->About).find("Ovrin"), std::string::npos);
    EXPECT_EQ(plugin().capability(FF_CAP_MINIMUM_INPUT_FRAMES), 1u);
    EXPECT_EQ(plugin().capability(FF_CAP_MAXIMUM_INPUT_FRAMES), 1u);
    EXPECT_EQ(plugin().capability(FF_CAP_SET_TIME), 1u);
    EXPECT_EQ(plugin().capability(FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION), 0u);
}

TEST_F(GlintaryModule, ThirtyTwoParametersAsDeclared) {
    const std::vector<ParamRow>& rows = expectedParameters();
    ASSERT_EQ(plugin().numParameters(), 32u);
    for (uint32_t i = 0; i < rows.size(); ++i) {
        const ParamRow& row = rows[i];
        SCOPED_TRACE(std::to_string(i) + " " + row.name);
        ASSERT_NE(plugin().parameterName(i), nullptr);
        EXPECT_STREQ(plugin().parameterName(i), row.name);
        EXPECT_EQ(plugin().parameterType(i), row.type);
        EXPECT_EQ(ffToFloat(plugin().parameterDefault(i)), row.defaultValue);
        float min = -1, max = -1;
        ASSERT_EQ(plugin().range(i, &min, &max), FF_SUCCESS);
        EXPECT_EQ(min, row.min);
        EXPECT_EQ(max, row.max);
        EXPECT_EQ(plugin().parameterGroup(i), row.group);
        EXPECT_EQ(plugin().numElements(i), row.labels.empty() ? 1u : row.labels.size());
        for (uint32_t e = 0; e < row.labels.size(); ++e) {
            EXPECT_STREQ(plugin().elementName(i, e), row.labels[e].c_str());
            EXPECT_EQ(ffToFloat(plugin().elementValue(i, e)), static_cast<float>(e));
        }
    }
    EXPECT_EQ(plugin().parameterName(32), nullptr);
}

TEST_F(GlintaryModule, NewInstanceHoldsEveryDefaultAndDisplaysIt) {
    void* instance = session->instantiate(64, 36);
    ASSERT_NE(instance, nullptr) << session->lastError();
    const std::vector<ParamRow>& rows = expectedParameters();
    for (uint32_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(ffToFloat(plugin().getParameter(instance, i)), rows[i].defaultValue) << rows[i].name;
        EXPECT_STREQ(plugin().parameterDisplay(instance, i), rows[i].display) << rows[i].name;
    }
    // A value beyond the declared range is kept as sent and displayed by magnitude.
    ASSERT_EQ(plugin().setParameterFloat(instance, 3, 12.5f), FF_SUCCESS);
    EXPECT_STREQ(plugin().parameterDisplay(instance, 3), "12.5");
    ASSERT_EQ(plugin().setParameterFloat(instance, 1, 3.0f), FF_SUCCESS);
    EXPECT_STREQ(plugin().parameterDisplay(instance, 1), "3");
    EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
}

TEST_F(GlintaryModule, FramesKeepTheContextContract) {
    void* instance = session->instantiate(64, 36);
    ASSERT_NE(instance, nullptr);
    host::InputTexture input;
    std::vector<uint8_t> pixels(48 * 30 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37);
    ASSERT_TRUE(input.create(session->gl(), 48, 30, 64, 32, GL_RGBA8, pixels.data()));
    FFGLTexture record = input.record();
    // Every layer on, then glow off, then without input: every frame hands the context back.
    const std::vector<std::pair<uint32_t, float>> settings[] = {
        {{15, 1.0f}, {20, 3.0f}, {19, 3.0f}, {24, 3.0f}, {27, 2.0f}, {30, 0.5f}},
        {{19, 0.0f}, {24, 0.0f}},
    };
    for (const auto& setting : settings) {
        for (auto [index, value] : setting) ASSERT_EQ(plugin().setParameterFloat(instance, index, value), FF_SUCCESS);
        EXPECT_EQ(session->processFrame(instance, &record), FF_SUCCESS);
    }
    EXPECT_EQ(session->processFrame(instance, nullptr), FF_SUCCESS);
    ASSERT_EQ(session->resize(instance, 33, 17), FF_SUCCESS);
    EXPECT_EQ(session->processFrame(instance, &record), FF_SUCCESS);
    input.release();
    EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
    EXPECT_TRUE(host::LogSink::lines().empty()) << host::LogSink::lines().front();
}

}  // namespace
