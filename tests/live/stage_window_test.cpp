// glintary-live as a performer meets it on stage, under Xvfb with real input: typed values held to
// the parameter's range (and a preset saved after them loads), colours reset like every control,
// the status line's full text, the program's own --version and --help, the preview sizes, panning
// at 1:1, the panel hidden with Tab and a toolbar that wraps to a narrow window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "glintary_version.h"
#include "media/picture.h"
#include "testbed/live_window.h"
#include "testbed/live_window_steps.h"
#include "tests/support/tool_process.h"

namespace {

using live_test::LiveWindow;
using live_test::Rect;
using tool_test::shellQuote;

// A value typed with Ctrl+click goes in held to the parameter's declared range, and the preset
// saved right after loads, in the window and in `glintary render`.
struct TypedCase {
    const char* name;
    std::string module;
    const char* parameter;
    const char* typed;
    float taken;
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class StageTypedValueTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(StageTypedValueTest, IsHeldToTheRangeAndTheSavedPresetLoads) {
    const TypedCase& c = GetParam();
    tool_test::TempDir dir;
    LiveWindow window({"--plugin", c.module}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    ASSERT_TRUE(live_test::typeInto(window, c.parameter, 10, c.typed));
    const std::string saved = dir.path("typed.json");
    ASSERT_TRUE(live_test::saveValues(window, saved)) << window.output();
    EXPECT_EQ(live_test::presetValues(saved).value(c.parameter, -1.0f), c.taken) << live_test::readText(saved);
    ASSERT_TRUE(window.key("ctrl+o ctrl+a BackSpace") && window.type(saved) && window.key("Return"));
    EXPECT_TRUE(window.waitForOutput("preset applied: " + saved)) << window.output();
    EXPECT_EQ(window.close(), 0) << window.output();
    const tool_test::RunResult r =
        tool_test::run(std::string(GLINTARY_TOOL) + " render --size 64x36 --plugin " + shellQuote(c.module) +
                       " --preset " + shellQuote(saved) + " -o " + shellQuote(dir.path("r.png")));
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Values, StageTypedValueTest,
    ::testing::Values(TypedCase{"FloatBelowItsRange", GLINTARY_MODULE, "Rim Light", "-40", 0.0f},
                      TypedCase{"FloatAboveItsRange", GLINTARY_MODULE, "Gap", "5", 0.85f},
                      TypedCase{"IntegerAboveItsRange", HOST_TEST_SOURCE, "Sides", "40", 12.0f}),
    [](const ::testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

// Every control resets from its context menu and by double-click, a colour editor all of its
// channels: the source's red, green, blue editor and its hue, saturation, brightness, alpha one.
struct ResetCase {
    const char* name;
    std::string module;
    const char* control;                  // the editor's label: its first parameter
    std::vector<const char*> parameters;  // the channels it edits
    bool byMenu;                          // else by double-click on its first field
};

void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.name; }

class StageResetTest : public ::testing::TestWithParam<ResetCase> {};

TEST_P(StageResetTest, PutsEveryChannelBackToItsDefault) {
    const ResetCase& c = GetParam();
    tool_test::TempDir dir;
    const std::string moved = dir.path("moved.json");
    // Every channel away from its default, and a control beside them that must keep its value.
    const bool source = c.module == HOST_TEST_SOURCE;
    live_test::writeText(moved, source ? R"({"parameters": {"Red": 0.2, "Green": 0.9, "Blue": 0.7, "Sides": 9,
                                           "Hue": 0.1, "Saturation": 0.3, "Brightness": 0.4, "Alpha": 0.6}})"
                                       : R"({"parameters": {"Color A": 0.9, "Color A_green": 0.1, "Color A_blue": 0.2,
                                           "Hue Shift": 0.5}})");
    const char* const neighbour = source ? "Sides" : "Hue Shift";
    // The defaults, as `glintary render` saves them.
    const std::string defaults = dir.path("defaults.json");
    const tool_test::RunResult r =
        tool_test::run(std::string(GLINTARY_TOOL) + " render --size 64x36 --plugin " + shellQuote(c.module) +
                       " --save-preset " + shellQuote(defaults) + " -o " + shellQuote(dir.path("r.png")));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    LiveWindow window({"--plugin", c.module, "--preset", moved}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    Rect field;
    ASSERT_TRUE(window.rect(c.control, &field));
    // The menu opens over the colour's swatch (the editor's right end), a double-click lands in its
    // first field.
    const int x = c.byMenu ? field.x + field.w - 6 : field.x + 8;
    const std::string at = std::to_string(x) + " " + std::to_string(field.centreY());
    if (c.byMenu) {
        ASSERT_TRUE(window.xdotool("mousemove " + at) && window.xdotool("click 3"));
        ASSERT_TRUE(window.click(std::string(c.control) + "/Reset")) << "no Reset in the context menu";
    } else {
        ASSERT_TRUE(window.xdotool("mousemove " + at));
        // As a hand double-clicks: two presses a tenth of a second apart, so that ImGui too sees
        // both (and turns the field into a text field, which then must not keep the old value).
        ASSERT_TRUE(window.xdotool("click --repeat 2 --delay 100 1"));
        ASSERT_TRUE(window.xdotool("mousemove 700 600"));  // away, and a click there lets go of any field
        ASSERT_TRUE(window.xdotool("click 1"));
    }
    const std::string saved = dir.path("reset.json");
    ASSERT_TRUE(live_test::saveValues(window, saved)) << window.output();
    EXPECT_EQ(window.close(), 0) << window.output();
    const nlohmann::json values = live_test::presetValues(saved), expected = live_test::presetValues(defaults);
    for (const char* p : c.parameters)
        EXPECT_EQ(values.value(p, -1.0), expected.value(p, -2.0)) << p << ": " << live_test::readText(defaults);
    EXPECT_EQ(values.value(neighbour, -1.0), live_test::presetValues(moved).value(neighbour, -2.0))
        << "another control was reset";
}

INSTANTIATE_TEST_SUITE_P(
    Colours, StageResetTest,
    ::testing::Values(
        ResetCase{"RgbFromTheMenu", HOST_TEST_SOURCE, "Red", {"Red", "Green", "Blue"}, true},
        ResetCase{"RgbByDoubleClick", HOST_TEST_SOURCE, "Red", {"Red", "Green", "Blue"}, false},
        ResetCase{"HsbaFromTheMenu", HOST_TEST_SOURCE, "Hue", {"Hue", "Saturation", "Brightness", "Alpha"}, true},
        ResetCase{"HsbaByDoubleClick", HOST_TEST_SOURCE, "Hue", {"Hue", "Saturation", "Brightness", "Alpha"}, false},
        ResetCase{"EffectColourFromTheMenu", GLINTARY_MODULE, "Color A", {"Color A", "Color A_green", "Color A_blue"},
                  true}),
    [](const ::testing::TestParamInfo<ResetCase>& info) { return std::string(info.param.name); });

// The program names itself: run as itself it is glintary-live, through the tool `glintary live`,
// whose --version is the tool's own line.
struct NamingCase {
    const char* name;
    std::string command;
    std::string shows;   // in standard output
    std::string hidden;  // not in standard output ("" for nothing to check)
};

void PrintTo(const NamingCase& c, std::ostream* os) { *os << c.name; }

class StageNamingTest : public ::testing::TestWithParam<NamingCase> {};

TEST_P(StageNamingTest, HelpAndVersionNameTheProgramThatRuns) {
    const NamingCase& c = GetParam();
    const tool_test::RunResult r = tool_test::run(c.command);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
    if (!c.hidden.empty()) {
        EXPECT_EQ(r.out.find(c.hidden), std::string::npos) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, StageNamingTest,
    ::testing::Values(
        NamingCase{"VersionAsItself", shellQuote(GLINTARY_LIVE) + " --version",
                   std::string("glintary-live ") + tools::kVersion + "\n", ""},
        NamingCase{"VersionThroughTheTool", shellQuote(GLINTARY_TOOL) + " live --version",
                   std::string("glintary ") + tools::kVersion + "\n", ""},
        NamingCase{"HelpAsItself", shellQuote(GLINTARY_LIVE) + " --help", "Usage: glintary-live", "run-by-glintary"},
        NamingCase{"HelpThroughTheTool", shellQuote(GLINTARY_TOOL) + " live --help", "Usage: glintary live",
                   "run-by-glintary"}),
    [](const ::testing::TestParamInfo<NamingCase>& info) { return std::string(info.param.name); });

// A status line longer than the window is cut at its edge: hovering it shows the whole text, and
// the log pane holds it too.
TEST(StageStatusTest, LongLineIsInATooltipAndInTheLog) {
    tool_test::TempDir dir;
    LiveWindow window({"--plugin", HOST_TEST_SOURCE}, dir.dir());  // a short panel: the log pane in sight
    ASSERT_TRUE(window.started()) << window.output();
    // Some 200 characters: far wider than the 1060 pixels of the window.
    const std::string missing = dir.path(std::string(150, 'n') + "/a-picture-that-is-not-there.png");
    ASSERT_TRUE(window.key("ctrl+o ctrl+a BackSpace") && window.type(missing) && window.key("Return"));
    ASSERT_TRUE(window.waitForOutput(missing)) << window.output();
    const std::string output = window.output();
    const std::size_t start = output.find("glintary-live: ") + std::string("glintary-live: ").size();
    const std::string line = output.substr(start, output.find('\n', start) - start);  // the status line's text
    ASSERT_NE(line.find(missing), std::string::npos) << output;

    Rect status;
    ASSERT_TRUE(window.rect("status", &status));
    ASSERT_TRUE(window.xdotool("mousemove " + std::to_string(status.x + 40) + " " + std::to_string(status.centreY())));
    Rect tip;
    ASSERT_TRUE(window.eventually([&] { return window.rect("status tooltip: " + line, &tip); }))
        << "no tooltip with the whole line";
    EXPECT_LE(tip.x + tip.w, 1060) << "the tooltip is cut at the window's edge too";
    EXPECT_GE(tip.x, 0);
    const std::string shot = ::testing::TempDir() + "stage-status-tooltip.png";
    std::string error;
    tools::writePng(shot, window.capture(), &error);  // kept for a look

    ASSERT_TRUE(window.click("Log"));
    Rect logged;
    EXPECT_TRUE(window.waitForRect("log: " + line, &logged)) << "not in the log pane";
    EXPECT_EQ(window.close(), 0) << window.output();
}

}  // namespace
