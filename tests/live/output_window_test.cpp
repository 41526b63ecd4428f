// The output window under Xvfb, whose one screen GLFW reports as one monitor: opened on it (with
// --output-monitor or the toolbar's Output menu), it shows the plugin's output alone, fitted with
// black bars, and equals `glintary render` of the same module, input and settings at that size
// over black; the panel stays in the main window meanwhile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "media/picture.h"
#include "testbed/live_window.h"
#include "tests/support/tool_process.h"

namespace {

using live_test::crop;
using live_test::kScreenHeight;
using live_test::kScreenWidth;
using live_test::LiveWindow;
using live_test::Rect;
using tool_test::shellQuote;

// Twinkle Speed and Halo Ring follow the plugin's clock; at 0 the picture does not depend on time.
const char* const kStill = R"({"parameters": {"Twinkle Speed": 0, "Halo Ring": 0}})";

// `glintary render` of the test picture at width x height with the preset, over black as the
// output window shows the premultiplied output (the PNG holds straight alpha).
tools::Picture renderOverBlack(const tool_test::TempDir& dir, const std::string& preset, int width, int height) {
    const std::string out = dir.path("render.png");
    const tool_test::RunResult r =
        tool_test::run(std::string(GLINTARY_TOOL) + " render --size " + std::to_string(width) + "x" +
                       std::to_string(height) + " --preset " + shellQuote(preset) + " -o " + shellQuote(out));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    tools::Picture picture;
    std::string error;
    EXPECT_TRUE(tools::loadPicture(out, &picture, &error)) << error;
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        uint8_t* p = &picture.rgba[i];
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * p[3] + 127) / 255);
        p[3] = 255;
    }
    return picture;
}

bool sameRect(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// Everything of the screen outside `picture` is black.
long litPixelsOutside(const tools::Picture& screen, const Rect& picture) {
    long lit = 0;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            const bool inside =
                x >= picture.x && x < picture.x + picture.w && y >= picture.y && y < picture.y + picture.h;
            const uint8_t* p = screen.pixel(x, y);
            if (!inside && (p[0] | p[1] | p[2]) != 0) ++lit;
        }
    return lit;
}

// The output window covers the screen: the picture where `picture` says, equal to the render within
// 2/255 per channel, black bars around it. The plugin's output reaches the window a few frames after
// it opens, so the screen is captured again after every frame until it matches.
void expectOutputWindowShows(LiveWindow& window, const tools::Picture& expected, const Rect& picture) {
    Rect shown;
    ASSERT_TRUE(window.eventually([&] { return window.rect("output window", &shown) && shown.w > 0; }))
        << window.output();
    EXPECT_TRUE(sameRect(shown, picture)) << shown.x << "," << shown.y << " " << shown.w << "x" << shown.h;
    tools::Picture screen;
    tool_test::Difference d;
    long lit = 0;
    if (window.eventually([&] {
            screen = window.capture();
            d = tool_test::compareRgba(crop(screen, picture).rgba, expected.rgba, 2);
            lit = litPixelsOutside(screen, picture);
            return screen.width == kScreenWidth && d.above == 0 && lit == 0;
        }))
        return;
    const std::string kept = ::testing::TempDir() + "output-window-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
    std::string error;
    tools::writePicture(kept, screen, &error);
    ADD_FAILURE() << d.above << " channels differ by more than 2/255, the largest by " << d.maximum << "/255; " << lit
                  << " pixels lit outside the picture; the screen: " << kept;
}

struct OutputCase {
    const char* name;
    int width, height;  // the preview size, at which the plugin renders
    bool fromMenu;      // opened with the toolbar's Output menu rather than --output-monitor 1
    Rect picture;       // where it shows on the 1280x800 monitor
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class OutputWindowTest : public ::testing::TestWithParam<OutputCase> {
protected:
    void SetUp() override { std::ofstream(still) << kStill; }
    tool_test::TempDir dir;
    const std::string still = dir.path("still.json");
};

TEST_P(OutputWindowTest, ShowsTheOutputFittedOverBlackWhileThePanelStaysInTheMainWindow) {
    const OutputCase& c = GetParam();
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    std::vector<std::string> args{"--preset", still, "--size", size, "--check-contract"};
    if (!c.fromMenu) args.insert(args.end(), {"--output-monitor", "1"});
    LiveWindow window(args, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    if (c.fromMenu) {
        ASSERT_TRUE(window.click("Output"));
        ASSERT_TRUE(window.click("Output/1"));
    }
    expectOutputWindowShows(window, renderOverBlack(dir, still, c.width, c.height), c.picture);
    const live_test::Frame frame = window.frame();
    EXPECT_TRUE(frame.has("output") && frame.has("Palette") && frame.has("Output"))
        << "the panel, the view and the toolbar are drawn in the main window";
    EXPECT_TRUE(window.waitForOutput("output window on 1: ")) << window.output();

    // O (the keyboard is the output window's: it covers the screen, and the pointer is over it).
    ASSERT_TRUE(window.key("o"));
    EXPECT_TRUE(window.eventually([&] { return !window.frame().has("output window"); })) << window.output();
    EXPECT_TRUE(window.waitForOutput("output window closed")) << window.output();
    EXPECT_EQ(window.close(), 0) << window.output();
    EXPECT_EQ(window.output().find("context contract"), std::string::npos) << window.output();
}

INSTANTIATE_TEST_SUITE_P(Sizes, OutputWindowTest,
                         ::testing::Values(OutputCase{"WiderOnTheMonitorGiven", 1280, 720, false, {0, 40, 1280, 720}},
                                           OutputCase{"TallerFromTheMenu", 720, 800, true, {280, 0, 720, 800}}),
                         [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

// A number with no monitor: a status line, no output window, and the window runs on.
struct AbsentMonitor {
    const char* name;
    const char* number;
    const char* status;
};

class OutputWindowAbsentMonitorTest : public ::testing::TestWithParam<AbsentMonitor> {};

TEST_P(OutputWindowAbsentMonitorTest, GivesAStatusLineAndNoOutputWindow) {
    tool_test::TempDir dir;
    LiveWindow window({"--output-monitor", GetParam().number}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    EXPECT_TRUE(window.waitForOutput(GetParam().status)) << window.output();
    ASSERT_TRUE(window.waitFrames(2));
    EXPECT_FALSE(window.frame().has("output window"));
    EXPECT_EQ(window.close(), 0) << window.output();
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, OutputWindowAbsentMonitorTest,
    ::testing::Values(AbsentMonitor{"PastTheLast", "2",
                                    "no output window: there is no monitor 2; the window system reports 1 (1: "},
                      AbsentMonitor{"Zero", "0", "no output window: there is no monitor 0; "}),
    [](const ::testing::TestParamInfo<AbsentMonitor>& info) { return std::string(info.param.name); });

// The projector's cable pulled during the show: Xvfb's one output switched off with xrandr, as the
// window system reports an unplugged monitor. The output window closes with a status line and the
// main window goes on; once the monitor is back, O opens the output window on it again.
TEST(OutputWindowUnpluggedTest, ClosesWhenItsMonitorGoesAndOReopensItOnceBack) {
    tool_test::TempDir dir;
    LiveWindow window({"--output-monitor", "1"}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    Rect shown;
    ASSERT_TRUE(window.waitForRect("output window", &shown)) << window.output();
    const std::string xrandr = "DISPLAY=" + window.display() + " xrandr ";
    const std::string size = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight);
    ASSERT_EQ(std::system((xrandr + "--fb " + size + " --output screen --off").c_str()), 0);
    EXPECT_TRUE(window.waitForOutput("output window closed: its monitor was disconnected")) << window.output();
    EXPECT_TRUE(window.eventually([&] { return !window.frame().has("output window"); }));
    EXPECT_TRUE(window.frame().has("Palette")) << "the main window goes on";

    ASSERT_EQ(std::system((xrandr + "--output screen --auto").c_str()), 0);
    ASSERT_TRUE(window.key("o"));
    EXPECT_TRUE(window.eventually([&] { return window.rect("output window", &shown) && shown.w > 0; }))
        << window.output();
    EXPECT_EQ(window.close(), 0) << window.output();
}

// The Windows build's window under Wine opens its output window on Wine's one monitor too.
// scripts/test-windows.sh runs it with GLINTARY_WINE and GLINTARY_LIVE_EXE; in the Linux test run it
// skips itself.
TEST(OutputWindowWineTest, UnderWineOutputWindowShowsTheOutputFittedOverBlack) {
    const char* wine = std::getenv("GLINTARY_WINE");
    const char* exe = std::getenv("GLINTARY_LIVE_EXE");
    if (wine == nullptr || exe == nullptr) GTEST_SKIP() << "needs GLINTARY_WINE and GLINTARY_LIVE_EXE";
    tool_test::TempDir dir;
    const std::string still = dir.path("still.json");
    std::ofstream(still) << kStill;
    LiveWindow window({"--preset", still, "--size", "1280x720", "--output-monitor", "1"}, dir.dir(), true, {wine, exe});
    ASSERT_TRUE(window.started()) << window.output();
    expectOutputWindowShows(window, renderOverBlack(dir, still, 1280, 720), Rect{0, 40, 1280, 720});
    ASSERT_TRUE(window.key("o")) << window.output();  // the output window's keys reach the window under Wine too
    EXPECT_TRUE(window.eventually([&] { return !window.frame().has("output window"); })) << window.output();
    EXPECT_EQ(window.close(), 0) << window.output();
}

}  // namespace
