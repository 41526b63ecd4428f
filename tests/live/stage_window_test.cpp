// glintary-live as a performer meets it on stage, under Xvfb with real input: typed values held to
// the parameter's range (and a preset saved after them loads), colours reset like every control,
// the status line's full text and the module's log lines, event buttons struck quickly, the
// program's own --version and --help, the preview sizes, panning at 1:1, the panel hidden with
// Tab and a toolbar that wraps to a narrow window.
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

INSTANTIATE_TEST_SUITE_P(Values, StageTypedValueTest,
                         ::testing::Values(TypedCase{"FloatBelowItsRange", GLINTARY_MODULE, "Rim Light", "-40", 0.0f},
                                           TypedCase{"FloatAboveItsRange", GLINTARY_MODULE, "Gap", "5", 0.85f},
                                           TypedCase{"IntegerAboveItsRange", HOST_TEST_SOURCE, "Sides", "40", 12.0f}),
                         [](const ::testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

// A preset saved while the module holds a value outside its range (here its own default) loads:
// it holds the nearest value a preset takes.
TEST(StagePresetTest, SavedRightAfterAnOutOfRangeDefaultLoads) {
    tool_test::TempDir dir;
    LiveWindow window({"--plugin", BROKEN_DEFAULT_RANGE}, dir.dir());  // Gain: 1.5, its range 0 to 1
    ASSERT_TRUE(window.started()) << window.output();
    const std::string saved = dir.path("saved.json");
    ASSERT_TRUE(live_test::saveValues(window, saved)) << window.output();
    EXPECT_EQ(live_test::presetValues(saved).value("Gain", -1.0), 1.0) << live_test::readText(saved);
    ASSERT_TRUE(window.key("ctrl+o ctrl+a BackSpace") && window.type(saved) && window.key("Return"));
    EXPECT_TRUE(window.waitForOutput("preset applied: " + saved)) << window.output();
    EXPECT_EQ(window.close(), 0) << window.output();
    const tool_test::RunResult r = tool_test::run(std::string(GLINTARY_TOOL) + " render --size 64x36 --plugin " +
                                                  shellQuote(BROKEN_DEFAULT_RANGE) + " --preset " + shellQuote(saved) +
                                                  " -o " + shellQuote(dir.path("r.png")));
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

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

// Moves every channel of the case's editor away from its default, resets it and compares the
// saved values with the defaults `glintary render` saves. `program` runs the window; the module
// is c.module unless `ownModule` (the one beside a Windows build's program).
void expectResetToTheDefaults(const ResetCase& c, const std::vector<std::string>& program, bool ownModule) {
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
    std::vector<std::string> args{"--preset", moved};
    if (!ownModule) args.insert(args.end(), {"--plugin", c.module});
    LiveWindow window(args, dir.dir(), true, program);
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

TEST_P(StageResetTest, PutsEveryChannelBackToItsDefault) {
    expectResetToTheDefaults(GetParam(), {GLINTARY_LIVE}, false);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, StageResetTest,
    ::testing::Values(
        ResetCase{"RgbFromTheMenu", HOST_TEST_SOURCE, "Red", {"Red", "Green", "Blue"}, true},
        ResetCase{"RgbByDoubleClick", HOST_TEST_SOURCE, "Red", {"Red", "Green", "Blue"}, false},
        ResetCase{"HsbaFromTheMenu", HOST_TEST_SOURCE, "Hue", {"Hue", "Saturation", "Brightness", "Alpha"}, true},
        ResetCase{"HsbaByDoubleClick", HOST_TEST_SOURCE, "Hue", {"Hue", "Saturation", "Brightness", "Alpha"}, false},
        ResetCase{
            "EffectColourFromTheMenu", GLINTARY_MODULE, "Color A", {"Color A", "Color A_green", "Color A_blue"}, true}),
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

INSTANTIATE_TEST_SUITE_P(Programs, StageNamingTest,
                         ::testing::Values(NamingCase{"VersionAsItself", shellQuote(GLINTARY_LIVE) + " --version",
                                                      std::string("glintary-live ") + tools::kVersion + " (", ""},
                                           NamingCase{"VersionThroughTheTool",
                                                      shellQuote(GLINTARY_TOOL) + " live --version",
                                                      std::string("glintary ") + tools::kVersion + " (", ""},
                                           NamingCase{"HelpAsItself", shellQuote(GLINTARY_LIVE) + " --help",
                                                      "Usage: glintary-live", "run-by-glintary"},
                                           NamingCase{"HelpThroughTheTool", shellQuote(GLINTARY_TOOL) + " live --help",
                                                      "Usage: glintary live", "run-by-glintary"}),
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
    // The status line's text: the window's line that names the file (others, such as MIDI's, come before it).
    const std::size_t named = output.find(missing);
    const std::size_t start = output.rfind("glintary-live: ", named) + std::string("glintary-live: ").size();
    const std::string line = output.substr(start, output.find('\n', start) - start);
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
    tools::writePicture(shot, window.capture(), &error);  // kept for a look

    ASSERT_TRUE(window.click("Log"));
    Rect logged;
    EXPECT_TRUE(window.waitForRect("log: " + line, &logged)) << "not in the log pane";
    EXPECT_EQ(window.close(), 0) << window.output();
}

// Each strike of an event button fires the event, a quick double strike twice (a double-click
// resets other controls; an event has nothing to reset), and the module's own log lines reach
// the log pane as they come: the events module logs each time its event goes on.
TEST(StageEventTest, EachStrikeFiresAndTheModuleLogsItInTheLogPane) {
    tool_test::TempDir dir;
    LiveWindow window({"--plugin", HOST_TEST_EVENTS}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    ASSERT_TRUE(window.click("Log"));
    Rect logged, flash;
    ASSERT_TRUE(window.click("Flash"));
    EXPECT_TRUE(window.waitForRect("log: Test Events: flash 1", &logged)) << "not in the log pane";
    ASSERT_TRUE(window.rect("Flash", &flash));
    ASSERT_TRUE(window.xdotool("mousemove " + std::to_string(flash.centreX()) + " " + std::to_string(flash.centreY())));
    // A double-click as a hand makes it, each press and release seen by a frame of its own (the
    // two presses are a double-click when the frames come quickly; two strikes either way).
    for (const char* step : {"mousedown 1", "mouseup 1", "mousedown 1", "mouseup 1"})
        ASSERT_TRUE(window.xdotool(step) && window.waitFrames(2));
    EXPECT_TRUE(window.waitForRect("log: Test Events: flash 3", &logged)) << "the double strike did not fire twice";
    EXPECT_TRUE(window.rect("log: Test Events: flash 2", &logged));
    ASSERT_TRUE(window.waitFrames(3));
    EXPECT_FALSE(window.rect("log: Test Events: flash 4", &logged)) << "a line came twice";
    EXPECT_EQ(window.close(), 0) << window.output();
}

// The preview sizes up to the input's own, each once: an input of one of the listed sizes (the
// test picture is made at 640x360) is not listed again at the end.
struct SizesCase {
    const char* name;
    int inputWidth, inputHeight;  // 0: the test picture
    const char* size;             // the input's size, listed after `before`
    const char* before;
};

void PrintTo(const SizesCase& c, std::ostream* os) { *os << c.name; }

class StagePreviewSizesTest : public ::testing::TestWithParam<SizesCase> {};

TEST_P(StagePreviewSizesTest, EachSizeIsListedOnce) {
    const SizesCase& c = GetParam();
    tool_test::TempDir dir;
    std::vector<std::string> args;
    if (c.inputWidth > 0) {
        std::string error;
        ASSERT_TRUE(
            tools::writePicture(dir.path("input.png"), tools::makeTestPicture(c.inputWidth, c.inputHeight), &error))
            << error;
        args.push_back(dir.path("input.png"));
    }
    LiveWindow window(args, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    ASSERT_TRUE(window.click("Preview"));
    Rect size, before;
    ASSERT_TRUE(window.waitForRect(std::string("Preview/") + c.size, &size));
    ASSERT_TRUE(window.rect(std::string("Preview/") + c.before, &before));
    // A label listed twice is recorded where it was drawn last: a row further down.
    EXPECT_GT(size.y, before.y);
    EXPECT_LE(size.y - before.y, size.h + 8) << c.size << " is listed again further down";
    EXPECT_EQ(window.close(), 0) << window.output();
}

INSTANTIATE_TEST_SUITE_P(Inputs, StagePreviewSizesTest,
                         ::testing::Values(SizesCase{"TestPicture", 0, 0, "640x360", "320x180"},
                                           SizesCase{"InputOf1280x720", 1280, 720, "1280x720", "960x540"}),
                         [](const ::testing::TestParamInfo<SizesCase>& info) { return std::string(info.param.name); });

// At 1:1 a picture larger than the view is dragged to pan it: the picture follows the pointer.
TEST(StageViewTest, OneToOnePansByDragging) {
    tool_test::TempDir dir;
    const std::string still = dir.path("still.json");
    live_test::writeText(still, R"({"parameters": {"Twinkle Speed": 0, "Halo Ring": 0}})");  // a picture that stands
    LiveWindow window({"--size", "1920x1080", "--preset", still}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    ASSERT_TRUE(window.click("1:1"));
    Rect shown;
    ASSERT_TRUE(window.eventually([&] { return window.rect("output", &shown) && shown.w == 1920; }));
    const Rect start = shown;
    const tools::Picture before = window.capture();
    for (const char* step : {"mousemove 700 400", "mousedown 1", "mousemove 500 300", "mouseup 1"})
        ASSERT_TRUE(window.xdotool(step)) << step;
    ASSERT_TRUE(window.rect("output", &shown));
    EXPECT_EQ(shown.x, start.x - 200);
    EXPECT_EQ(shown.y, start.y - 100);
    // What was at (700, 400) is now under the pointer at (500, 300).
    const tools::Picture moved = live_test::crop(window.capture(), Rect{450, 250, 200, 150});
    EXPECT_EQ(tool_test::compareRgba(moved.rgba, live_test::crop(before, Rect{650, 350, 200, 150}).rgba, 2).above, 0);
    EXPECT_EQ(window.close(), 0) << window.output();
}

// Below 700 pixels the toolbar wraps to the window's width; Tab hides the panel (and puts the
// keyboard into no text field: S still takes a snapshot), and shows it again.
TEST(StageViewTest, NarrowWindowWrapsTheToolbarAndTabHidesThePanel) {
    tool_test::TempDir dir;
    LiveWindow window({}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    constexpr int kWidth = 600;
    ASSERT_TRUE(window.xdotool("search --name '^glintary live$' windowsize %@ " + std::to_string(kWidth) + " 780"));
    Rect r;
    ASSERT_TRUE(window.eventually([&] { return window.rect("output", &r) && r.x + r.w <= kWidth; }));
    const auto allInside = [&] {
        for (const char* item : {"Fit", "1:1", "Before/after", "Pause", "Step", "Preview", "BPM", "beat", "Input"})
            if (!window.rect(item, &r) || r.x < 0 || r.x + r.w > kWidth) return false;
        return true;
    };
    EXPECT_TRUE(allInside()) << "a toolbar item lies beyond the window's right edge";

    ASSERT_TRUE(window.key("Tab"));
    ASSERT_TRUE(window.eventually([&] { return !window.rect("Reset all", &r); })) << "the panel is still shown";
    ASSERT_TRUE(window.rect("Fit", &r));
    EXPECT_LT(r.x, 100) << "the view does not take the panel's place";
    EXPECT_TRUE(allInside());
    ASSERT_TRUE(window.key("s"));
    EXPECT_TRUE(window.waitForOutput("snapshot saved")) << window.output();
    ASSERT_TRUE(window.key("Tab"));
    EXPECT_TRUE(window.waitForRect("Reset all", &r)) << "the panel does not come back";
    EXPECT_EQ(window.close(), 0) << window.output();
}

// The Windows build's program under Wine: its --version, and a double-click reset of a colour
// (the effect's own, its module beside the program). scripts/test-windows.sh runs it with
// GLINTARY_WINE (the wine command) and GLINTARY_LIVE_EXE (the Windows build's glintary-live.exe);
// in the Linux test run it skips itself.
TEST(StageWineTest, UnderWineVersionAndColourResetByDoubleClick) {
    const char* wine = std::getenv("GLINTARY_WINE");
    const char* exe = std::getenv("GLINTARY_LIVE_EXE");
    if (wine == nullptr || exe == nullptr) GTEST_SKIP() << "needs GLINTARY_WINE and GLINTARY_LIVE_EXE";
    const tool_test::RunResult r = tool_test::run(shellQuote(wine) + " " + shellQuote(exe) + " --version");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(std::string("glintary-live ") + tools::kVersion), std::string::npos) << r.out;
    expectResetToTheDefaults(ResetCase{"EffectColourByDoubleClick",
                                       GLINTARY_MODULE,
                                       "Color A",
                                       {"Color A", "Color A_green", "Color A_blue"},
                                       false},
                             {wine, exe}, true);
}

}  // namespace
