// The live window's preset browser, A/B crossfade and session files, used as a person uses them:
// clicks on the listed presets and slots, a position typed into the crossfader, Ctrl+S and
// Ctrl+Shift+S, and the window started again with --session. Values are read back exactly from the
// presets the window saves.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/picture.h"
#include "testbed/live_window.h"
#include "tests/support/tool_process.h"

namespace {

using live_test::LiveWindow;
using live_test::Rect;

nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path);
    const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << path;
    return json;
}

// Ctrl+click turns the slider into a field; the typed text replaces its value.
void typeIntoSlider(LiveWindow& window, const std::string& label, const std::string& text) {
    Rect r;
    ASSERT_TRUE(window.rect(label, &r)) << label;
    for (const std::string& step :
         {"mousemove " + std::to_string(r.centreX()) + " " + std::to_string(r.centreY()), std::string("keydown ctrl"),
          std::string("mousedown 1"), std::string("mouseup 1"), std::string("keyup ctrl")})
        ASSERT_TRUE(window.xdotool(step)) << step;
    ASSERT_TRUE(window.key("ctrl+a BackSpace"));
    ASSERT_TRUE(window.type(text));
    ASSERT_TRUE(window.key("Return"));
}

// Ctrl+S into `path`; the "parameters" of the preset the window wrote.
nlohmann::json savedValues(LiveWindow& window, const std::string& path) {
    EXPECT_TRUE(window.key("ctrl+s ctrl+a BackSpace"));
    EXPECT_TRUE(window.type(path));
    EXPECT_TRUE(window.key("Return"));
    EXPECT_TRUE(window.waitForOutput("preset saved: " + path)) << window.output();
    return readJson(path).value("parameters", nlohmann::json::object());
}

void loadIntoSlot(LiveWindow& window, const char* slot, const std::string& preset) {
    ASSERT_TRUE(window.click(std::string("Presets/Slot ") + slot));
    ASSERT_TRUE(window.click("Presets/" + preset));
    ASSERT_TRUE(window.waitForOutput(std::string("preset loaded into ") + slot + ": ")) << window.output();
}

// What the window runs: this build's glintary-live, or the Windows build's under Wine
// (tests/windows/CMakeLists.txt runs the *UnderWine* cases with GLINTARY_WINE and GLINTARY_LIVE_EXE;
// in the Linux run they skip themselves).
struct Program {
    const char* name;
    bool underWine;
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

class LivePresetsTest : public ::testing::TestWithParam<Program> {
protected:
    std::vector<std::string> program() const {
        if (!GetParam().underWine) return {GLINTARY_LIVE};
        return {std::getenv("GLINTARY_WINE"), std::getenv("GLINTARY_LIVE_EXE")};
    }
    // `path` as the program writes it: the Windows build makes a path absolute in Windows' form, and
    // Wine's prefix maps / to drive Z:.
    std::string programPath(const std::string& path) const {
        if (!GetParam().underWine) return path;
        std::string windows = "Z:" + path;
        std::replace(windows.begin(), windows.end(), '/', '\\');
        return windows;
    }
    void SetUp() override {
        if (GetParam().underWine &&
            (std::getenv("GLINTARY_WINE") == nullptr || std::getenv("GLINTARY_LIVE_EXE") == nullptr))
            GTEST_SKIP() << "needs GLINTARY_WINE and GLINTARY_LIVE_EXE";
    }
    tool_test::TempDir dir;
};

// The shipped presets are listed; Ember Glow in A and Gold Halo in B at the crossfader's midpoint
// give each float halfway between them and every option of B.
TEST_P(LivePresetsTest, ShippedPresetsAreListedAndTheMidpointBlendsThem) {
    LiveWindow window({}, dir.dir(), true, program());
    ASSERT_TRUE(window.started()) << window.output();
    ASSERT_TRUE(window.click("Presets"));
    for (const char* name : {"Ember Glow", "Ice Crystals", "Galaxy Rays", "Gold Halo"}) {
        Rect r;
        EXPECT_TRUE(window.waitForRect(std::string("Presets/") + name, &r)) << name << " is not listed";
    }
    loadIntoSlot(window, "A", "Ember Glow");
    loadIntoSlot(window, "B", "Gold Halo");
    typeIntoSlider(window, "Presets/Crossfade", "0.5");
    const nlohmann::json blended = savedValues(window, dir.path("midpoint.json"));
    EXPECT_EQ(window.close(), 0) << window.output();

    const nlohmann::json a = readJson(std::string(SHIPPED_PRESETS) + "/ember-glow.json")["parameters"];
    const nlohmann::json b = readJson(std::string(SHIPPED_PRESETS) + "/gold-halo.json")["parameters"];
    int switched = 0, moved = 0;
    for (const auto& [name, fromA] : a.items()) {
        ASSERT_TRUE(b.contains(name) && blended.contains(name)) << name;
        const nlohmann::json& fromB = b[name];
        if (fromA.is_number()) {
            const float expected = 0.5f * fromA.get<float>() + 0.5f * fromB.get<float>();
            EXPECT_EQ(blended[name].get<float>(), expected) << name;
            moved += fromA != fromB;
        } else {
            EXPECT_EQ(blended[name], fromB) << name << ": at the midpoint an option is B's";
            switched += fromA != fromB;
        }
    }
    EXPECT_GT(moved, 0) << "the two presets share every float";
    EXPECT_GT(switched, 0) << "the two presets share every option";
}

// Undo of a crossfader move puts A's values back; the next move of the crossfader gives the
// module its whole blend again, options included, not only the floats that moved since the last.
TEST(LivePresetsUndoTest, AMoveAfterUndoGivesTheWholeBlend) {
    tool_test::TempDir dir;
    LiveWindow window({}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    ASSERT_TRUE(window.click("Presets"));
    loadIntoSlot(window, "A", "Ember Glow");
    loadIntoSlot(window, "B", "Gold Halo");
    typeIntoSlider(window, "Presets/Crossfade", "0.5");
    savedValues(window, dir.path("midpoint.json"));
    ASSERT_TRUE(window.key("ctrl+z"));
    ASSERT_TRUE(window.waitForOutput("undo: ")) << window.output();
    const nlohmann::json a = readJson(std::string(SHIPPED_PRESETS) + "/ember-glow.json")["parameters"];
    const nlohmann::json undone = savedValues(window, dir.path("undone.json"));
    EXPECT_EQ(undone.value("Palette", ""), a.value("Palette", "-")) << "undo did not put A's values back";
    // Typed as ".6": the field takes each keystroke, and "0" on the way would be a move back to A.
    typeIntoSlider(window, "Presets/Crossfade", ".6");
    const nlohmann::json b = readJson(std::string(SHIPPED_PRESETS) + "/gold-halo.json")["parameters"];
    const nlohmann::json moved = savedValues(window, dir.path("moved.json"));
    EXPECT_EQ(window.close(), 0) << window.output();
    int switched = 0;
    for (const auto& [name, fromB] : b.items()) {
        ASSERT_TRUE(a.contains(name) && moved.contains(name)) << name;
        if (fromB.is_number()) {
            const float t = 0.6f, expected = (1.0f - t) * a[name].get<float>() + t * fromB.get<float>();
            EXPECT_EQ(moved[name].get<float>(), expected) << name;
        } else {
            EXPECT_EQ(moved[name], fromB) << name << ": at 0.6 an option is B's";
            switched += a[name] != fromB && undone[name] == a[name];
        }
    }
    EXPECT_GT(switched, 0) << "no option that undo put back to A's and the move has to switch to B's";
}

INSTANTIATE_TEST_SUITE_P(Programs, LivePresetsTest,
                         ::testing::Values(Program{"Linux", false}, Program{"UnderWine", true}),
                         [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

// A session saved with Ctrl+Shift+S into --session's file (missing at start) and opened again with
// --session alone gives the same module, input, values, A/B slots, crossfader and view: the values
// saved as a preset are the same, and saving the session again writes the same file. Under Wine the
// module is the shipped effect's DLL beside the program, which it takes when given none.
class LiveSessionReopenTest : public LivePresetsTest {};

TEST_P(LiveSessionReopenTest, SavedAndReopenedGivesTheSameWindow) {
    const std::string input = dir.path("input.png"), session = dir.path("show.json");
    std::string error;
    ASSERT_TRUE(tools::writePicture(input, tools::makeTestPicture(320, 180), &error)) << error;
    std::vector<std::string> args{input, "--session", session};
    if (!GetParam().underWine) args.insert(args.end(), {"--plugin", GLINTARY_MODULE});

    nlohmann::json first, firstValues;
    {
        LiveWindow window(args, dir.dir(), true, program());
        ASSERT_TRUE(window.started()) << window.output();
        ASSERT_TRUE(window.waitForOutput("new session " + session)) << window.output();
        ASSERT_TRUE(window.click("Presets"));
        loadIntoSlot(window, "A", "Ice Crystals");
        loadIntoSlot(window, "B", "Galaxy Rays");
        typeIntoSlider(window, "Presets/Crossfade", "0.25");
        ASSERT_TRUE(window.click("1:1"));
        ASSERT_TRUE(window.key("ctrl+shift+s"));
        ASSERT_TRUE(window.waitForOutput("session saved: " + session)) << window.output();
        firstValues = savedValues(window, dir.path("first.json"));
        EXPECT_EQ(window.close(), 0) << window.output();
        first = readJson(session);
    }
    if (GetParam().underWine) {
        const std::string module = first.value("module", "");
        const std::string dll = "Ovrin_Glintary.dll";
        EXPECT_TRUE(module.size() > dll.size() && module.compare(module.size() - dll.size(), dll.size(), dll) == 0)
            << module;
    } else {
        EXPECT_EQ(first["module"], std::filesystem::path(GLINTARY_MODULE).lexically_normal().string());
    }
    EXPECT_EQ(first["inputs"]["A"], programPath(input));
    EXPECT_EQ(first["ab"]["crossfade"], 0.25);
    EXPECT_EQ(first["ab"]["A"]["name"], "Ice Crystals");
    EXPECT_EQ(first["controls"], (nlohmann::json{{"midi", nlohmann::json::array()}}));  // nothing learnt yet
    EXPECT_EQ(first["view"]["oneToOne"], true);
    // Mappings as a learn would leave them: the reopened window takes them and saves them again.
    first["controls"] = nlohmann::json::parse(R"({"midi": [{"parameter": "Gap", "cc": 7, "channel": 1},
                                                          {"parameter": "Palette", "note": 60, "channel": 10}]})");
    std::ofstream(session) << first.dump(2);

    tool_test::TempDir again;  // each window keeps its layout file and output in a folder of its own
    LiveWindow window({"--session", session}, again.dir(), true, program());
    ASSERT_TRUE(window.started()) << window.output();
    ASSERT_TRUE(window.waitForOutput("session restored: " + session)) << window.output();
    EXPECT_NE(window.output().find("input: " + programPath(input)), std::string::npos) << window.output();
    EXPECT_EQ(savedValues(window, again.path("second.json")), firstValues);
    ASSERT_TRUE(window.key("ctrl+shift+s"));
    ASSERT_TRUE(window.waitForOutput("session saved: " + session)) << window.output();
    EXPECT_EQ(window.close(), 0) << window.output();
    nlohmann::json second = readJson(session);
    first.erase("preset");  // the first run had none; the second has the preset it saved
    second.erase("preset");
    EXPECT_EQ(second, first);
}

INSTANTIATE_TEST_SUITE_P(Programs, LiveSessionReopenTest,
                         ::testing::Values(Program{"Linux", false}, Program{"UnderWine", true}),
                         [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

// A session whose module and input are gone: a status line for each, the window's own module and
// the test picture, and the session's values.
TEST(LiveSessionTest, MissingModuleAndInputAreSaidAndTheRestRestored) {
    tool_test::TempDir dir;
    const std::string session = dir.path("old.json"), gone = dir.path("gone.png");
    std::ofstream(session) << nlohmann::json{{"format", "glintary-live-session"},
                                             {"module", dir.path("gone.so")},
                                             {"inputs", {{"A", gone}}},
                                             {"parameters", {{"Gap", 0.7}, {"Palette", "Rose"}}}}
                                  .dump();
    LiveWindow window({"--session", session}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    // The last line of the restore keeps both on the status line.
    ASSERT_TRUE(window.waitForOutput("session restored: " + session + "; the session's module " + dir.path("gone.so") +
                                     " no longer exists; the session's input " + gone + " no longer exists"))
        << window.output();
    const nlohmann::json values = savedValues(window, dir.path("values.json"));
    EXPECT_EQ(window.close(), 0) << window.output();
    EXPECT_EQ(values.value("Gap", -1.0f), 0.7f);
    EXPECT_EQ(values.value("Palette", ""), "Rose");
}

// A session file that cannot be read is said and left alone: saving the session asks where.
TEST(LiveSessionTest, UnreadableSessionIsSaidAndNotOverwritten) {
    tool_test::TempDir dir;
    const std::string session = dir.path("typo.json"), text = R"({"format": "glintary-live-session", "bpm": 0,})";
    std::ofstream(session) << text;
    LiveWindow window({"--session", session}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    EXPECT_TRUE(window.waitForOutput("session '" + session + "' is not valid JSON")) << window.output();
    ASSERT_TRUE(window.key("ctrl+shift+s"));
    Rect prompt;
    EXPECT_TRUE(window.waitForRect("prompt/path", &prompt)) << "no prompt for where to save";
    ASSERT_TRUE(window.key("Escape"));
    EXPECT_EQ(window.close(), 0) << window.output();
    std::ifstream in(session);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

}  // namespace
