// The JSON the tool writes, byte for byte: `info --json` of the shipped module and of the
// framework's test plugin (text and integer parameters), and presets saved by --save-preset.
// Presets and edited info files are read back, so their text must not drift.
//
// The module path in the output is replaced by @MODULE@. To renew a file after an intended
// change, run the case's command and replace the path the same way.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "common/json_reader.h"
#include "tests/support/parameter_entries.h"
#include "tests/support/tool_process.h"

namespace {

using tool_test::shellQuote;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

struct GoldenCase {
    const char* name;
    const char* module;
    // Arguments after the module; "info ..." prints the JSON, "render ..." saves it to @OUT@.
    std::string arguments;
    const char* golden;
};
void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

class GoldenJson : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenJson, MatchesByteForByte) {
    const GoldenCase& c = GetParam();
    tool_test::TempDir dir;
    const std::string saved = dir.path("saved.json");
    const std::string command = shellQuote(GLINTARY_TOOL) + " " +
                                replaceAll(replaceAll(c.arguments, "@MODULE@", shellQuote(c.module)), "@OUT@",
                                           shellQuote(dir.path("out.png")) + " --save-preset " + shellQuote(saved));
    const tool_test::RunResult r = tool_test::run(command);
    ASSERT_EQ(r.exitCode, 0) << command << '\n' << r.err;
    const std::string json = c.arguments.rfind("info", 0) == 0 ? r.out : readFile(saved);
    EXPECT_EQ(replaceAll(json, c.module, "@MODULE@"), readFile(std::string(GOLDEN_DIR) + "/" + c.golden));
}

INSTANTIATE_TEST_SUITE_P(
    Tool, GoldenJson,
    ::testing::Values(
        GoldenCase{"InfoOfTheShippedModule", GLINTARY_MODULE, "info --plugin @MODULE@ --json", "info_glintary.json"},
        GoldenCase{"InfoOfTheTestPlugin", FX_TEST_PLUGIN, "info --plugin @MODULE@ --json", "info_test_plugin.json"},
        GoldenCase{"PresetOfTheShippedModule", GLINTARY_MODULE,
                   "render --plugin @MODULE@ --size 16x16 --set Palette=Gold --set 'Dot Size=0.0123' "
                   "--set 'Hue Shift=0.0001' -o @OUT@",
                   "preset_glintary.json"},
        GoldenCase{"PresetWithText", FX_TEST_PLUGIN,
                   "render --plugin @MODULE@ --size 16x16 --set 'Label=say \"caf\xC3\xA9\"\\tnow' -o @OUT@",
                   "preset_test_plugin.json"}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

// The golden info file pins the JSON's text; its parameters are the effect's table, so a change
// to the table that is not carried into the renewed file is named here, entry by entry.
TEST(GoldenInfo, ListsTheEffectsParameterTable) {
    tools::JsonValue info;
    std::string error;
    ASSERT_TRUE(tools::parseJson(readFile(std::string(GOLDEN_DIR) + "/info_glintary.json"), &info, &error)) << error;
    const tools::JsonValue* parameters = info.find("parameters");
    ASSERT_NE(parameters, nullptr);
    const std::vector<test_support::ParameterEntry> entries = test_support::parameterEntries();
    ASSERT_EQ(parameters->items.size(), entries.size());
    const char* const colourTypes[] = {"red", "green", "blue"};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const test_support::ParameterEntry& entry = entries[i];
        const glintary::Control& control = *entry.control;
        const tools::JsonValue& p = parameters->items[i];
        SCOPED_TRACE(entry.name);
        auto text = [&p](const char* key) { return p.find(key) != nullptr ? p.find(key)->text : "(missing)"; };
        auto number = [&p](const char* key) {
            return p.find(key) != nullptr ? static_cast<float>(p.find(key)->number) : NAN;
        };
        EXPECT_EQ(text("name"), entry.name);
        EXPECT_EQ(text("typeName"), control.kind == glintary::ControlKind::Float    ? "standard"
                                    : control.kind == glintary::ControlKind::Option ? "option"
                                                                                    : colourTypes[entry.component]);
        EXPECT_EQ(number("min"), control.minimum);
        EXPECT_EQ(number("max"), control.maximum);
        EXPECT_EQ(number("default"), entry.defaultValue());
        EXPECT_EQ(text("group"), control.group);
        const std::vector<std::string> labels = entry.labels();
        const tools::JsonValue* options = p.find("options");
        ASSERT_EQ(options != nullptr, !labels.empty());
        if (options == nullptr) continue;
        ASSERT_EQ(options->items.size(), labels.size());
        for (std::size_t e = 0; e < labels.size(); ++e) {
            const tools::JsonValue* name = options->items[e].find("name");
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text, labels[e]);
        }
    }
}

}  // namespace
