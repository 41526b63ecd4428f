// glintary-live on stage: Esc closes what is open before it quits, quitting (Esc, Ctrl+Q, the
// window manager's close) with unsaved values asks first, an input that fails to open leaves the
// one shown, and a module is opened from inside the window (Ctrl+M, a drop, the panel's button
// when --plugin gave none). Under Xvfb with real input, each step paced by the frames drawn.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "media/media_kind.h"
#include "media/picture.h"
#include "testbed/live_window.h"
#include "tests/support/tool_process.h"

namespace {

using live_test::LiveWindow;
using live_test::Rect;

void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A value of a preset the window saved (Ctrl+S); -1 when it is not there.
float savedValue(const std::string& path, const std::string& name) {
    const nlohmann::json json = nlohmann::json::parse(readText(path), nullptr, false);
    if (!json.is_object() || !json.contains("parameters") || !json["parameters"].contains(name)) return -1.0f;
    return json["parameters"][name].get<float>();
}

// Ctrl+S, the path typed over the one offered, Enter; true once the window says it saved.
bool savePreset(LiveWindow& window, const std::string& path) {
    return window.key("ctrl+s ctrl+a BackSpace") && window.type(path) && window.key("Return") &&
           window.waitForOutput("preset saved: " + path);
}

// Chooses Gold in the Palette combo: a value that differs from the one at start.
bool changeAValue(LiveWindow& window) { return window.click("Palette") && window.click("Palette/Gold"); }

// Right-clicks the widget (its context menu opens), the button held over whole frames as a person holds it.
bool rightClick(LiveWindow& window, const std::string& label) {
    Rect r;
    return window.waitForRect(label, &r) &&
           window.xdotool("mousemove " + std::to_string(r.centreX()) + " " + std::to_string(r.centreY())) &&
           window.xdotool("mousedown 3") && window.xdotool("mouseup 3");
}

// An action of the performer's that should end the window, or ask first: a key, or the window manager's close.
const char* const kWindowManagerClose = "window manager's close";
bool quitBy(LiveWindow& window, const std::string& action) {
    return action == kWindowManagerClose ? window.closeFromWindowManager() : window.key(action);
}

// --- Esc closes what is open first -----------------------------------------------------------------

struct OpenThing {
    const char* name;
    std::function<bool(LiveWindow&)> open;
    const char* shown;  // the widget that shows it open; "" when it shows none (a text field)
};
void PrintTo(const OpenThing& c, std::ostream* os) { *os << c.name; }

class LiveEscapeTest : public ::testing::TestWithParam<OpenThing> {};

// The first Esc closes it and the window runs on; nothing changed, so the next Esc quits at once.
TEST_P(LiveEscapeTest, ClosesWhatIsOpenThenQuits) {
    const OpenThing& c = GetParam();
    tool_test::TempDir dir;
    LiveWindow window({}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    ASSERT_TRUE(c.open(window));
    Rect r;
    if (*c.shown != '\0') {
        ASSERT_TRUE(window.rect(c.shown, &r)) << "not opened";  // the input's two frames show it
    }
    ASSERT_TRUE(window.key("Escape")) << "Esc quit instead of closing it: " << window.output();
    EXPECT_FALSE(*c.shown != '\0' && window.rect(c.shown, &r)) << "still open";
    EXPECT_FALSE(window.rect("quit/question", &r)) << "asked, with nothing changed";
    window.key("Escape");
    EXPECT_EQ(window.waitForExit(), 0) << window.output();
}

INSTANTIATE_TEST_SUITE_P(
    Open, LiveEscapeTest,
    ::testing::Values(OpenThing{"ComboList", [](LiveWindow& w) { return w.click("Palette"); }, "Palette/Gold"},
                      OpenThing{"ContextMenu", [](LiveWindow& w) { return rightClick(w, "Gap"); }, "Gap/Reset"},
                      OpenThing{"OpenPrompt", [](LiveWindow& w) { return w.key("ctrl+o"); }, "prompt/path"},
                      OpenThing{"ModulePrompt", [](LiveWindow& w) { return w.key("ctrl+m"); }, "prompt/path"},
                      OpenThing{"Help", [](LiveWindow& w) { return w.key("F1"); }, "help"},
                      OpenThing{"TextField", [](LiveWindow& w) { return w.click("BPM") && w.type("9"); }, ""}),
    [](const ::testing::TestParamInfo<OpenThing>& info) { return std::string(info.param.name); });

// --- Quitting with unsaved values asks ----------------------------------------------------------

struct QuitCase {
    const char* name;
    std::string first, second;  // what asks, then what confirms
};
void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class LiveUnsavedQuitTest : public ::testing::TestWithParam<QuitCase> {};

TEST_P(LiveUnsavedQuitTest, AsksThenQuitsOnTheSecondRequest) {
    const QuitCase& c = GetParam();
    tool_test::TempDir dir;
    LiveWindow window({}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    ASSERT_TRUE(changeAValue(window));
    ASSERT_TRUE(quitBy(window, c.first)) << "quit without asking: " << window.output();
    Rect r;
    EXPECT_TRUE(window.rect("quit/question", &r)) << "no question";
    ASSERT_TRUE(window.waitFrames(2)) << "quit while asking";
    quitBy(window, c.second);
    EXPECT_EQ(window.waitForExit(), 0) << window.output();
}

INSTANTIATE_TEST_SUITE_P(Requests, LiveUnsavedQuitTest,
                         ::testing::Values(QuitCase{"EscTwice", "Escape", "Escape"},
                                           QuitCase{"CtrlQTwice", "ctrl+q", "ctrl+q"},
                                           QuitCase{"WindowManagerCloseThenEsc", kWindowManagerClose, "Escape"},
                                           QuitCase{"EscThenWindowManagerClose", "Escape", kWindowManagerClose}),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

// Values saved or loaded as a preset after the change are no longer unsaved: one request quits.
struct SettledCase {
    const char* name;
    std::function<bool(LiveWindow&, const tool_test::TempDir&)> settle;  // after the change
    std::string quit;
};
void PrintTo(const SettledCase& c, std::ostream* os) { *os << c.name; }

class LiveSettledQuitTest : public ::testing::TestWithParam<SettledCase> {};

TEST_P(LiveSettledQuitTest, QuitsAtOnce) {
    const SettledCase& c = GetParam();
    tool_test::TempDir dir;
    LiveWindow window({}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    ASSERT_TRUE(c.settle(window, dir)) << window.output();
    quitBy(window, c.quit);
    Rect r;
    EXPECT_FALSE(window.rect("quit/question", &r)) << "asked";
    EXPECT_EQ(window.waitForExit(), 0) << window.output();
}

INSTANTIATE_TEST_SUITE_P(
    Settled, LiveSettledQuitTest,
    ::testing::Values(SettledCase{"NothingChangedWindowManagerClose",
                                  [](LiveWindow&, const tool_test::TempDir&) { return true; }, kWindowManagerClose},
                      SettledCase{"SavedAsPreset",
                                  [](LiveWindow& w, const tool_test::TempDir& d) {
                                      return changeAValue(w) && savePreset(w, d.path("saved.json"));
                                  },
                                  "Escape"},
                      SettledCase{"SavedFromTheQuestion",
                                  [](LiveWindow& w, const tool_test::TempDir& d) {
                                      const std::string path = d.path("asked.json");
                                      return changeAValue(w) && w.key("Escape") && w.click("quit/save") &&
                                             w.key("ctrl+a BackSpace") && w.type(path) && w.key("Return") &&
                                             w.waitForOutput("preset saved: " + path);
                                  },
                                  "ctrl+q"},
                      SettledCase{"PresetDropped",
                                  [](LiveWindow& w, const tool_test::TempDir& d) {
                                      const std::string preset = d.path("rose.json");
                                      writeText(preset, R"({"parameters": {"Palette": "Rose"}})");
                                      Rect output;
                                      return changeAValue(w) && w.rect("output", &output) &&
                                             w.drop(preset, output.centreX(), output.centreY()) &&
                                             w.waitForOutput("preset applied: " + preset);
                                  },
                                  "Escape"}),
    [](const ::testing::TestParamInfo<SettledCase>& info) { return std::string(info.param.name); });

// "Keep running" leaves the question and the changed value; asked again, it asks again.
TEST(LiveQuitQuestionTest, KeepRunningGoesOnAndAsksAgainLater) {
    tool_test::TempDir dir;
    LiveWindow window({}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    ASSERT_TRUE(changeAValue(window));
    ASSERT_TRUE(window.key("Escape"));
    ASSERT_TRUE(window.click("quit/cancel"));
    Rect r;
    EXPECT_FALSE(window.rect("quit/question", &r));
    ASSERT_TRUE(window.key("Escape"));
    EXPECT_TRUE(window.rect("quit/question", &r));
    EXPECT_EQ(window.close(), 0) << window.output();
}

// --- A failed open keeps the input --------------------------------------------------------------

struct FailedOpen {
    const char* name;
    const char* file;  // in the test's folder; a video file is written as text, which ffmpeg cannot read
    bool dropped;      // else opened with Ctrl+O
    const char* says;  // the status line's start, as the old input's loss said it too
};
void PrintTo(const FailedOpen& c, std::ostream* os) { *os << c.name; }

class LiveFailedOpenTest : public ::testing::TestWithParam<FailedOpen> {};

// The input shows left of the split (opaque: as it is); after the failed open it still does.
TEST_P(LiveFailedOpenTest, KeepsTheInputShownAndSaysWhy) {
    const FailedOpen& c = GetParam();
    tool_test::TempDir dir;
    tools::Picture input = tools::makeTestPicture(640, 360);
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x) {
            std::swap(input.pixel(x, y)[0], input.pixel(x, y)[2]);  // not the test picture a failure brings
            input.pixel(x, y)[3] = 255;
        }
    const std::string shown = dir.path("shown.png"), bad = dir.path(c.file);
    std::string error;
    ASSERT_TRUE(tools::writePicture(shown, input, &error)) << error;
    if (tools::extensionOf(bad) != "png") writeText(bad, "not a video at all");
    LiveWindow window({shown}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    ASSERT_TRUE(window.click("Before/after") && window.click("1:1"));
    Rect output;
    const auto leftHalfShowsInput = [&] {
        if (!window.rect("output", &output) || output.w != 640) return false;
        const tools::Picture screen = window.capture();
        const Rect left{output.x, output.y, 320, 360};
        return tool_test::compareRgba(live_test::crop(screen, left).rgba,
                                      live_test::crop(input, Rect{0, 0, 320, 360}).rgba, 2)
                   .above == 0;
    };
    ASSERT_TRUE(window.eventually(leftHalfShowsInput)) << "the input never showed";

    if (c.dropped)
        ASSERT_TRUE(window.drop(bad, output.centreX() - 100, output.centreY()));
    else
        ASSERT_TRUE(window.key("ctrl+o ctrl+a BackSpace") && window.type(bad) && window.key("Return"));
    ASSERT_TRUE(window.waitForOutput(c.says)) << window.output();
    ASSERT_TRUE(window.waitFrames(2));
    EXPECT_TRUE(leftHalfShowsInput()) << "the input was replaced";
    EXPECT_NE(window.output().find("(keeping '" + shown + "')"), std::string::npos) << window.output();
    EXPECT_EQ(window.close(), 0) << window.output();
}

INSTANTIATE_TEST_SUITE_P(Files, LiveFailedOpenTest,
                         ::testing::Values(FailedOpen{"MissingPictureByCtrlO", "missing.png", false, "cannot read"},
                                           FailedOpen{"BrokenVideoDropped", "broken.mp4", true, "broken.mp4"}),
                         [](const ::testing::TestParamInfo<FailedOpen>& info) { return std::string(info.param.name); });

// --- A module opened from inside the window ---------------------------------------------------

// Pixels of the status line's error colour (a light red) in the picture: text drawn in it.
long errorColouredPixels(const tools::Picture& p) {
    long count = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.pixel(x, y);
            count += c[0] > 150 && c[0] > c[1] + 60 && c[0] > c[2] + 60;
        }
    return count;
}

struct BadPlugin {
    const char* name;
    const char* file;  // in the test's folder: "missing.so" is not there, "text.so" holds text
};
void PrintTo(const BadPlugin& c, std::ostream* os) { *os << c.name; }

class LiveBadPluginTest : public ::testing::TestWithParam<BadPlugin> {};

// The panel shows the loader's error where the parameters would be, and its button opens the
// module prompt; the module typed there runs, with its panel and output.
TEST_P(LiveBadPluginTest, PanelShowsTheErrorAndOpensAModule) {
    tool_test::TempDir dir;
    const std::string bad = dir.path(GetParam().file);
    writeText(dir.path("text.so"), "not a module");
    LiveWindow window({"--plugin", bad}, dir.dir(), false);
    ASSERT_TRUE(window.started()) << window.output();
    EXPECT_TRUE(window.waitForOutput(bad)) << "no status line: " << window.output();
    Rect error;
    ASSERT_TRUE(window.rect("module error", &error)) << "the panel does not say why";
    EXPECT_GT(errorColouredPixels(live_test::crop(window.capture(), error)), 20) << "no error text on the screen";

    ASSERT_TRUE(window.click("Open a module"));
    Rect r;
    ASSERT_TRUE(window.rect("prompt/path", &r)) << "no prompt";
    ASSERT_TRUE(window.key("ctrl+a BackSpace") && window.type(GLINTARY_MODULE) && window.key("Return"));
    ASSERT_TRUE(window.waitForOutput(std::string("module: ") + GLINTARY_MODULE)) << window.output();
    EXPECT_TRUE(window.waitForRect("output", &r)) << window.output();
    EXPECT_TRUE(window.rect("Palette", &r));
    EXPECT_FALSE(window.rect("module error", &r));
    EXPECT_EQ(window.close(), 0) << window.output();
}

INSTANTIATE_TEST_SUITE_P(Plugins, LiveBadPluginTest,
                         ::testing::Values(BadPlugin{"Missing", "missing.so"}, BadPlugin{"NotAModule", "text.so"}),
                         [](const ::testing::TestParamInfo<BadPlugin>& info) { return std::string(info.param.name); });

// Ctrl+M opens a module in place of the running one, values carried over by name (the same
// module opened again: read anew from its file); one that cannot be loaded leaves the running
// one; a dropped module file opens too.
TEST(LiveModuleOpenTest, CtrlMAndADropReplaceTheRunningModule) {
    tool_test::TempDir dir;
    const std::string preset = dir.path("gap.json");
    writeText(preset, R"({"parameters": {"Gap": 0.7}})");
    writeText(dir.path("text.so"), "not a module");
    LiveWindow window({"--plugin", GLINTARY_MODULE, "--preset", preset}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();

    ASSERT_TRUE(window.key("ctrl+m"));
    Rect r;
    ASSERT_TRUE(window.rect("prompt/path", &r)) << "Ctrl+M opened no prompt";
    ASSERT_TRUE(window.key("ctrl+a BackSpace") && window.type(GLINTARY_MODULE) && window.key("Return"));
    ASSERT_TRUE(window.waitForOutput(std::string("module: ") + GLINTARY_MODULE)) << window.output();
    ASSERT_TRUE(savePreset(window, dir.path("carried.json")));
    EXPECT_EQ(savedValue(dir.path("carried.json"), "Gap"), 0.7f);

    ASSERT_TRUE(window.key("ctrl+m ctrl+a BackSpace") && window.type(dir.path("text.so")) && window.key("Return"));
    ASSERT_TRUE(window.waitForOutput("cannot load the new module, keeping the last one: ")) << window.output();
    ASSERT_TRUE(window.waitFrames(2));
    EXPECT_TRUE(window.rect("Palette", &r)) << "the running module went";
    EXPECT_TRUE(window.rect("output", &r));

    ASSERT_TRUE(window.drop(FX_TEST_PLUGIN, r.centreX(), r.centreY()));
    ASSERT_TRUE(window.waitForOutput(std::string("module: ") + FX_TEST_PLUGIN)) << window.output();
    ASSERT_TRUE(window.waitFrames(2));
    EXPECT_TRUE(window.rect("Amount", &r)) << "the panel shows the dropped module's parameters";
    EXPECT_FALSE(window.rect("Palette", &r));
    EXPECT_EQ(window.close(), 0) << window.output();
}

// The Windows build's window under Wine: Esc with an unsaved value asks, a second Esc quits.
// tests/windows/CMakeLists.txt runs it with GLINTARY_WINE and GLINTARY_LIVE_EXE; in the Linux test
// run it skips itself.
TEST(LiveSessionTest, UnderWineEscWithAnUnsavedValueAsksAndASecondEscQuits) {
    const char* wine = std::getenv("GLINTARY_WINE");
    const char* exe = std::getenv("GLINTARY_LIVE_EXE");
    if (wine == nullptr || exe == nullptr) GTEST_SKIP() << "needs GLINTARY_WINE and GLINTARY_LIVE_EXE";
    tool_test::TempDir dir;
    LiveWindow window({}, dir.dir(), true, {wine, exe});
    ASSERT_TRUE(window.started()) << window.output();
    ASSERT_TRUE(changeAValue(window));
    ASSERT_TRUE(window.key("Escape")) << "quit without asking: " << window.output();
    Rect r;
    EXPECT_TRUE(window.rect("quit/question", &r)) << "no question";
    window.key("Escape");
    EXPECT_EQ(window.waitForExit(), 0) << window.output();
}

}  // namespace
