// Presets: the two accepted forms, their errors, and the round trip through --save-preset.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "media/picture.h"
#include "presets/preset.h"
#include "tests/support/tool_process.h"

namespace {

using tool_test::shellQuote;
using tools::Assignment;

std::vector<tools::Parameter> table() {
    std::vector<tools::Parameter> t(6);
    auto set = [&](uint32_t i, const char* name, uint32_t type, float min, float max) {
        t[i].index = i;
        t[i].name = name;
        t[i].type = type;
        t[i].min = min;
        t[i].max = max;
    };
    set(0, "Dot Size", FF_TYPE_STANDARD, 0.0015f, 0.04f);
    set(1, "Palette", FF_TYPE_OPTION, 0, 1);
    // Gold's value is 3 although it is the second element, so a test expecting 3 shows that a
    // label maps to the declared value and not to its position in the list.
    t[1].options = {{"Night Blue", 0.0f}, {"Gold", 3.0f}};
    set(2, "Color A", FF_TYPE_RED, 0, 1);
    set(3, "Color A_green", FF_TYPE_GREEN, 0, 1);
    set(4, "Color A_blue", FF_TYPE_BLUE, 0, 1);
    set(5, "Title", FF_TYPE_TEXT, 0, 0);
    return t;
}

// Flattens a list to "index=value " pairs, so one string comparison covers count, order and
// contents. std::to_string prints six decimals, which sets the precision of the comparison; text
// is copied as it is, and an empty list gives "".
std::string values(const std::vector<Assignment>& list) {
    std::ostringstream out;
    for (const Assignment& a : list) out << a.index << '=' << (a.isText ? a.text : std::to_string(a.value)) << ' ';
    return out.str();
}

class Preset : public ::testing::Test {
protected:
    // The stream is a temporary that closes at the end of its statement, so the content is on disk
    // before the path is returned. Writing the same name again replaces the old content, which
    // lets the loops below reuse one file.
    std::string write(const std::string& name, const std::string& content) {
        std::ofstream(dir.path(name)) << content;
        return dir.path(name);
    }
    tool_test::TempDir dir;
};

TEST_F(Preset, ReadsBothForms) {
    struct Case {
        const char* name;
        std::string document;
        std::string expected;
    };
    // In the first case "dot size" matches despite its case, and #ff8000 splits into ff = 1, 80 =
    // 128/255 = 0.501961 and 00 = 0 for entries 2 to 4. The title is expected as "hi" without its
    // outer spaces; the last space comes from values(). In the info form Dot Size carries only a
    // "default", so it yields no assignment.
    const Case cases[] = {
        {"preset form", R"({"format": "glintary-preset", "formatVersion": 1,
            "parameters": {"dot size": 0.01, "Palette": "Gold", "Color A": "#ff8000", "Title": " hi "}})",
         "0=0.010000 1=3.000000 2=1.000000 3=0.501961 4=0.000000 5=hi "},
        {"numbers as strings, options by value", R"({"parameters": {"Dot Size": "0.02", "Palette": 3}})",
         "0=0.020000 1=3.000000 "},
        {"edited info output: only entries with a value count", R"({"format": "glintary-info", "plugin": {"name": "x"},
            "parameters": [{"index": 0, "name": "Dot Size", "default": 0.006},
                           {"index": 1, "name": "Palette", "default": 0, "options": [{"name": "Gold", "value": 3}],
                            "value": "Gold"}]})",
         "1=3.000000 "},
        {"empty", R"({"parameters": {}})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Assignment> out;
        std::string error;
        ASSERT_TRUE(tools::loadPreset(write("p.json", c.document), table(), &out, &error)) << error;
        EXPECT_EQ(values(out), c.expected);
    }
}

TEST_F(Preset, MistakesNameTheFileTheLineAndTheKey) {
    struct Case {
        const char* name;
        std::string document;
        std::string message;  // after "preset '<path>'"
    };
    const Case cases[] = {
        {"unknown name", "{\"parameters\": {\n\"Dot Sise\": 0.01}}",
         " line 2, key \"Dot Sise\": unknown parameter 'Dot Sise'; closest: \"Dot Size\""},
        {"value out of range", "{\"parameters\": {\"Dot Size\": 0.5}}",
         " line 1, key \"Dot Size\": \"Dot Size\" = 0.5 is outside its range 0.0015 to 0.04"},
        {"unknown option", "{\"parameters\": {\"Palette\": \"Purple\"}}",
         " line 1, key \"Palette\": unknown option 'Purple' for \"Palette\""},
        {"boolean value", "{\"parameters\": {\"Dot Size\": true}}",
         " line 1, key \"Dot Size\": the value must be a number or a string, got true or false"},
        {"info entry without a name", "{\"parameters\": [{\"value\": 1}]}",
         " line 1, parameters[0]: an entry with a \"value\" needs a \"name\" string"},
        {"parameters of the wrong kind", "{\"parameters\": 3}", " line 1: \"parameters\" must be an object"},
        {"no parameters", "{\"Dot Size\": 0.01}", ": no \"parameters\" member"},
        {"not an object", "[1]", ": the top level must be an object"},
        {"another format", "{\"format\": \"other\", \"parameters\": {}}", " line 1: \"format\" must be"},
        {"not JSON", "{\"parameters\": {\"Dot Size\": 0.01,}}",
         " is not valid JSON: line 1, column 34: syntax error while parsing object key - unexpected '}'; expected "
         "string literal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write("bad.json", c.document);
        std::vector<Assignment> out;
        std::string error;
        EXPECT_FALSE(tools::loadPreset(path, table(), &out, &error));
        // Position 0 makes this a prefix match: the error must begin with the path and message,
        // while more text may follow, as after "must be".
        EXPECT_EQ(error.find("preset '" + path + "'" + c.message), 0u) << error;
        EXPECT_TRUE(out.empty()) << "a preset applies whole or not at all";
    }
    // A file that cannot be opened has its own wording, without the "preset '<path>'" prefix of
    // the cases above.
    std::vector<Assignment> out;
    std::string error;
    EXPECT_FALSE(tools::loadPreset(dir.path("missing.json"), table(), &out, &error));
    EXPECT_NE(error.find("cannot read preset '" + dir.path("missing.json") + "': No such file"), std::string::npos)
        << error;
}

TEST_F(Preset, SavedValuesReadBackTheSame) {
    // The colour parts are chosen so that #rrggbb could not carry them: 0.1 * 255 = 25.5 would
    // come back as 0.098039 or 0.101961, not 0.100000. The quotes in the title must survive JSON
    // escaping.
    const std::vector<Assignment> saved = {{0, false, 0.0123f, {}}, {1, false, 3.0f, {}}, {2, false, 0.1f, {}},
                                           {3, false, 0.2f, {}},    {4, false, 1.0f, {}}, {5, true, 0, "say \"hi\""}};
    std::string error;
    ASSERT_TRUE(tools::savePreset(dir.path("saved.json"), table(), saved, &error)) << error;
    // The folder holds the preset and nothing else, so saving may not leave a temporary file
    // beside it.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"saved.json"});
    std::vector<Assignment> loaded;
    ASSERT_TRUE(tools::loadPreset(dir.path("saved.json"), table(), &loaded, &error)) << error;
    EXPECT_EQ(values(loaded), values(saved));
    EXPECT_NE(tools::presetText(table(), saved).find("\"Palette\": \"Gold\""), std::string::npos) << "options by label";
}

// Through the tool on the shipped module: an edited `info --json`, --preset and --save-preset.
TEST_F(Preset, ToolRendersTheSameWithPresetAsWithSet) {
    const std::string tool = shellQuote(GLINTARY_TOOL);
    const tool_test::RunResult info = tool_test::run(tool + " info --json");
    ASSERT_EQ(info.exitCode, 0) << info.err;
    std::string edited = info.out;
    // Turns the info output into a preset by giving two entries a value. The searched key ends in
    // a comma, so the new member fits between "name" and whatever follows: "name": "Dot Size",
    // "value": 0.02, and so on. The position is searched afresh for each name, since the first
    // insertion moves later text.
    for (const auto& [name, value] :
         {std::pair<std::string, std::string>{"Palette", "\"Gold\""}, {"Dot Size", "0.02"}}) {
        const std::string key = "\"name\": \"" + name + "\",";
        const std::size_t at = edited.find(key);
        ASSERT_NE(at, std::string::npos);
        edited.insert(at + key.size(), " \"value\": " + value + ",");
    }
    write("edited.json", edited);
    // Twinkling follows the plugin's clock, so it is turned off to make pictures from separate
    // runs comparable.
    const std::string common = " --size 64x36 --set 'Twinkle Speed=0'";
    // Returns decoded pixels, so the comparisons do not depend on the PNG encoding. The checks are
    // EXPECT because gtest's ASSERT macros return without a value, which a lambda returning pixels
    // does not allow.
    auto render = [&](const std::string& arguments, const std::string& out) {
        const tool_test::RunResult r =
            tool_test::run(tool + " render" + common + arguments + " -o " + shellQuote(dir.path(out)));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        tools::Picture p;
        std::string error;
        EXPECT_TRUE(tools::loadPicture(dir.path(out), &p, &error)) << error;
        return p.rgba;
    };
    const auto bySet = render(" --set Palette=Gold --set 'Dot Size=0.02'", "set.png");
    // This run also writes saved.json, which the next check renders from and the end of the test
    // reads, so it has to come first.
    EXPECT_EQ(render(" --preset " + shellQuote(dir.path("edited.json")) + " --save-preset " +
                         shellQuote(dir.path("saved.json")),
                     "preset.png"),
              bySet);
    EXPECT_EQ(render(" --preset " + shellQuote(dir.path("saved.json")), "again.png"), bySet);
    // Guards the equalities above: if the tool ignored both --preset and --set, they would still
    // hold, but then the defaults would look the same too.
    EXPECT_NE(render("", "defaults.png"), bySet);
    // --set applies after the preset.
    EXPECT_EQ(render(" --preset " + shellQuote(dir.path("edited.json")) + " --set Palette=0", "override.png"),
              render(" --set 'Dot Size=0.02'", "override_expected.png"));

    std::ifstream saved(dir.path("saved.json"));
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_NE(text.str().find("\"Palette\": \"Gold\""), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("\"Twinkle Speed\": 0"), std::string::npos) << "every value used: " << text.str();

    // The file is written while the command string is built, hence before the tool starts. A bad
    // value in a preset exits with 1, whereas the same Gap=0.9 given to --set is a usage error
    // with 2.
    const tool_test::RunResult bad =
        tool_test::run(tool + " render --preset " + shellQuote(write("bad.json", "{\"parameters\": {\"Gap\": 0.9}}")) +
                       " -o " + shellQuote(dir.path("bad.png")));
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, "glintary render: preset '" + dir.path("bad.json") +
                           "' line 1, key \"Gap\": \"Gap\" = 0.9 is outside its range 0 to 0.85\n");
    EXPECT_FALSE(std::ifstream(dir.path("bad.png")).good());
}

}  // namespace
