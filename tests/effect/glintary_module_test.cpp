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

namespace {

// One FFGL parameter as the effect's table declares it; a colour control gives three.
struct ParamRow {
    std::string name;
    uint32_t type;
    float min, max, defaultValue;
    const char* group;
    std::vector<std::string> labels;
};

// The host's view of glintary::kControls, in host index order: every entry the table implies.
std::vector<ParamRow> expectedParameters() {
    std::vector<ParamRow> rows;
    for (const glintary::Control& c : glintary::kControls) {
        switch (c.kind) {
        case glintary::ControlKind::Float:
            rows.push_back({c.name, FF_TYPE_STANDARD, c.minimum, c.maximum, c.defaults[0], c.group, {}});
            break;
        case glintary::ControlKind::Option:
            rows.push_back({c.name, FF_TYPE_OPTION, c.minimum, c.maximum, c.defaults[0], c.group,
                            std::vector<std::string>(c.labels.names, c.labels.names + c.labels.count)});
            break;
        case glintary::ControlKind::Color: {
            const std::string names[3] = {c.name, std::string(c.name) + "_green", std::string(c.name) + "_blue"};
            const uint32_t types[3] = {FF_TYPE_RED, FF_TYPE_GREEN, FF_TYPE_BLUE};
            for (int k = 0; k < 3; ++k)
                rows.push_back({names[k], types[k], c.minimum, c.maximum, c.defaults[k], c.group, {}});
            break;
        }
        }
    }
    return rows;
}

// The registry's display text of a value in range: an option's element as an integer, every
// float here (all ranges lie below 10) with two decimals.
std::string displayOf(const ParamRow& row) {
    char text[32];
    if (row.type == FF_TYPE_OPTION)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(row.defaultValue));
    else
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(row.defaultValue));
    return text;
}

uint32_t indexOf(const char* name) { return static_cast<uint32_t>(glintary::parameterIndex(name)); }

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
    const std::vector<ParamRow> rows = expectedParameters();
    ASSERT_EQ(rows.size(), 32u) << "26 controls, three of them colours";
    ASSERT_EQ(plugin().numParameters(), rows.size());
    for (uint32_t i = 0; i < rows.size(); ++i) {
        const ParamRow& row = rows[i];
        SCOPED_TRACE(std::to_string(i) + " " + row.name);
        if (row.type != FF_TYPE_GREEN && row.type != FF_TYPE_BLUE) {
            EXPECT_EQ(glintary::parameterIndex(row.name), static_cast<int32_t>(i)) << "lookup by name";
        }
        ASSERT_NE(plugin().parameterName(i), nullptr);
        EXPECT_EQ(plugin().parameterName(i), row.name);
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
    EXPECT_EQ(plugin().parameterName(static_cast<uint32_t>(rows.size())), nullptr);
}

TEST_F(GlintaryModule, NewInstanceHoldsEveryDefaultAndDisplaysIt) {
    void* instance = session->instantiate(64, 36);
    ASSERT_NE(instance, nullptr) << session->lastError();
    const std::vector<ParamRow> rows = expectedParameters();
    for (uint32_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(ffToFloat(plugin().getParameter(instance, i)), rows[i].defaultValue) << rows[i].name;
        EXPECT_EQ(plugin().parameterDisplay(instance, i), displayOf(rows[i])) << rows[i].name;
    }
    // Worked examples of the display rule, then a value beyond the declared range: kept as sent
    // and displayed by magnitude.
    EXPECT_STREQ(plugin().parameterDisplay(instance, indexOf("Dot Size")), "0.01");
    EXPECT_STREQ(plugin().parameterDisplay(instance, indexOf("Contrast")), "1.60");
    ASSERT_EQ(plugin().setParameterFloat(instance, indexOf("Brightness"), 12.5f), FF_SUCCESS);
    EXPECT_STREQ(plugin().parameterDisplay(instance, indexOf("Brightness")), "12.5");
    ASSERT_EQ(plugin().setParameterFloat(instance, indexOf("Dot Shape"), 3.0f), FF_SUCCESS);
    EXPECT_STREQ(plugin().parameterDisplay(instance, indexOf("Dot Shape")), "3");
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
    const std::vector<std::pair<const char*, float>> settings[] = {
        {{"Sparkles", 1.0f},
         {"Rim Light", 3.0f},
         {"Bloom", 3.0f},
         {"Light Rays", 3.0f},
         {"Halo Ring", 2.0f},
         {"Mix Original", 0.5f}},
        {{"Bloom", 0.0f}, {"Light Rays", 0.0f}},
    };
    for (const auto& setting : settings) {
        for (auto [name, value] : setting)
            ASSERT_EQ(plugin().setParameterFloat(instance, indexOf(name), value), FF_SUCCESS) << name;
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
