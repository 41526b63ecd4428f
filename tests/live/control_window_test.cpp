// MIDI, OSC and tap tempo in glintary-live under Xvfb, against the real parts: a JACK server of
// the test's own (its dummy driver; these machines have no sound devices) and RtMidi's JACK ports
// sending to the window, liblo sending OSC to 127.0.0.1, and key taps through xdotool. What the
// module received is read from the bands the host-kind test modules draw, and values through the
// module's own answers as a saved preset holds them. The *UnderWine* cases run the Windows build's
// glintary-live.exe under Wine with its shipped effect (tests/windows/CMakeLists.txt sets
// GLINTARY_WINE and GLINTARY_LIVE_EXE; in the Linux test run they skip themselves).
#include <RtMidi.h>
#include <gtest/gtest.h>
#include <lo/lo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "jack_server.h"
#include "testbed/live_window.h"
#include "testbed/live_window_steps.h"
#include "tests/plugins/host_kinds/band_code.h"
#include "tests/support/tool_process.h"

namespace {

constexpr auto kPatience = live_test::kPatience;
using live_test::LiveWindow;
using live_test::Rect;
using midi_test::JackServer;
using midi_test::MidiSender;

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

bool showsBand(LiveWindow& window, const Rect& output, int index, int count, uint32_t expected) {
    uint32_t shown = 0;
    const bool ok = window.eventually([&] { return (shown = band(window, output, index, count)) == expected; });
    EXPECT_TRUE(ok) << "band " << index << " shows " << shown << ", not " << expected;
    return ok;
}

// The values the module answers, as Ctrl+S saves them.
nlohmann::json savedValues(LiveWindow& window, const std::string& path) {
    EXPECT_TRUE(window.key("ctrl+s") && window.key("ctrl+a BackSpace") && window.type(path) && window.key("Return"));
    EXPECT_TRUE(window.waitForOutput("preset saved: " + path)) << window.output();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
    return json.is_object() ? json.value("parameters", nlohmann::json::object()) : nlohmann::json::object();
}

bool rightClickLearn(LiveWindow& window, const std::string& name) {
    Rect r;
    return window.waitForRect(name, &r) &&
           window.xdotool("mousemove " + std::to_string(r.centreX()) + " " + std::to_string(r.centreY())) &&
           window.xdotool("click 3") && window.click(name + "/Learn") &&
           window.waitForOutput("MIDI learn: move a control for " + name);
}

// The OSC port the status bar shows ("OSC port N"); empty when it shows none.
std::string shownOscPort(LiveWindow& window) {
    for (const auto& [label, rect] : window.frame().widgets)
        if (label.rfind("OSC port ", 0) == 0) return label.substr(9);
    return "";
}

// Four taps of T half a second apart, as xdotool times them; the tempo the window took from them
// (the last "tap tempo: " line once there are four), or 0.
float tapFourTimes(LiveWindow& window) {
    if (!window.xdotool("key --delay 500 t t t t")) return 0.0f;
    float bpm = 0.0f;
    const bool four = window.eventually([&] {
        const std::string out = window.output();
        std::size_t taps = 0, at = std::string::npos;
        for (std::size_t i = out.find("tap tempo: "); i != std::string::npos; i = out.find("tap tempo: ", i + 1)) {
            ++taps;
            at = i;
        }
        if (at != std::string::npos) bpm = std::strtof(out.c_str() + at + 11, nullptr);
        return taps == 4;
    });
    EXPECT_TRUE(four) << window.output();
    return four ? bpm : 0.0f;
}

class ControlWindowTest : public ::testing::Test {
protected:
    // Wine and the Windows build's glintary-live.exe; empty (and the case skipped) without them.
    std::vector<std::string> wine() {
        const char* wine = std::getenv("GLINTARY_WINE");
        const char* exe = std::getenv("GLINTARY_LIVE_EXE");
        if (wine == nullptr || exe == nullptr) return {};
        return {wine, exe};
    }
    tool_test::TempDir dir;
};

// MIDI learn from the context menu (Esc cancels it), then a CC from a JACK port scaled onto an
// integer's range: seen in the output and answered by the module; Delete while learning forgets it.
TEST_F(ControlWindowTest, LearntMidiCcFromAJackPortMovesAParameter) {
    namespace source = band_code::source;
    JackServer jack(dir.path("jackd.log"), kPatience);
    ASSERT_TRUE(jack.ready()) << "jackd did not start; see " << dir.path("jackd.log");
    LiveWindow window({"--plugin", HOST_TEST_SOURCE, "--midi-api", "jack"}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    ASSERT_TRUE(window.waitForOutput("MIDI (JACK): glintary-live:in")) << window.output();
    MidiSender sender;
    ASSERT_TRUE(sender.connectToWindow());
    const Rect output = oneToOne(window);
    // Esc while learning cancels the learning; it does not end the show.
    ASSERT_TRUE(rightClickLearn(window, "Sides")) << window.output();
    ASSERT_TRUE(window.key("Escape"));
    ASSERT_TRUE(window.waitForOutput("MIDI learn cancelled")) << window.output();
    ASSERT_TRUE(rightClickLearn(window, "Sides")) << window.output();
    sender.send({0xB2, 21, 127});  // CC 21 on channel 3, turned all the way up
    ASSERT_TRUE(window.waitForOutput("MIDI learn: CC 21 on channel 3 -> Sides")) << window.output();
    ASSERT_TRUE(showsBand(window, output, source::kSides, source::kBands, 12000));
    sender.send({0xB3, 21, 0});   // another channel: another control
    sender.send({0xB2, 21, 64});  // 3 + 64/127 of 3..12: 7.54, a whole 8
    ASSERT_TRUE(showsBand(window, output, source::kSides, source::kBands, 8000));
    EXPECT_EQ(savedValues(window, dir.path("saved.json")).value("Sides", -1.0f), 8.0f);
    // Delete while learning forgets the mapping: the CC moves nothing any more.
    ASSERT_TRUE(rightClickLearn(window, "Sides")) << window.output();
    ASSERT_TRUE(window.key("Delete"));
    ASSERT_TRUE(window.waitForOutput("MIDI: Sides follows no control now")) << window.output();
    sender.send({0xB2, 21, 0});
    ASSERT_TRUE(window.waitFrames(3));
    EXPECT_EQ(band(window, output, source::kSides, source::kBands), 8000u);
    EXPECT_EQ(window.close(), 0) << window.output();
}

// A note learnt onto an event button fires it for one frame, each time it is struck.
TEST_F(ControlWindowTest, LearntMidiNoteFiresAnEvent) {
    namespace events = band_code::events;
    JackServer jack(dir.path("jackd.log"), kPatience);
    ASSERT_TRUE(jack.ready()) << "jackd did not start; see " << dir.path("jackd.log");
    LiveWindow window({"--plugin", HOST_TEST_EVENTS, "--midi-api", "jack"}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    ASSERT_TRUE(window.waitForOutput("MIDI (JACK): glintary-live:in")) << window.output();
    MidiSender sender;
    ASSERT_TRUE(sender.connectToWindow());
    const Rect output = oneToOne(window);
    ASSERT_TRUE(window.key("space"));  // paused: every processed frame is a step
    ASSERT_TRUE(rightClickLearn(window, "Flash")) << window.output();
    sender.send({0x99, 36, 100});  // note 36 on channel 10
    ASSERT_TRUE(window.waitForOutput("MIDI learn: note 36 on channel 10 -> Flash")) << window.output();
    ASSERT_TRUE(window.key("period"));
    ASSERT_TRUE(showsBand(window, output, events::kFlash, events::kBands, 0xFFFFFF));
    ASSERT_TRUE(window.key("period"));
    ASSERT_TRUE(showsBand(window, output, events::kFlash, events::kBands, 0));
    sender.send({0x89, 36, 0});  // note-off: nothing
    sender.send({0x99, 36, 90});
    ASSERT_TRUE(window.waitFrames(2));
    ASSERT_TRUE(window.key("period"));
    ASSERT_TRUE(showsBand(window, output, events::kFlash, events::kBands, 0xFFFFFF));
    EXPECT_EQ(window.close(), 0) << window.output();
}

// MIDI clock at 100 BPM from a port that was there when the window started: the window opens it
// (--midi-in), follows the clock and sends that tempo to the module. The ticks are timed by this
// process and arrive by JACK periods, so the tempo is checked within 2 BPM.
TEST_F(ControlWindowTest, MidiClockFromAPortPresentAtStartSetsTheTempo) {
    namespace clock = band_code::clock;
    JackServer jack(dir.path("jackd.log"), kPatience);
    ASSERT_TRUE(jack.ready()) << "jackd did not start; see " << dir.path("jackd.log");
    MidiSender sender;
    sender.offer("clock");
    LiveWindow window({"--plugin", HOST_TEST_CLOCK, "--midi-api", "jack", "--midi-in", "glintary-test:clock"},
                      dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    ASSERT_TRUE(window.waitForOutput("MIDI (JACK): glintary-live:in, glintary-test:clock")) << window.output();
    const Rect output = oneToOne(window);
    EXPECT_EQ(band(window, output, clock::kCentiBpm, clock::kBands), 12000u);
    std::atomic<bool> sending{true};
    std::thread ticks([&] {
        sender.send({0xFA});  // Start
        auto next = std::chrono::steady_clock::now();
        while (sending) {
            sender.send({0xF8});
            next += std::chrono::microseconds(60'000'000 / (100 * 24));
            std::this_thread::sleep_until(next);
        }
    });
    uint32_t shown = 0;
    EXPECT_TRUE(window.eventually([&] {
        shown = band(window, output, clock::kCentiBpm, clock::kBands);
        return shown >= 9800 && shown <= 10200;
    })) << shown;
    sending = false;
    ticks.join();
    EXPECT_TRUE(window.waitForOutput("MIDI clock: ")) << window.output();
    EXPECT_EQ(window.close(), 0) << window.output();
}

// OSC to the port the status bar shows: a number held to the range, a name in another case, a
// string read as --set reads it, and an unknown name on the status line.
TEST_F(ControlWindowTest, OscMessagesSetParametersOnTheShownPort) {
    namespace source = band_code::source;
    LiveWindow window({"--plugin", HOST_TEST_SOURCE, "--midi-api", "none", "--osc-port", "0"}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    const std::string port = shownOscPort(window);
    ASSERT_FALSE(port.empty()) << "the status bar shows no OSC port";
    ASSERT_TRUE(window.waitForOutput("OSC: listening on UDP port " + port)) << window.output();
    const Rect output = oneToOne(window);
    lo_address to = lo_address_new("127.0.0.1", port.c_str());
    ASSERT_NE(to, nullptr);
    struct Message {
        const char* what;
        std::function<int()> send;
        int band;
        uint32_t expected;
    };
    const std::vector<Message> messages{
        {"an int above the range", [&] { return lo_send(to, "/glintary/Sides", "i", 40); }, source::kSides, 12000},
        {"a float, the name in lower case", [&] { return lo_send(to, "/glintary/sides", "f", 4.2f); }, source::kSides,
         4000},
        {"a string for a boolean", [&] { return lo_send(to, "/glintary/Outline", "s", "on"); }, source::kOutline, 1000},
    };
    for (const Message& m : messages) {
        SCOPED_TRACE(m.what);
        ASSERT_NE(m.send(), -1);
        EXPECT_TRUE(showsBand(window, output, m.band, source::kBands, m.expected));
    }
    ASSERT_NE(lo_send(to, "/glintary/Nope", "f", 1.0f), -1);
    EXPECT_TRUE(window.waitForOutput("OSC: /glintary/Nope: unknown parameter 'Nope'")) << window.output();
    lo_address_free(to);
    const nlohmann::json saved = savedValues(window, dir.path("saved.json"));
    EXPECT_EQ(saved.value("Sides", -1.0f), 4.0f);
    EXPECT_EQ(saved.value("Outline", -1.0f), 1.0f) << saved.dump();
    EXPECT_EQ(window.close(), 0) << window.output();
}

// No ALSA sequencer and no JACK server: a status line, and the window runs; MIDI learn says why
// it cannot learn.
TEST_F(ControlWindowTest, WithoutAMidiSystemTheWindowRunsAndSaysSo) {
    if (access("/dev/snd/seq", F_OK) == 0) GTEST_SKIP() << "this machine has an ALSA sequencer";
    setenv("JACK_DEFAULT_SERVER", ("glintary-test-none-" + std::to_string(getpid())).c_str(), 1);
    LiveWindow window({"--plugin", HOST_TEST_SOURCE}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    EXPECT_TRUE(window.waitForOutput("no MIDI system (ALSA): ")) << window.output();
    Rect r;
    EXPECT_TRUE(window.waitForRect("midi/none", &r));
    Rect sides;
    ASSERT_TRUE(window.waitForRect("Sides", &sides));
    ASSERT_TRUE(
        window.xdotool("mousemove " + std::to_string(sides.centreX()) + " " + std::to_string(sides.centreY())) &&
        window.xdotool("click 3") && window.click("Sides/Learn"));
    EXPECT_TRUE(window.waitForOutput("MIDI learn needs MIDI input: no MIDI system")) << window.output();
    ASSERT_TRUE(window.waitFrames(3));
    EXPECT_EQ(window.close(), 0) << window.output();
}

// Four taps of T half a second apart, as xdotool times them: the window's tempo is near 120 (the
// window hears a key when it draws a frame, so on a busy machine a tap may come a frame late), and
// the module receives exactly the tempo the window took. The beat light lights on the bar's first
// beat and on the others.
TEST_F(ControlWindowTest, TapTempoReachesTheModule) {
    namespace clock = band_code::clock;
    LiveWindow window({"--plugin", HOST_TEST_CLOCK, "--midi-api", "none", "--bpm", "60"}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    const Rect output = oneToOne(window);
    const float bpm = tapFourTimes(window);
    ASSERT_GT(bpm, 0.0f);
    EXPECT_NEAR(bpm, 120.0f, 15.0f) << window.output();
    EXPECT_TRUE(
        showsBand(window, output, clock::kCentiBpm, clock::kBands, static_cast<uint32_t>(std::lround(bpm * 100))));
    Rect r;
    EXPECT_TRUE(window.eventually([&] { return window.rect("beat light/bar", &r); }));
    EXPECT_TRUE(window.eventually([&] { return window.rect("beat light/beat", &r); }));
    EXPECT_EQ(window.close(), 0) << window.output();
}

// The Windows build under Wine, which offers no MIDI devices: the window says it has no MIDI input
// and runs on; OSC from this process to the port its status bar shows sets the shipped effect's
// values (a number, an option by its label), as the preset it saves holds them.
TEST_F(ControlWindowTest, UnderWineOscSetsValuesOnTheShownPortWithoutMidi) {
    const std::vector<std::string> program = wine();
    if (program.empty()) GTEST_SKIP() << "needs GLINTARY_WINE and GLINTARY_LIVE_EXE";
    LiveWindow window({"--osc-port", "0"}, dir.dir(), true, program);
    ASSERT_TRUE(window.started()) << window.output();
    EXPECT_TRUE(window.waitForOutput("no MIDI input (Windows): no MIDI input device")) << window.output();
    Rect r;
    EXPECT_TRUE(window.rect("midi/none", &r)) << "the status bar does not say MIDI is off";
    const std::string port = shownOscPort(window);
    ASSERT_FALSE(port.empty()) << "the status bar shows no OSC port";
    ASSERT_TRUE(window.waitForOutput("OSC: listening on UDP port " + port)) << window.output();
    lo_address to = lo_address_new("127.0.0.1", port.c_str());
    ASSERT_NE(to, nullptr);
    ASSERT_NE(lo_send(to, "/glintary/Gap", "f", 0.75f), -1);
    ASSERT_NE(lo_send(to, "/glintary/palette", "s", "Gold"), -1);
    lo_address_free(to);
    // The messages come in on the server's thread and are applied at the next frame after that.
    nlohmann::json saved;
    int saves = 0;
    EXPECT_TRUE(window.eventually([&] {
        const std::string path = dir.path("saved" + std::to_string(++saves) + ".json");
        saved = live_test::saveValues(window, path) ? live_test::presetValues(path) : nlohmann::json::object();
        return saved.value("Gap", -1.0f) == 0.75f && saved.value("Palette", "") == "Gold";
    })) << saved.dump();
    EXPECT_EQ(window.close(), 0) << window.output();
}

// Tap tempo in the Windows build under Wine: four taps of T, the tempo near 120 as on Linux.
TEST_F(ControlWindowTest, UnderWineTapTempoSetsTheTempo) {
    const std::vector<std::string> program = wine();
    if (program.empty()) GTEST_SKIP() << "needs GLINTARY_WINE and GLINTARY_LIVE_EXE";
    LiveWindow window({"--bpm", "60"}, dir.dir(), true, program);
    ASSERT_TRUE(window.started()) << window.output();
    const float bpm = tapFourTimes(window);
    ASSERT_GT(bpm, 0.0f);
    EXPECT_NEAR(bpm, 120.0f, 15.0f) << window.output();
    EXPECT_EQ(window.close(), 0) << window.output();
}

}  // namespace
