// Undo and redo in glintary-live under Xvfb, driven as a person does (xdotool, drops): after a
// drag, a double-click reset, two quick clicks, a dropped preset and a module swap under --watch,
// every value comes back exactly, read back from presets the window saves (Ctrl+S); values the
// module sets itself are left to it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "testbed/live_window.h"
#include "tests/support/tool_process.h"

namespace {

using live_test::LiveWindow;
using live_test::Rect;
using tool_test::shellQuote;

// Twinkle Speed and Halo Ring at 0: a still picture. Gap away from its default (0.3), so a reset
// moves it.
const char* const kStart = R"({"parameters": {"Twinkle Speed": 0, "Halo Ring": 0, "Gap": 0.7}})";

void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

class UndoWindow {
public:
    UndoWindow(const std::vector<std::string>& args, const tool_test::TempDir& dir,
               const std::vector<std::string>& program = {GLINTARY_LIVE})
        : window(args, dir.dir(), true, program), dir_(dir) {}

    // Every value as the window saves it in a preset (Ctrl+S), by parameter name.
    nlohmann::json values() {
        const std::string path = dir_.path("values-" + std::to_string(++saves_) + ".json");
        EXPECT_TRUE(window.key("ctrl+s ctrl+a BackSpace"));
        EXPECT_TRUE(window.type(path));
        EXPECT_TRUE(window.key("Return"));
        EXPECT_TRUE(window.waitForOutput("preset saved: " + path)) << window.output();
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
        EXPECT_TRUE(json.is_object()) << path;
        return json.is_object() ? json.value("parameters", nlohmann::json::object()) : nlohmann::json::object();
    }

    // Presses the left button over the slider a third of the way along and drags it `dx` pixels
    // as a person does: in small moves, each drawn, for over a second (longer than a double-click
    // takes), so that the drag spans many frames of changing values.
    void drag(const std::string& label, int dx) {
        Rect r;
        ASSERT_TRUE(window.rect(label, &r));
        const int x = r.x + r.w / 3;
        const std::string y = std::to_string(r.centreY());
        ASSERT_TRUE(window.xdotool("mousemove " + std::to_string(x) + " " + y));
        ASSERT_TRUE(window.xdotool("mousedown 1"));
        constexpr int kMoves = 8;
        const auto pressed = std::chrono::steady_clock::now();
        for (int k = 1; k <= kMoves || std::chrono::steady_clock::now() - pressed < std::chrono::seconds(1); ++k)
            ASSERT_TRUE(window.xdotool("mousemove " + std::to_string(x + dx * std::min(k, kMoves) / kMoves) + " " + y));
        ASSERT_TRUE(window.xdotool("mouseup 1"));
    }

    // Double-clicks the control: its reset.
    void doubleClick(const std::string& label) {
        Rect r;
        ASSERT_TRUE(window.rect(label, &r));
        ASSERT_TRUE(window.xdotool("mousemove " + std::to_string(r.x + r.w / 5) + " " + std::to_string(r.centreY())));
        // Both presses in one burst, so that a slow frame between them cannot make them look far apart.
        ASSERT_TRUE(window.xdotool("click --repeat 2 --delay 1 1"));
    }

    LiveWindow window;

private:
    const tool_test::TempDir& dir_;
    int saves_ = 0;
};

// A drag, its undo and redo, then a double-click reset and its undo; in this build's window and
// in the Windows build's under Wine (scripts/test-windows.sh sets GLINTARY_WINE and
// GLINTARY_LIVE_EXE; in the Linux test run that case skips itself).
struct ProgramCase {
    const char* name;
    bool wine;
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

class UndoDragTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(UndoDragTest, UndoAndRedoRestoreExactValuesAfterADragAndAReset) {
    std::vector<std::string> program{GLINTARY_LIVE};
    if (GetParam().wine) {
        const char* wine = std::getenv("GLINTARY_WINE");
        const char* exe = std::getenv("GLINTARY_LIVE_EXE");
        if (wine == nullptr || exe == nullptr) GTEST_SKIP() << "needs GLINTARY_WINE and GLINTARY_LIVE_EXE";
        program = {wine, exe};
    }
    tool_test::TempDir dir;
    writeText(dir.path("start.json"), kStart);
    UndoWindow w({"--preset", dir.path("start.json")}, dir, program);
    ASSERT_TRUE(w.window.started()) << w.window.output();
    const nlohmann::json start = w.values();
    ASSERT_EQ(start.value("Gap", -1.0f), 0.7f) << "the preset at start is where undo stops";

    w.drag("Gap", -60);
    const nlohmann::json dragged = w.values();
    EXPECT_LT(dragged.value("Gap", -1.0f), 0.69f) << "the drag moved nothing";
    ASSERT_TRUE(w.window.key("ctrl+z"));
    EXPECT_EQ(w.values(), start) << "one undo takes back the whole drag";
    ASSERT_TRUE(w.window.key("ctrl+z"));  // nothing before the start
    EXPECT_EQ(w.values(), start);
    ASSERT_TRUE(w.window.key("ctrl+shift+z"));
    EXPECT_EQ(w.values(), dragged);

    w.doubleClick("Gap");
    EXPECT_EQ(w.values().value("Gap", -1.0f), 0.3f) << "the double-click did not reset";
    ASSERT_TRUE(w.window.click("Undo"));
    EXPECT_EQ(w.values(), dragged) << "the click and the reset of a double-click are one step";
    EXPECT_EQ(w.window.close(), 0) << w.window.output();
    for (const char* line : {"undo: Gap", "nothing to undo", "redo: Gap"})
        EXPECT_NE(w.window.output().find(line), std::string::npos) << line << "\n" << w.window.output();
}

INSTANTIATE_TEST_SUITE_P(Programs, UndoDragTest,
                         ::testing::Values(ProgramCase{"Linux", false}, ProgramCase{"UnderWine", true}),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) {
                             return std::string(info.param.name);
                         });

// Two clicks on two sliders a moment apart (quicker than a double-click, but in two places) are two
// steps: one undo takes back only the second.
TEST(UndoStepsTest, QuickClicksOnTwoControlsAreTwoSteps) {
    tool_test::TempDir dir;
    writeText(dir.path("start.json"), kStart);
    UndoWindow w({"--preset", dir.path("start.json")}, dir);
    ASSERT_TRUE(w.window.started()) << w.window.output();
    const nlohmann::json start = w.values();
    Rect gap, size;
    ASSERT_TRUE(w.window.rect("Gap", &gap) && w.window.rect("Dot Size", &size));
    const std::string y = std::to_string(gap.centreY()), sizeY = std::to_string(size.centreY());
    // Each press and release seen by a frame of its own, the second click right after the first.
    for (const std::string& step :
         {"mousemove " + std::to_string(gap.x + gap.w / 5) + " " + y, std::string("mousedown 1"),
          std::string("mouseup 1"), "mousemove " + std::to_string(size.x + size.w * 4 / 5) + " " + sizeY,
          std::string("mousedown 1"), std::string("mouseup 1")})
        ASSERT_TRUE(w.window.xdotool(step) && w.window.waitFrames(2)) << step;
    const nlohmann::json both = w.values();
    ASSERT_NE(both.value("Gap", -1.0f), start.value("Gap", -1.0f)) << "the click on Gap changed nothing";
    ASSERT_NE(both.value("Dot Size", -1.0f), start.value("Dot Size", -1.0f)) << "the click on Dot Size changed nothing";
    ASSERT_TRUE(w.window.key("ctrl+z"));
    const nlohmann::json undone = w.values();
    EXPECT_EQ(undone.value("Dot Size", -1.0f), start.value("Dot Size", -1.0f));
    EXPECT_EQ(undone.value("Gap", -1.0f), both.value("Gap", -1.0f)) << "one undo took back both clicks";
    EXPECT_EQ(w.window.close(), 0) << w.window.output();
}

// A dropped preset changes many values; one undo brings all of them back, redo the preset's.
TEST(UndoWindowTest, UndoOfADroppedPresetRestoresEveryValue) {
    tool_test::TempDir dir;
    writeText(dir.path("start.json"), kStart);
    UndoWindow w({"--preset", dir.path("start.json")}, dir);
    ASSERT_TRUE(w.window.started()) << w.window.output();
    const nlohmann::json start = w.values();
    const std::string gold = dir.path("gold.json");
    writeText(gold, R"({"parameters": {"Palette": "Gold", "Gap": 0.5, "Dot Size": 0.02, "Twinkle Speed": 2}})");
    Rect output;
    ASSERT_TRUE(w.window.rect("output", &output));
    ASSERT_TRUE(w.window.drop(gold, output.centreX(), output.centreY()));
    ASSERT_TRUE(w.window.waitForOutput("preset applied: " + gold)) << w.window.output();
    const nlohmann::json applied = w.values();
    EXPECT_EQ(applied.value("Palette", ""), "Gold");
    ASSERT_TRUE(w.window.key("ctrl+z"));
    EXPECT_EQ(w.values(), start);
    ASSERT_TRUE(w.window.key("ctrl+shift+z"));
    EXPECT_EQ(w.values(), applied);
    EXPECT_EQ(w.window.close(), 0) << w.window.output();
    EXPECT_NE(w.window.output().find("undo: preset gold.json"), std::string::npos) << w.window.output();
}

// Under --watch a rebuilt module replaces the running one; undo brings the previous module back,
// its parameters in the panel with the values they had, and redo the rebuilt one.
TEST(UndoWindowTest, UndoOfAModuleSwapBringsThePreviousModuleAndItsValuesBack) {
    tool_test::TempDir dir;
    writeText(dir.path("start.json"), kStart);
    const std::string module = dir.path("module.so");
    ASSERT_EQ(tool_test::run("cp " + shellQuote(GLINTARY_MODULE) + " " + shellQuote(module)).exitCode, 0);
    UndoWindow w({"--plugin", module, "--watch", "--preset", dir.path("start.json")}, dir);
    ASSERT_TRUE(w.window.started()) << w.window.output();
    w.drag("Dot Size", 40);  // a value of the user's, not the preset's
    const nlohmann::json before = w.values();

    ASSERT_EQ(tool_test::run("cp " + shellQuote(FX_TEST_PLUGIN) + " " + shellQuote(module)).exitCode, 0);
    ASSERT_TRUE(w.window.waitForOutput("loaded the changed module " + module)) << w.window.output();
    Rect r;
    ASSERT_TRUE(w.window.waitForRect("Amount", &r)) << "the rebuilt module's panel";
    const nlohmann::json swapped = w.values();

    ASSERT_TRUE(w.window.key("ctrl+z"));
    ASSERT_TRUE(w.window.waitForRect("Palette", &r)) << "the previous module's panel";
    EXPECT_FALSE(w.window.frame().has("Amount"));
    EXPECT_EQ(w.values(), before);

    ASSERT_TRUE(w.window.key("ctrl+shift+z"));
    ASSERT_TRUE(w.window.waitForRect("Amount", &r));
    EXPECT_EQ(w.values(), swapped);
    EXPECT_EQ(w.window.close(), 0) << w.window.output();
    EXPECT_NE(w.window.output().find("undo: module module.so"), std::string::npos) << w.window.output();
}

// "Frames" is counted by the module itself every frame: undo takes back the user's Mode and leaves
// the count where the module has it, never sending an old count back.
TEST(UndoWindowTest, UndoLeavesTheValuesTheModuleSetsItself) {
    tool_test::TempDir dir;
    UndoWindow w({"--plugin", HOST_TEST_CHANGING}, dir);
    ASSERT_TRUE(w.window.started()) << w.window.output();
    ASSERT_TRUE(w.window.key("space"));  // paused: the count stands but for single steps
    ASSERT_TRUE(w.window.click("Mode") && w.window.click("Mode/Wild"));
    ASSERT_TRUE(w.window.key("period"));
    const nlohmann::json wild = w.values();
    ASSERT_EQ(wild.value("Mode", ""), "Wild");
    ASSERT_GT(wild.value("Frames", 0.0f), 0.0f);
    ASSERT_TRUE(w.window.key("ctrl+z"));
    const nlohmann::json undone = w.values();
    EXPECT_EQ(undone.value("Mode", ""), "Calm");
    EXPECT_EQ(undone.value("Frames", -1.0f), wild.value("Frames", 0.0f));
    EXPECT_EQ(w.window.close(), 0) << w.window.output();
}

}  // namespace
