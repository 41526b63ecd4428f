// glintary-live under Xvfb with real input (xdotool, our own XDND sender) and screen captures,
// checked against `glintary render` of the same module, input, size and settings.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "checkerboard.h"
#include "media/ffmpeg_video.h"
#include "media/picture.h"
#include "testbed/live_window.h"
#include "testbed/live_window_steps.h"
#include "tests/support/tool_process.h"

namespace {

using live_test::crop;
using live_test::LiveWindow;
using live_test::presetValues;
using live_test::Rect;
using live_test::writeText;
using tool_test::shellQuote;

// Twinkle Speed and Halo Ring follow the plugin's clock; at 0 the picture does not depend on time.
const char* const kStill = R"({"parameters": {"Twinkle Speed": 0, "Halo Ring": 0}})";

// `glintary render` over the test picture at 640x360 with the preset (none when "") and --set values.
tools::Picture render(const tool_test::TempDir& dir, const std::string& preset, const std::string& sets) {
    const std::string out = dir.path("render.png");
    const std::string presetOption = preset.empty() ? "" : " --preset " + shellQuote(preset);
    const tool_test::RunResult r = tool_test::run(std::string(GLINTARY_TOOL) + " render --size 640x360" + presetOption +
                                                  sets + " -o " + shellQuote(out));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    tools::Picture picture;
    std::string error;
    EXPECT_TRUE(tools::loadPicture(out, &picture, &error)) << error;
    return picture;
}

// The straight-alpha picture over the window's checkerboard, as the window composites it.
tools::Picture overChecker(const tools::Picture& p) {
    tools::Picture out = p;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* s = p.pixel(x, y);
            const uint8_t* back = live::checkerColour(x, y);
            uint8_t* d = out.pixel(x, y);
            for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * s[3] + back[c] * (255 - s[3]) + 127) / 255);
            d[3] = 255;
        }
    return out;
}

// Switches the view to 1:1 and waits until the window shows it.
Rect oneToOne(LiveWindow& window) {
    EXPECT_TRUE(window.click("1:1"));
    Rect r;
    window.eventually([&] { return window.rect("output", &r) && r.w == 640; });
    EXPECT_EQ(r.w, 640);
    EXPECT_EQ(r.h, 360);
    return r;
}

// The output area at 1:1 on the screen (within `part` of it) becomes `expected` within 2/255 per
// channel. A new input reaches the screen a few frames after it is opened, so the screen is
// captured again after every frame until it matches.
void expectScreenBecomes(LiveWindow& window, const tools::Picture& expected, Rect part = Rect{0, 0, 640, 360}) {
    const Rect output = oneToOne(window);
    const Rect area{output.x + part.x, output.y + part.y, part.w, part.h};
    const tools::Picture wanted = crop(expected, part);
    tool_test::Difference d;
    tools::Picture screen;
    if (window.eventually([&] {
            screen = window.capture();
            d = tool_test::compareRgba(crop(screen, area).rgba, wanted.rgba, 2);
            return d.above == 0;
        }))
        return;
    // The last capture is kept for a look: the test's folder goes, the system's temporary one stays.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');  // a parameterised test's name holds a slash
    const std::string kept = ::testing::TempDir() + "live-window-" + name + ".png";
    std::string error;
    tools::writePicture(kept, screen, &error);
    ADD_FAILURE() << d.above << " channels differ by more than 2/255, the largest by " << d.maximum
                  << "/255; the screen: " << kept;
}

class LiveWindowTest : public ::testing::Test {
protected:
    void SetUp() override { writeText(still, kStill); }
    tool_test::TempDir dir;
    const std::string still = dir.path("still.json");
};

TEST_F(LiveWindowTest, OutputAtOneToOneEqualsRenderOverTheCheckerboard) {
    LiveWindow window({"--preset", still, "--check-contract"}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    expectScreenBecomes(window, overChecker(render(dir, still, "")));
    EXPECT_EQ(window.close(), 0);
    EXPECT_EQ(window.output().find("context contract"), std::string::npos) << window.output();
}

// Space holds a moving picture; "." (Step) then renders one more frame and holds that.
TEST_F(LiveWindowTest, PauseHoldsThePictureAndStepAdvancesOneFrame) {
    writeText(still, R"({"parameters": {"Twinkle Speed": 5}})");  // twinkles follow the plugin's clock
    LiveWindow window({"--preset", still}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    const Rect r = oneToOne(window);
    const auto shown = [&] { return crop(window.capture(), r); };
    const auto differ = [](const tools::Picture& a, const tools::Picture& b) {
        return tool_test::compareRgba(a.rgba, b.rgba, 2).above > 0;
    };
    // Each input returns once two frames that began after it are on the screen, so the picture
    // then shown is the one that stays.
    const auto sameOver = [&](const tools::Picture& picture, int frames) {
        return window.waitFrames(frames) && !differ(picture, shown());
    };
    const tools::Picture before = shown();
    ASSERT_TRUE(window.eventually([&] { return differ(before, shown()); }))
        << "the picture does not move while running";

    ASSERT_TRUE(window.key("space"));
    const tools::Picture paused = shown();
    EXPECT_TRUE(sameOver(paused, 10)) << "the paused picture changed";

    ASSERT_TRUE(window.key("period"));
    const tools::Picture stepped = shown();
    EXPECT_TRUE(differ(paused, stepped)) << "a step rendered no new frame";
    EXPECT_TRUE(sameOver(stepped, 10)) << "the picture moves on after a step";
    EXPECT_EQ(window.close(), 0);
}

// The preview size combo offers sizes up to the input's own and renders at the chosen one.
struct PreviewCase {
    const char* name;
    int inputWidth, inputHeight;  // 0: the built-in test picture, made at the preview size (640x360)
    const char* choice;
    int width, height;
};

class LivePreviewSizeTest : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(LivePreviewSizeTest, ChosenSizeIsTheOutputAreasSize) {
    const PreviewCase& c = GetParam();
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
    ASSERT_TRUE(window.click("1:1"));
    ASSERT_TRUE(window.click("Preview"));
    Rect r;
    ASSERT_TRUE(window.waitForRect(std::string("Preview/") + c.choice, &r)) << "not offered";
    EXPECT_FALSE(window.rect("Preview/960x540", &r)) << "a size above the input's is offered";
    ASSERT_TRUE(window.click(std::string("Preview/") + c.choice));
    window.eventually([&] { return window.rect("output", &r) && r.w == c.width; });
    EXPECT_EQ(r.w, c.width);
    EXPECT_EQ(r.h, c.height);
    EXPECT_EQ(window.close(), 0) << window.output();
}

INSTANTIATE_TEST_SUITE_P(Sizes, LivePreviewSizeTest,
                         ::testing::Values(PreviewCase{"Smaller", 0, 0, "320x180", 320, 180},
                                           PreviewCase{"InputsOwnSize", 800, 450, "800x450", 800, 450}),
                         [](const ::testing::TestParamInfo<PreviewCase>& info) {
                             return std::string(info.param.name);
                         });

// The Windows build's window under Wine: its output area at 1:1 equals this build's render over the
// checkerboard, as the Linux window's does. scripts/test-windows.sh runs it with GLINTARY_WINE (the
// wine command) and GLINTARY_LIVE_EXE (the Windows build's glintary-live.exe); in the Linux test run
// it skips itself.
TEST_F(LiveWindowTest, UnderWineOutputAtOneToOneEqualsRenderOverTheCheckerboard) {
    const char* wine = std::getenv("GLINTARY_WINE");
    const char* exe = std::getenv("GLINTARY_LIVE_EXE");
    if (wine == nullptr || exe == nullptr) GTEST_SKIP() << "needs GLINTARY_WINE and GLINTARY_LIVE_EXE";
    LiveWindow window({"--preset", still}, dir.dir(), true, {wine, exe});
    ASSERT_TRUE(window.started()) << window.output();
    expectScreenBecomes(window, overChecker(render(dir, still, "")));
    EXPECT_EQ(window.close(), 0) << window.output();
}

// Ctrl+O opens a picture; the before/after split shows it, as it is, left of the middle.
TEST_F(LiveWindowTest, OpenedPictureShowsLeftOfTheSplit) {
    tools::Picture input = tools::makeTestPicture(640, 360);
    for (int y = 0; y < 360; ++y)  // not the test picture the window starts with
        for (int x = 0; x < 640; ++x) std::swap(input.pixel(x, y)[0], input.pixel(x, y)[2]);
    std::string error;
    ASSERT_TRUE(tools::writePicture(dir.path("swapped.png"), input, &error)) << error;
    LiveWindow window({"--preset", still}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    ASSERT_TRUE(window.click("Before/after"));
    ASSERT_TRUE(window.key("ctrl+o ctrl+a BackSpace"));
    ASSERT_TRUE(window.type(dir.path("swapped.png")));
    ASSERT_TRUE(window.key("Return"));
    ASSERT_TRUE(window.waitForOutput("input: " + dir.path("swapped.png"))) << window.output();
    expectScreenBecomes(window, overChecker(input), Rect{0, 0, 320, 360});
    EXPECT_EQ(window.close(), 0);
}

// A double-click puts a slider back to its default.
TEST_F(LiveWindowTest, DoubleClickResetsASlider) {
    writeText(still, R"({"parameters": {"Twinkle Speed": 0, "Halo Ring": 0, "Gap": 0.7}})");
    LiveWindow window({"--preset", still}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    Rect gap;
    ASSERT_TRUE(window.rect("Gap", &gap));
    ASSERT_TRUE(window.xdotool("mousemove " + std::to_string(gap.x + gap.w / 5) + " " + std::to_string(gap.centreY())));
    // The window times the presses as it takes them from the display, once a frame: both go in
    // one burst, so a slow frame between them cannot make them look far apart.
    ASSERT_TRUE(window.xdotool("click --repeat 2 --delay 1 1"));
    const std::string saved = dir.path("reset.json");
    ASSERT_TRUE(window.key("ctrl+s ctrl+a BackSpace"));
    ASSERT_TRUE(window.type(saved));
    ASSERT_TRUE(window.key("Return"));
    ASSERT_TRUE(window.waitForOutput("preset saved")) << window.output();
    EXPECT_EQ(window.close(), 0);
    EXPECT_EQ(presetValues(saved).value("Gap", -1.0f), 0.3f);
}

TEST_F(LiveWindowTest, ChoosingGoldInThePaletteComboGivesRendersGold) {
    LiveWindow window({"--preset", still}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    ASSERT_TRUE(window.click("Palette"));
    ASSERT_TRUE(window.click("Palette/Gold"));
    expectScreenBecomes(window, overChecker(render(dir, still, " --set Palette=Gold")));
    EXPECT_EQ(window.close(), 0);
}

TEST_F(LiveWindowTest, DraggedSliderMovesOnlyItsValueInTheSavedPreset) {
    LiveWindow window({"--preset", still}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    Rect gap;
    ASSERT_TRUE(window.rect("Gap", &gap));
    const std::string y = std::to_string(gap.centreY());
    ASSERT_TRUE(window.xdotool("mousemove " + std::to_string(gap.x + gap.w / 3) + " " + y));
    ASSERT_TRUE(window.xdotool("mousedown 1"));
    ASSERT_TRUE(window.xdotool("mousemove " + std::to_string(gap.x + gap.w / 3 + 60) + " " + y));
    ASSERT_TRUE(window.xdotool("mouseup 1"));
    const std::string saved = dir.path("saved.json");
    ASSERT_TRUE(window.key("ctrl+a"));  // nothing: Ctrl+A is no shortcut
    ASSERT_TRUE(window.key("ctrl+s"));
    ASSERT_TRUE(window.key("ctrl+a BackSpace"));
    ASSERT_TRUE(window.type(saved));
    ASSERT_TRUE(window.key("Return"));
    ASSERT_TRUE(window.waitForOutput("preset saved")) << window.output();
    EXPECT_EQ(window.close(), 0);

    const std::string reference = dir.path("reference.json");
    tool_test::RunResult r =
        tool_test::run(std::string(GLINTARY_TOOL) + " render --size 64x36 --preset " + shellQuote(still) +
                       " --save-preset " + shellQuote(reference) + " -o " + shellQuote(dir.path("r.png")));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    nlohmann::json moved = presetValues(saved), expected = presetValues(reference);
    ASSERT_TRUE(moved.contains("Gap"));
    EXPECT_GT(moved["Gap"].get<double>(), expected["Gap"].get<double>() + 0.01);
    moved.erase("Gap");
    expected.erase("Gap");
    EXPECT_EQ(moved, expected);
}

TEST_F(LiveWindowTest, CtrlClickAndTypingSetsExactlyThatValue) {
    LiveWindow window({"--preset", still}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    Rect size;
    ASSERT_TRUE(window.rect("Dot Size", &size));
    for (const std::string& step :
         {"mousemove " + std::to_string(size.centreX()) + " " + std::to_string(size.centreY()),
          std::string("keydown ctrl"), std::string("mousedown 1"), std::string("mouseup 1"), std::string("keyup ctrl")})
        ASSERT_TRUE(window.xdotool(step)) << step;
    ASSERT_TRUE(window.key("ctrl+a BackSpace"));
    ASSERT_TRUE(window.type("0.0125"));
    ASSERT_TRUE(window.key("Return"));
    const std::string saved = dir.path("typed.json");
    ASSERT_TRUE(window.key("ctrl+s ctrl+a BackSpace"));
    ASSERT_TRUE(window.type(saved));
    ASSERT_TRUE(window.key("Return"));
    ASSERT_TRUE(window.waitForOutput("preset saved")) << window.output();
    EXPECT_EQ(window.close(), 0);
    EXPECT_EQ(presetValues(saved).value("Dot Size", -1.0f), 0.0125f);
}

// S saves the output at the input's full size; R records the preview in real time, and the file
// holds as many frames, at 25 a second, as the window says it recorded.
TEST_F(LiveWindowTest, SnapshotAtTheInputsFullSizeAndRecordingOfThePreview) {
    tools::Picture input = tools::makeTestPicture(800, 450);
    std::string error;
    ASSERT_TRUE(tools::writePicture(dir.path("input.png"), input, &error)) << error;
    LiveWindow window({dir.path("input.png"), "--preset", still}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    ASSERT_TRUE(window.key("s"));
    ASSERT_TRUE(window.waitForOutput("snapshot saved")) << window.output();
    ASSERT_TRUE(window.key("r"));
    ASSERT_TRUE(window.eventually([&] { return window.frame().recorded >= 10; })) << window.output();
    ASSERT_TRUE(window.key("r"));
    const std::string saved = "recording saved: " + dir.path("glintary-live-0001.mp4") + " (";
    ASSERT_TRUE(window.waitForOutput(saved)) << window.output();
    const long recorded = std::atol(window.output().c_str() + window.output().find(saved) + saved.size());
    EXPECT_GE(recorded, 10) << window.output();
    EXPECT_EQ(window.frame().recorded, -1) << "still recording";
    ASSERT_TRUE(window.key("F1"));  // the help overlay, then fullscreen and back: nothing crashes
    Rect help;
    EXPECT_TRUE(window.waitForRect("help", &help));
    ASSERT_TRUE(window.key("F1 f f"));
    EXPECT_EQ(window.close(), 0);
    tools::Picture snapshot;
    ASSERT_TRUE(tools::loadPicture(dir.path("glintary-live-0001.png"), &snapshot, &error)) << error;
    EXPECT_EQ(snapshot.width, 800);
    EXPECT_EQ(snapshot.height, 450);
    tools::VideoInfo recording;
    ASSERT_TRUE(tools::probeVideo(dir.path("glintary-live-0001.mp4"), tools::FrameRate{25, 1}, &recording, &error))
        << error;
    EXPECT_EQ(recording.width, 640);
    EXPECT_EQ(recording.height, 360);
    EXPECT_EQ(recording.rate.text(), "25");
    if (recording.frames >= 0) {
        EXPECT_EQ(recording.frames, recorded);
    }
    EXPECT_NEAR(recording.seconds, recorded / 25.0, 1.0 / 25);
}

TEST_F(LiveWindowTest, DroppedPresetIsApplied) {
    LiveWindow window({"--preset", still}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    const std::string gold = dir.path("gold.json");
    writeText(gold, R"({"parameters": {"Twinkle Speed": 0, "Halo Ring": 0, "Palette": "Gold"}})");
    Rect output;
    ASSERT_TRUE(window.rect("output", &output));
    EXPECT_TRUE(window.drop(gold, output.centreX(), output.centreY()));
    ASSERT_TRUE(window.waitForOutput("preset applied: " + gold)) << window.output();
    expectScreenBecomes(window, overChecker(render(dir, gold, "")));
    EXPECT_EQ(window.close(), 0);
}

// A video and an image sequence play, and loop: the screen shows a picture, then another, then
// one it showed before, which only a clip that starts again does (each of its frames differs).
struct MovingInput {
    const char* name;
    const char* file;  // opened as given; the test makes it first
};

class LiveMovingInputTest : public ::testing::TestWithParam<MovingInput> {};

TEST_P(LiveMovingInputTest, PlaysAndLoops) {
    tool_test::TempDir dir;
    const std::string path = dir.path(GetParam().file);
    // ffmpeg's test source: an H.264 video, or numbered PNG pictures.
    const tool_test::RunResult made = tool_test::run(
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x90:rate=25 -frames:v 10 " + shellQuote(path));
    ASSERT_EQ(made.exitCode, 0) << made.err;
    writeText(dir.path("still.json"), kStill);
    LiveWindow window({path, "--preset", dir.path("still.json")}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    EXPECT_TRUE(window.waitForOutput("input: " + path)) << window.output();
    Rect r;
    ASSERT_TRUE(window.waitForRect("output", &r));
    const auto same = [](const tools::Picture& a, const tools::Picture& b) {
        return tool_test::compareRgba(a.rgba, b.rgba, 2).above == 0;
    };
    std::vector<tools::Picture> shown;  // each picture seen, in order, none the same as the one before
    const bool looped = window.eventually([&] {
        const tools::Picture now = crop(window.capture(), r);
        if (!shown.empty() && same(now, shown.back())) return false;
        for (const tools::Picture& earlier : shown)
            if (same(now, earlier)) return true;
        shown.push_back(now);
        return false;
    });
    EXPECT_TRUE(looped) << shown.size() << " different pictures, none shown again";
    EXPECT_EQ(window.close(), 0) << window.output();
    EXPECT_EQ(window.output().find("holds no frames"), std::string::npos) << window.output();
}

INSTANTIATE_TEST_SUITE_P(Inputs, LiveMovingInputTest,
                         ::testing::Values(MovingInput{"Video", "clip.mp4"}, MovingInput{"Sequence", "frame_%03d.png"}),
                         [](const ::testing::TestParamInfo<MovingInput>& info) {
                             return std::string(info.param.name);
                         });

// --watch: a rebuilt module replaces the running one (values kept by name); a module that fails
// to load leaves the last good one running and says why.
TEST(LiveWatchTest, SwapsToTheRebuiltModuleAndKeepsTheLastGoodOne) {
    tool_test::TempDir dir;
    const std::string module = dir.path("module.so");
    ASSERT_EQ(tool_test::run("cp " + shellQuote(GLINTARY_MODULE) + " " + shellQuote(module)).exitCode, 0);
    LiveWindow window({"--plugin", module, "--watch"}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    Rect r;
    ASSERT_TRUE(window.rect("Palette", &r));

    ASSERT_EQ(tool_test::run("cp " + shellQuote(FX_TEST_PLUGIN) + " " + shellQuote(module)).exitCode, 0);
    ASSERT_TRUE(window.waitForOutput("loaded the changed module " + module)) << window.output();
    ASSERT_TRUE(window.waitFrames(2));  // the module is loaded at the start of a frame, which draws its panel
    live_test::Frame frame = window.frame();
    EXPECT_TRUE(frame.has("Amount")) << "the panel shows the new module's parameters";
    EXPECT_TRUE(frame.has("Label"));
    EXPECT_FALSE(frame.has("Palette")) << "the old module's parameters are gone";

    writeText(module, "not a module any more");
    ASSERT_TRUE(window.waitForOutput("cannot load the new module, keeping the last one: ")) << window.output();
    ASSERT_TRUE(window.waitFrames(2));
    EXPECT_TRUE(window.frame().has("Amount"));
    EXPECT_EQ(window.close(), 0) << window.output();
}

TEST(LiveCommandTest, GlintaryLiveRunsTheWindowProgramBesideTheTool) {
    const tool_test::RunResult r = tool_test::run(std::string(GLINTARY_TOOL) + " live --help");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("--layout-file"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--no-host-glew"), std::string::npos) << r.out;
}

// A module that relies on its host to load GL entry points through GLEW is hosted as the other
// commands host it: GLEW initialised in the window's context before the module's first call, also
// for a module swapped in under --watch. Its output equals `glintary render` of it, and the window
// closes cleanly. --no-host-glew is taken by glintary-live and by `glintary live`.
struct HostGlewCase {
    const char* name;
    std::vector<std::string> program;  // what runs the window
    std::string module;                // --plugin
    std::string swappedIn;             // copied over the module under --watch once the window runs; "" for none
    std::vector<std::string> flags;
};

void PrintTo(const HostGlewCase& c, std::ostream* os) { *os << c.name; }

class LiveHostGlewTest : public ::testing::TestWithParam<HostGlewCase> {};

TEST_P(LiveHostGlewTest, ModuleOutputShowsAndTheWindowClosesCleanly) {
    const HostGlewCase& c = GetParam();
    tool_test::TempDir dir;
    const std::string still = dir.path("still.json");
    writeText(still, kStill);
    const std::string shown = c.swappedIn.empty() ? c.module : c.swappedIn;
    const std::string preset = shown == GLINTARY_MODULE ? still : "";  // our module's clock held still
    // An opaque input: the red-blue swap passes the test picture's straight-alpha corner through
    // unpremultiplied, which a window and a PNG composite differently.
    tools::Picture opaque = tools::makeTestPicture(640, 360);
    for (std::size_t i = 3; i < opaque.rgba.size(); i += 4) opaque.rgba[i] = 255;
    const std::string input = dir.path("opaque.png");
    std::string error;
    ASSERT_TRUE(tools::writePicture(input, opaque, &error)) << error;
    std::vector<std::string> args{input, "--plugin", c.module, "--check-contract"};
    if (!preset.empty()) args.insert(args.end(), {"--preset", preset});
    if (!c.swappedIn.empty()) {
        args[2] = dir.path("module.so");
        ASSERT_EQ(tool_test::run("cp " + shellQuote(c.module) + " " + shellQuote(args[2])).exitCode, 0);
        args.push_back("--watch");
    }
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    LiveWindow window(args, dir.dir(), true, c.program);
    ASSERT_TRUE(window.started()) << window.output();
    if (!c.swappedIn.empty()) {
        ASSERT_EQ(tool_test::run("cp " + shellQuote(c.swappedIn) + " " + shellQuote(args[2])).exitCode, 0);
        ASSERT_TRUE(window.waitForOutput("loaded the changed module " + args[2])) << window.output();
    }
    expectScreenBecomes(window,
                        overChecker(render(dir, preset, " --plugin " + shellQuote(shown) + " " + shellQuote(input))));
    EXPECT_EQ(window.close(), 0) << window.output();
    EXPECT_EQ(window.output().find("context contract"), std::string::npos) << window.output();
}

INSTANTIATE_TEST_SUITE_P(
    Modules, LiveHostGlewTest,
    ::testing::Values(
        HostGlewCase{"GlewReliantModule", {GLINTARY_LIVE}, GLEW_RELIANT, "", {}},
        HostGlewCase{"GlewReliantModuleSwappedInUnderWatch", {GLINTARY_LIVE}, GLINTARY_MODULE, GLEW_RELIANT, {}},
        HostGlewCase{
            "NoHostGlewThroughGlintaryLive", {GLINTARY_TOOL, "live"}, GLINTARY_MODULE, "", {"--no-host-glew"}}),
    [](const ::testing::TestParamInfo<HostGlewCase>& info) { return std::string(info.param.name); });

// Inputs that cannot be used: a status line, the test picture (or no module), and exit 0.
struct BadInput {
    const char* name;
    std::vector<std::string> args;
    const char* status;
};

class LiveBadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(LiveBadInputTest, ShowsAStatusLineAndExitsCleanly) {
    tool_test::TempDir dir;
    writeText(dir.path("broken.mp4"), "not a video at all");
    writeText(dir.path("broken.so"), "not a module");
    std::vector<std::string> args;
    for (const std::string& a : GetParam().args) args.push_back(a.rfind("@", 0) == 0 ? dir.path(a.substr(1)) : a);
    LiveWindow window(args, dir.dir(), false);
    ASSERT_TRUE(window.started()) << window.output();
    EXPECT_TRUE(window.waitForOutput(GetParam().status)) << window.output();
    EXPECT_EQ(window.close(), 0) << window.output();
}

INSTANTIATE_TEST_SUITE_P(Inputs, LiveBadInputTest,
                         ::testing::Values(BadInput{"MissingPicture", {"@missing.png"}, "cannot read"},
                                           BadInput{"UnreadableModule", {"--plugin", "@broken.so"}, "broken.so"},
                                           BadInput{
                                               "NoCamera", {"--camera", "/dev/video-none"}, "showing the test picture"},
                                           BadInput{"BrokenVideo", {"@broken.mp4"}, "showing the test picture"}),
                         [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

}  // namespace
