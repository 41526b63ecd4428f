// The JSON the tool writes, byte for byte: `info --json` of the shipped module and of the
// framework's test plugin (text and integer parameters), and presets saved by --save-preset.
// Presets and edited info files are read back, so their text must not drift.
//
// The module path in the output is replaced by @MODULE@. To renew a file after an intended
// change, run the case's command and replace the path the same way.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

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

}  // namespace
