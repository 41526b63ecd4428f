// glintary-live following a module whose parameters change as it runs (hidden and shown controls,
// display names, option labels and separators, a value the module counts itself), and filling an
// FFT buffer from --audio, the input video's audio track, the test picture's silence and a capture
// device this machine lacks. Under
// Xvfb with real input; the modules' bands are read back from the captured output view. The first
// case also runs the Windows build under Wine.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/picture.h"
#include "testbed/live_window.h"
#include "tests/plugins/host_kinds/band_code.h"
#include "tests/support/tool_process.h"

namespace {

using live_test::LiveWindow;
using live_test::Rect;
using tool_test::shellQuote;

// Switches the view to 1:1 and gives the output area once the window shows it.
Rect oneToOne(LiveWindow& window) {
    EXPECT_TRUE(window.click("1:1"));
    Rect r;
    EXPECT_TRUE(window.eventually([&] { return window.rect("output", &r) && r.w == 640; }));
    return r;
}

uint32_t band(LiveWindow& window, const Rect& output, int index, int count) {
    const tools::Picture shown = live_test::crop(window.capture(), output);
    return band_code::read(shown.rgba.data(), shown.width, shown.height, index, count);
}

// The value the panel drew a module-driven control with ("NAME/value V" in the layout); -1 if none.
double readBack(const LiveWindow& window, const std::string& name) {
    const std::string prefix = name + "/value ";
    for (const auto& [label, rect] : window.frame().widgets)
        if (label.rfind(prefix, 0) == 0) return std::stod(label.substr(prefix.size()));
    return -1.0;
}

// `program` runs the window with the changing module `plugin`: this build's, or the Windows build's
// under Wine.
void followWhatTheModuleChanges(const std::string& plugin, const std::vector<std::string>& program) {
    namespace changing = band_code::changing;
    tool_test::TempDir dir;
    LiveWindow window({"--plugin", plugin, "--check-contract"}, dir.dir(), true, program);
    ASSERT_TRUE(window.started()) << window.output();
    Rect r;
    EXPECT_FALSE(window.rect("Detail", &r)) << "hidden in the calm mode";
    EXPECT_TRUE(window.rect("Amount (calm)", &r));
    EXPECT_TRUE(window.rect("group/Look", &r) && window.rect("group/Motion", &r));

    ASSERT_TRUE(window.click("Mode") && window.click("Mode/Wild"));
    EXPECT_TRUE(window.waitForRect("Detail", &r)) << "shown in the wild mode";
    EXPECT_TRUE(window.rect("Amount (wild)", &r));
    EXPECT_FALSE(window.rect("Amount (calm)", &r));
    ASSERT_TRUE(window.click("Palette"));
    for (const char* label : {"Palette/Red", "Palette/Orange", "Palette/Yellow", "Palette/separator before Yellow"})
        EXPECT_TRUE(window.waitForRect(label, &r)) << label;
    EXPECT_FALSE(window.rect("Palette/Blue", &r));
    ASSERT_TRUE(window.click("Palette/Orange"));

    // The module counts "Frames" itself: the control shows the count it reached.
    const Rect output = oneToOne(window);
    EXPECT_EQ(band(window, output, changing::kPalette, changing::kBands), 1000u);
    ASSERT_TRUE(window.key("space"));  // paused: the count stands
    uint32_t frames = 0;
    EXPECT_TRUE(window.eventually([&] {
        frames = band(window, output, changing::kFrames, changing::kBands);
        return frames > 1 && readBack(window, "Frames") == frames;
    })) << "the module counted "
        << frames << ", the control shows " << readBack(window, "Frames");
    ASSERT_TRUE(window.key("period"));
    EXPECT_TRUE(window.eventually([&] { return readBack(window, "Frames") == frames + 1; }));
    EXPECT_EQ(window.close(), 0) << window.output();
    EXPECT_EQ(window.output().find("context contract"), std::string::npos) << window.output();
}

TEST(LiveParameterEventsTest, PanelFollowsWhatTheModuleChanges) {
    followWhatTheModuleChanges(HOST_TEST_CHANGING, {GLINTARY_LIVE});
}

// The Windows build's window and module under Wine: tests/windows runs it with GLINTARY_WINE (the
// wine command), GLINTARY_LIVE_EXE (glintary-live.exe) and GLINTARY_HOST_TEST_CHANGING (the
// module's DLL); in the Linux test run it skips itself.
TEST(LiveParameterEventsTest, UnderWinePanelFollowsWhatTheModuleChanges) {
    const char* wine = std::getenv("GLINTARY_WINE");
    const char* exe = std::getenv("GLINTARY_LIVE_EXE");
    const char* dll = std::getenv("GLINTARY_HOST_TEST_CHANGING");
    if (wine == nullptr || exe == nullptr || dll == nullptr)
        GTEST_SKIP() << "needs GLINTARY_WINE, GLINTARY_LIVE_EXE and GLINTARY_HOST_TEST_CHANGING";
    followWhatTheModuleChanges(dll, {wine, exe});
}

// The FFT buffer "Spectrum" (512 bins of 48000 / 1024 Hz) as the window fills it.
TEST(LiveParameterEventsTest, FftBufferHearsTheChosenAudio) {
    namespace spectrum = band_code::spectrum;
    tool_test::TempDir dir;
    const std::string tone = dir.path("tone.wav");
    const std::string video = dir.path("tone.mkv");  // a small grey picture with the same tone
    const std::string sine = " -f lavfi -i sine=frequency=1000:sample_rate=48000:duration=240 ";
    ASSERT_EQ(tool_test::run("ffmpeg -nostdin -loglevel error" + sine + shellQuote(tone)).exitCode, 0);
    ASSERT_EQ(tool_test::run("ffmpeg -nostdin -loglevel error -f lavfi -i color=c=gray:s=64x36:r=1:d=240" + sine +
                             "-c:v mpeg4 -c:a pcm_s16le " + shellQuote(video))
                  .exitCode,
              0);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* status;  // a line the window prints, or ""
        bool heard;          // the 1 kHz tone's bin (21) peaks; else all bins are 0
    };
    const std::vector<Case> cases{
        {"a 1 kHz tone from --audio", {"--audio", tone}, "", true},
        {"the input video's own audio", {video}, "", true},
        {"the test picture's silence", {}, "", false},
        {"no capture device", {"--audio-in"}, "no audio input: ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"--plugin", HOST_TEST_SPECTRUM, "--check-contract"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        LiveWindow window(args, dir.dir());
        ASSERT_TRUE(window.started()) << window.output();
        if (*c.status) {
            ASSERT_TRUE(window.waitForOutput(c.status)) << window.output();
            ASSERT_TRUE(window.waitFrames(2)) << "the window stopped after the status line";
        }
        Rect r;
        EXPECT_TRUE(window.rect("Spectrum", &r)) << "the buffer's plot";
        const Rect output = oneToOne(window);
        const auto read = [&](int b) { return band(window, output, b, spectrum::kBands); };
        EXPECT_EQ(read(spectrum::kElements), spectrum::kBins);
        if (c.heard) {
            uint32_t bin = 0;
            EXPECT_TRUE(window.eventually([&] { return read(spectrum::kPeakValue) > 0; }));
            bin = read(spectrum::kPeakBin);
            EXPECT_GE(bin, 20u);
            EXPECT_LE(bin, 22u);
        } else {
            EXPECT_TRUE(window.waitFrames(2));
            EXPECT_EQ(read(spectrum::kPeakValue), 0u);
        }
        EXPECT_EQ(window.close(), 0) << window.output();
        EXPECT_EQ(window.output().find("context contract"), std::string::npos) << window.output();
    }
}

// A module written from the interface alone (tests/validate/fixtures/raw_interface_source.c): its
// 40 display names come only through the instance, as display-name events at a 16-byte stride at
// the first poll; the panel names every control by them, never by the parameter names. Its 4x2
// thumbnail of 0xRRGGBBAA words shows at its own size: the opaque pixels exactly.
TEST(LiveParameterEventsTest, PanelShowsTheDisplayNamesOfAModuleWrittenFromTheInterfaceAlone) {
    tool_test::TempDir dir;
    LiveWindow window({"--plugin", RAW_INTERFACE_MODULE, "--check-contract"}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    std::vector<std::string> missing;
    EXPECT_TRUE(window.eventually([&] {
        missing.clear();
        for (int n = 1; n <= 40; ++n) {
            char label[16];
            std::snprintf(label, sizeof label, "Shown %02d", n);
            if (!window.frame().has(label)) missing.push_back(label);
        }
        return missing.empty();
    })) << missing.size()
        << " display names missing, the first " << missing.front();
    for (const auto& [label, rect] : window.frame().widgets)
        EXPECT_NE(label.rfind("Param ", 0), 0u) << "a control named by its parameter name: " << label;

    Rect at;
    ASSERT_TRUE(window.rect("thumbnail", &at));
    ASSERT_EQ(at.w * 100 + at.h, 4 * 100 + 2) << "at its own size";
    const tools::Picture shown = live_test::crop(window.capture(), at);
    struct Pixel {
        int x, y;
        uint8_t r, g, b;  // of the words 0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF, 0x000000FF
    };
    for (const Pixel& p : {Pixel{0, 0, 255, 0, 0}, Pixel{1, 0, 0, 255, 0}, Pixel{2, 0, 0, 0, 255},
                           Pixel{3, 0, 255, 255, 255}, Pixel{0, 1, 0, 0, 0}}) {
        const uint8_t* got = shown.pixel(p.x, p.y);
        EXPECT_EQ((std::vector<int>{got[0], got[1], got[2]}), (std::vector<int>{p.r, p.g, p.b}))
            << "pixel " << p.x << "," << p.y;
    }
    EXPECT_EQ(window.close(), 0) << window.output();
}

}  // namespace
