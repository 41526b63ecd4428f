// glintary-live hosting every kind of module, under Xvfb with real input and screen captures: a
// mixer's two inputs and drops on either half of the view, the host's clock and tempo as the clock
// module shows them (pause, step, a new instance), event buttons and file and text fields, and
// the fitting controls of a source's parameters. The modules show what they received as bands of
// numbers (band_code.h), read back from the captured output view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "glintary_version.h"
#include "media/picture.h"
#include "testbed/live_window.h"
#include "testbed/live_window_steps.h"
#include "tests/plugins/host_kinds/band_code.h"
#include "tests/support/tool_process.h"

namespace {

using live_test::LiveWindow;
using live_test::Rect;
using tool_test::shellQuote;

// An opaque picture of the preview size, its colour a function of the pixel.
tools::Picture picture(const std::function<void(int, int, uint8_t*)>& colour) {
    tools::Picture p;
    p.width = 640;
    p.height = 360;
    p.rgba.resize(640 * 360 * 4);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            colour(x, y, p.pixel(x, y));
            p.pixel(x, y)[3] = 255;
        }
    return p;
}

std::string writePicture(const tool_test::TempDir& dir, const std::string& name, const tools::Picture& p) {
    std::string error;
    EXPECT_TRUE(tools::writePicture(dir.path(name), p, &error)) << error;
    return dir.path(name);
}

// Switches the view to 1:1 and gives the output area once the window shows it.
Rect oneToOne(LiveWindow& window) {
    EXPECT_TRUE(window.click("1:1"));
    Rect r;
    EXPECT_TRUE(window.eventually([&] { return window.rect("output", &r) && r.w == 640; }));
    return r;
}

// The output area shows `expected` (within 2/255 a channel), after any frame drawn from now on.
bool shows(LiveWindow& window, const Rect& output, const tools::Picture& expected) {
    return window.eventually([&] {
        return tool_test::compareRgba(live_test::crop(window.capture(), output).rgba, expected.rgba, 2).above == 0;
    });
}

// The numbers a band module shows in the output area.
std::vector<uint32_t> bands(LiveWindow& window, const Rect& output, int count) {
    const tools::Picture shown = live_test::crop(window.capture(), output);
    std::vector<uint32_t> out;
    for (int b = 0; b < count; ++b)
        out.push_back(band_code::read(shown.rgba.data(), shown.width, shown.height, b, count));
    return out;
}

// The output area of A left of the middle and B right of it, as the mixer at Split 0.5 shows them.
tools::Picture split(const tools::Picture& a, const tools::Picture& b) {
    return picture([&](int x, int y, uint8_t* d) { std::copy_n((x < 320 ? a : b).pixel(x, y), 3, d); });
}

// A mixer takes the input and --input-b; a drop on either half of the view replaces that input only.
TEST(LiveHostKindsTest, MixerShowsBothInputsAndADropFillsTheHalfItLandsOn) {
    tool_test::TempDir dir;
    const tools::Picture a = picture([](int x, int y, uint8_t* d) { d[0] = x % 256, d[1] = y % 256, d[2] = 40; });
    const tools::Picture b = picture([](int x, int y, uint8_t* d) { d[0] = 200, d[1] = x / 3, d[2] = y / 2; });
    const tools::Picture c =
        picture([](int x, int y, uint8_t* d) { d[0] = (x + y) % 256, d[1] = 90, d[2] = 255 - y / 2; });
    const tools::Picture e = picture([](int x, int y, uint8_t* d) { d[0] = 10, d[1] = 255 - x / 3, d[2] = y % 200; });
    LiveWindow window({writePicture(dir, "a.png", a), "--input-b", writePicture(dir, "b.png", b), "--plugin",
                       HOST_TEST_MIXER, "--check-contract"},
                      dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    Rect r;
    EXPECT_TRUE(window.rect("Input A", &r) && window.rect("Input B", &r)) << "the toolbar shows both inputs";
    const Rect output = oneToOne(window);
    ASSERT_TRUE(shows(window, output, split(a, b)));
    struct Drop {
        const char* name;
        std::string file;
        int x;  // within the output area
        const char* status;
        tools::Picture expected;
    };
    const std::vector<Drop> drops{
        {"on the right half", writePicture(dir, "c.png", c), 3 * output.w / 4, "input B: ", split(a, c)},
        {"on the left half", writePicture(dir, "e.png", e), output.w / 4, "input: ", split(e, c)},
    };
    for (const Drop& d : drops) {
        SCOPED_TRACE(d.name);
        // A person drags the file there: the pointer moves with it.
        const std::string x = std::to_string(output.x + d.x), y = std::to_string(output.centreY());
        ASSERT_TRUE(window.xdotool("mousemove " + x + " " + y));
        ASSERT_TRUE(window.drop(d.file, output.x + d.x, output.centreY()));
        ASSERT_TRUE(window.waitForOutput(d.status + d.file)) << window.output();
        EXPECT_TRUE(shows(window, output, d.expected));
    }
    EXPECT_EQ(window.close(), 0) << window.output();
    EXPECT_EQ(window.output().find("context contract"), std::string::npos) << window.output();
}

// The host's clock: running time that stands while paused, a step of one frame (1/60 s), the tempo
// from --bpm with its bar phase, the sample rate and the host's name, sent again to a new instance
// whose clock goes on; then the tempo typed into the toolbar.
TEST(LiveHostKindsTest, ClockModuleShowsTheHostsTimeTempoAndName) {
    namespace band = band_code::clock;
    tool_test::TempDir dir;
    const std::string module = dir.path("clock.so");
    ASSERT_EQ(tool_test::run("cp " + shellQuote(HOST_TEST_CLOCK) + " " + shellQuote(module)).exitCode, 0);
    // Seconds: the clock module shows the time received times 1000, which in milliseconds would
    // wrap at 24 bits within 17 s of the window's clock.
    LiveWindow window({"--plugin", module, "--watch", "--bpm", "90", "--check-contract", "--host-time-unit", "s"},
                      dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    Rect r;
    EXPECT_TRUE(window.rect("source: no input", &r)) << "a source takes no input";
    EXPECT_FALSE(window.rect("Input", &r) || window.rect("Input A", &r));
    const Rect output = oneToOne(window);
    const auto read = [&] { return bands(window, output, band::kBands); };
    const std::vector<uint32_t> first = read();
    EXPECT_EQ(first[band::kCentiBpm], 9000u);
    EXPECT_EQ(first[band::kSampleRate], 48000u);
    EXPECT_EQ(first[band::kHostInfo], band_code::hashText(std::string("Glintary ") + tools::kVersion));
    ASSERT_TRUE(window.eventually([&] {
        const std::vector<uint32_t> now = read();
        return now[band::kFrames] > first[band::kFrames] && now[band::kMilliseconds] > first[band::kMilliseconds];
    })) << "the clock does not run";

    ASSERT_TRUE(window.key("space"));
    const std::vector<uint32_t> paused = read();
    ASSERT_TRUE(window.waitFrames(5));
    EXPECT_EQ(read(), paused) << "the clock runs while paused";

    ASSERT_TRUE(window.key("period"));
    const std::vector<uint32_t> stepped = read();
    EXPECT_EQ(stepped[band::kFrames], paused[band::kFrames] + 1);
    const uint32_t step = stepped[band::kMilliseconds] - paused[band::kMilliseconds];
    EXPECT_TRUE(step == 16 || step == 17) << step << " ms for a step of 1/60 s";
    // 90 beats a minute, 4 to the bar: the phase of a bar of 8/3 s at that time (a rounded time
    // gives it within 3/10000).
    const double bars = stepped[band::kMilliseconds] / 1000.0 * 90.0 / 60.0 / 4.0;
    const double phase = (bars - static_cast<long>(bars)) * 10000.0;
    const double off = std::abs(phase - stepped[band::kBarPhase]);
    EXPECT_LE(std::min(off, 10000.0 - off), 3.0) << stepped[band::kBarPhase];

    // The module file changes: a new instance, told about the host again, at the clock's time.
    ASSERT_EQ(tool_test::run("cp " + shellQuote(HOST_TEST_CLOCK) + " " + shellQuote(module) + ".new && mv " +
                             shellQuote(module) + ".new " + shellQuote(module))
                  .exitCode,
              0);
    ASSERT_TRUE(window.waitForOutput("loaded the changed module")) << window.output();
    std::vector<uint32_t> reloaded;
    ASSERT_TRUE(window.eventually([&] { return (reloaded = read())[band::kFrames] == 1; })) << "no new instance";
    EXPECT_EQ(reloaded[band::kMilliseconds], stepped[band::kMilliseconds]) << "the host's clock started again";
    EXPECT_EQ(reloaded[band::kHostInfo], first[band::kHostInfo]);
    EXPECT_EQ(reloaded[band::kSampleRate], 48000u);

    // The toolbar's tempo field, then a step: the new tempo reaches the module.
    ASSERT_TRUE(window.click("BPM") && window.key("ctrl+a BackSpace") && window.type("150") && window.key("Return"));
    ASSERT_TRUE(window.key("period"));
    EXPECT_TRUE(window.eventually([&] { return read()[band::kCentiBpm] == 15000u; })) << read()[band::kCentiBpm];
    EXPECT_EQ(window.close(), 0) << window.output();
    EXPECT_EQ(window.output().find("context contract"), std::string::npos) << window.output();
}

// One change to the window, then the number one band should show.
struct Change {
    const char* what;
    std::function<bool(LiveWindow&)> act;
    int band;
    uint32_t expected;
};

// Applies each change in turn and waits for its band.
void expectChanges(LiveWindow& window, const Rect& output, int bandCount, const std::vector<Change>& changes) {
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.act(window));
        uint32_t shown = 0;
        EXPECT_TRUE(window.eventually([&] { return (shown = bands(window, output, bandCount)[c.band]) == c.expected; }))
            << "shows " << shown << ", not " << c.expected;
    }
}

bool nothing(LiveWindow&) { return true; }
bool step(LiveWindow& window) { return window.key("period"); }

// Ctrl+click on a control's field at (dx, the middle), then the text typed over its content.
std::function<bool(LiveWindow&)> typeInto(const std::string& label, int dx, const std::string& text) {
    return [=](LiveWindow& window) { return live_test::typeInto(window, label, dx, text); };
}

// While paused, so that every processed frame is a step: an event button's 1 reaches exactly the
// next frame; the file field's "..." prompt and the text field send their text.
TEST(LiveHostKindsTest, EventButtonFlashesOneFrameAndFileAndTextFieldsSendTheirText) {
    namespace band = band_code::events;
    tool_test::TempDir dir;
    LiveWindow window({"--plugin", HOST_TEST_EVENTS, "--check-contract"}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    Rect r;
    EXPECT_TRUE(window.rect("Picture/extensions", &r)) << "the file field lists what it takes";
    const Rect output = oneToOne(window);
    ASSERT_TRUE(window.key("space"));
    const std::string picture = dir.path("picture.png");
    const auto choose = [&](LiveWindow& w) {
        return w.click("Picture/...") && w.key("ctrl+a BackSpace") && w.type(picture) && w.key("Return") &&
               w.waitForOutput("Picture: " + picture) && step(w);
    };
    const auto caption = [&](LiveWindow& w) {
        return w.click("Caption") && w.key("ctrl+a BackSpace") && w.type("bye") && w.key("Return") && step(w);
    };
    expectChanges(window, output, band::kBands,
                  {
                      {"paused", nothing, band::kFlash, 0},
                      {"the caption's default", nothing, band::kCaption, band_code::hashText("hello")},
                      {"pressed: no frame yet", [](LiveWindow& w) { return w.click("Flash"); }, band::kFlash, 0},
                      {"the next frame flashes", step, band::kFlash, 0xFFFFFF},
                      {"the frame after is dark", step, band::kFlash, 0},
                      {"a file chosen", choose, band::kPicture, band_code::hashText(picture)},
                      {"a caption typed", caption, band::kCaption, band_code::hashText("bye")},
                  });
    EXPECT_EQ(window.close(), 0) << window.output();
    EXPECT_EQ(window.output().find("context contract"), std::string::npos) << window.output();
}

// A source's controls: an integer slider of whole numbers, typed values held to the range, a
// checkbox, one HSV colour editor for hue, saturation, brightness and alpha, and a position pad.
TEST(LiveHostKindsTest, FittingControlsSendTheSourcesValues) {
    namespace band = band_code::source;
    tool_test::TempDir dir;
    LiveWindow window({"--plugin", HOST_TEST_SOURCE, "--check-contract"}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    const Rect output = oneToOne(window);
    // The slider's grab at the left end is the lowest number, 3; at the right end the highest, 12.
    const auto dragSides = [](LiveWindow& w) {
        Rect r;
        if (!w.waitForRect("Sides", &r)) return false;
        const std::string y = std::to_string(r.centreY());
        return w.xdotool("mousemove " + std::to_string(r.x + r.w / 2) + " " + y) && w.xdotool("mousedown 1") &&
               w.xdotool("mousemove " + std::to_string(r.x + 2) + " " + y) && w.xdotool("mouseup 1");
    };
    // Pressed in the pad and dragged out past its top right corner: X and Y at their highest.
    const auto padCorner = [](LiveWindow& w) {
        Rect r;
        return w.waitForRect("X", &r) &&
               w.xdotool("mousemove " + std::to_string(r.centreX()) + " " + std::to_string(r.centreY())) &&
               w.xdotool("mousedown 1") &&
               w.xdotool("mousemove " + std::to_string(r.x + r.w + 30) + " " + std::to_string(r.y - 30)) &&
               w.xdotool("mouseup 1");
    };
    expectChanges(window, output, band::kBands,
                  {
                      {"Sides' default", nothing, band::kSides, 6000},
                      {"Sides dragged to the left end", dragSides, band::kSides, 3000},
                      {"Sides typed above the range", typeInto("Sides", 10, "40"), band::kSides, 12000},
                      {"Outline ticked", [](LiveWindow& w) { return w.click("Outline"); }, band::kOutline, 1000},
                      {"Outline unticked", [](LiveWindow& w) { return w.click("Outline"); }, band::kOutline, 0},
                      {"the colour's default", nothing, band::kHsb, 0x80FFFF},
                      {"hue typed", typeInto("Hue", 8, "200"), band::kHsb, 0xC8FFFF},
                      {"the position's default", nothing, band::kAlphaXy, 0xFF8080},
                      {"the position pad dragged past its corner", padCorner, band::kAlphaXy, 0xFFFFFF},
                  });
    EXPECT_EQ(window.close(), 0) << window.output();
    EXPECT_EQ(window.output().find("context contract"), std::string::npos) << window.output();
}

}  // namespace
