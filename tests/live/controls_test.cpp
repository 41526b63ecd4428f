// The live window's outside controls without a window: MIDI mappings (scaling, notes, learning,
// their JSON), tap tempo and MIDI clock from given moments, the MIDI input receiving from RtMidi
// JACK ports on a JACK server of the test's own, and the OSC server receiving real liblo messages
// on 127.0.0.1: both across their library's thread.
#include <gtest/gtest.h>
#include <lo/lo.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "control_mapping.h"
#include "jack_server.h"
#include "message_queue.h"
#include "midi_input.h"
#include "osc_server.h"
#include "tap_tempo.h"

namespace {

using live::ControlAction;
using live::ControlMapping;
using live::MidiMessage;

// Fields not named here keep the defaults of tools::Parameter. The range 0 to 1 is the default, so
// rows without a meaningful range can leave it out; options come in by value and are moved into
// the row.
tools::Parameter parameter(uint32_t index, const std::string& name, uint32_t type, float min = 0.0f, float max = 1.0f,
                           std::vector<tools::Option> options = {}) {
    tools::Parameter p;
    p.index = index;
    p.name = name;
    p.type = type;
    p.min = min;
    p.max = max;
    p.options = std::move(options);
    return p;
}

// Each row's index equals its place in the list, and the expected actions below name parameters by
// that index, so a new row belongs at the end. The expected values also depend on the ranges: CC
// value 64 on Sides gives 3 + 9 * 64 / 127 = 7.54, which rounds to 8.
const std::vector<tools::Parameter> kTable{
    parameter(0, "Bloom", FF_TYPE_STANDARD, 0.0f, 2.0f),
    parameter(1, "Sides", FF_TYPE_INTEGER, 3.0f, 12.0f),
    parameter(2, "Shape", FF_TYPE_OPTION, 0.0f, 2.0f, {{"Square", 0.0f}, {"Round", 1.0f}, {"Plus", 2.0f}}),
    parameter(3, "Outline", FF_TYPE_BOOLEAN),
    parameter(4, "Flash", FF_TYPE_EVENT),
    parameter(5, "Caption", FF_TYPE_TEXT),
    parameter(6, "Spectrum", FF_TYPE_BUFFER),
};

// Channels count from 0 here, as in the MIDI status byte, while the JSON counts them from 1:
// channel 9 in these helpers is saved as 10.
MidiMessage cc(int number, int value, int channel = 0) { return {MidiMessage::Kind::Cc, channel, number, value}; }
MidiMessage noteOn(int number, int channel = 0) { return {MidiMessage::Kind::NoteOn, channel, number, 100}; }
MidiMessage noteOff(int number, int channel = 0) { return {MidiMessage::Kind::NoteOff, channel, number, 0}; }

// A mapping learnt for `parameter` from `first`, then the messages in turn, with the values the
// parameters hold (what the module would answer) following each action.
struct MappingCase {
    const char* name;
    const char* parameter;
    // This message both teaches the control and acts at once, so its own action is the first one
    // expected.
    MidiMessage first;
    // May hold messages of another number or channel, which must produce no action.
    std::vector<MidiMessage> then;
    // A message without an effect leaves no entry, so the list can be shorter than the messages.
    // For Flash, CC values 100, 120, 10, 64 give two actions: 100 fires, 120 is still above the
    // middle, 10 only falls, and 64 rises past it again.
    std::vector<ControlAction> expected;  // of `first` and every message after it, in order
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// place of the raw bytes of the struct.
void PrintTo(const MappingCase& c, std::ostream* os) { *os << c.name; }

class ControlMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(ControlMappingTest, LearntControlDrivesItsParameter) {
    const MappingCase& c = GetParam();
    // Stands in for the module's state. Shape and Outline start at 0 because notes step or toggle
    // from the present value; other parameters get 0 from operator[] when first asked for. valueOf
    // captures the map by reference, so it answers with later changes too.
    std::map<uint32_t, float> values{{2, 0.0f}, {3, 0.0f}};
    const auto valueOf = [&](uint32_t i) { return values[i]; };
    ControlMapping mapping;
    mapping.learn(c.parameter);
    std::optional<live::MidiControl> learnt;
    std::vector<ControlAction> got = mapping.handle(c.first, kTable, valueOf, &learnt);
    // Learning succeeds even for the text and buffer parameters: those cases expect a learnt
    // control and an empty list of actions.
    ASSERT_TRUE(learnt.has_value());
    EXPECT_FALSE(mapping.learning());
    for (const MidiMessage& m : c.then) {
        // The actions so far must be stored before the next message is handled, since that message
        // may depend on them. Replaying the whole list in order is harmless, as the newest value
        // for a parameter is written last. With a note on Shape the value goes from 0 to 1, then
        // 2, then wraps to 0; without this step it would stay at 1.
        for (const ControlAction& a : got) values[a.index] = a.value;
        for (const ControlAction& a : mapping.handle(m, kTable, valueOf)) got.push_back(a);
    }
    for (const ControlAction& a : got) values[a.index] = a.value;
    // Fatal on a mismatch, because the loop below indexes the expected list by the number of
    // actions received.
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].index, c.expected[i].index);
        EXPECT_FLOAT_EQ(got[i].value, c.expected[i].value);
        EXPECT_EQ(got[i].fire, c.expected[i].fire);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Messages, ControlMappingTest, ::testing::Values(
    MappingCase{"CcOverAFloatRange", "Bloom", cc(7, 0), {cc(7, 127), cc(7, 64), cc(8, 127), cc(7, 127, 1)},
                {{0, 0.0f, false}, {0, 2.0f, false}, {0, 128.0f / 127.0f, false}}},
    MappingCase{"CcOverAnIntegerRoundsToWholeNumbers", "Sides", cc(1, 127), {cc(1, 0), cc(1, 64)},
                {{1, 12.0f, false}, {1, 3.0f, false}, {1, 8.0f, false}}},
    MappingCase{"CcAcrossOptions", "Shape", cc(2, 0), {cc(2, 40), cc(2, 127)},
                {{2, 0.0f, false}, {2, 1.0f, false}, {2, 2.0f, false}}},
    MappingCase{"CcOnABooleanAtTheMiddle", "Outline", cc(3, 63), {cc(3, 64)}, {{3, 0.0f, false}, {3, 1.0f, false}}},
    MappingCase{"CcFiresAnEventWhenItRisesPastTheMiddle", "Flash", cc(4, 100), {cc(4, 120), cc(4, 10), cc(4, 64)},
                {{4, 1.0f, true}, {4, 1.0f, true}}},
    MappingCase{"NoteFiresAnEventOnNoteOnOnly", "Flash", noteOn(36, 9), {noteOff(36, 9), noteOn(36, 9), noteOn(36)},
                {{4, 1.0f, true}, {4, 1.0f, true}}},
    MappingCase{"NoteTogglesABoolean", "Outline", noteOn(40), {noteOff(40), noteOn(40), noteOn(40)},
                {{3, 1.0f, false}, {3, 0.0f, false}, {3, 1.0f, false}}},
    MappingCase{"NoteStepsThroughOptionsAndWraps", "Shape", noteOn(41), {noteOn(41), noteOn(41)},
                {{2, 1.0f, false}, {2, 2.0f, false}, {2, 0.0f, false}}},
    MappingCase{"NoteHoldsANumberAtItsHighestUntilNoteOff", "Sides", noteOn(42), {noteOff(42)},
                {{1, 12.0f, false}, {1, 3.0f, false}}},
    MappingCase{"TextParametersFollowNoControl", "Caption", cc(5, 90), {cc(5, 10)}, {}},
    MappingCase{"BuffersFollowNoControl", "Spectrum", cc(6, 90), {noteOn(6)}, {}}),
    [](const ::testing::TestParamInfo<MappingCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(ControlMapping, ParsesChannelMessagesOnly) {
    using Bytes = std::vector<unsigned char>;
    // The high half of the status byte gives the kind and the low half the channel, so 0xB3 is a
    // control change on channel 3 counted from 0. The result is an optional; dereferencing it
    // relies on these bytes being accepted.
    EXPECT_EQ(live::parseMidi(Bytes{0xB3, 7, 99})->channel, 3);
    EXPECT_EQ(live::parseMidi(Bytes{0xB3, 7, 99})->value, 99);
    EXPECT_EQ(live::parseMidi(Bytes{0x99, 36, 0})->kind, MidiMessage::Kind::NoteOff) << "note-on at velocity 0";
    EXPECT_EQ(live::parseMidi(Bytes{0x89, 36, 64})->kind, MidiMessage::Kind::NoteOff);
    // 0xF8 is the timing clock, a system message that carries no channel.
    EXPECT_FALSE(live::parseMidi(Bytes{0xF8}));
    // Pitch bend does carry a channel but is still refused: only control changes and notes can be
    // mapped.
    EXPECT_FALSE(live::parseMidi(Bytes{0xE0, 0, 64})) << "pitch bend";
}

// A control drives one parameter and a parameter follows one control: learning moves either.
TEST(ControlMapping, LearningReplacesTheControlsAndTheParametersEarlierMapping) {
    ControlMapping mapping;
    // A constant answer is enough, as these steps check which parameter is driven and not how a
    // value toggles or steps.
    const auto valueOf = [](uint32_t) { return 0.0f; };
    mapping.learn("Bloom");
    mapping.handle(cc(7, 0), kTable, valueOf);
    mapping.learn("Bloom");
    mapping.handle(cc(8, 0), kTable, valueOf);
    EXPECT_TRUE(mapping.handle(cc(7, 127), kTable, valueOf).empty()) << "CC 7 still drives Bloom";
    mapping.learn("Sides");
    // CC 8 drove Bloom until now. Learning it for Sides must take it away from Bloom, so the next
    // CC 8 gives one action, for index 1, and one mapping is left in all.
    mapping.handle(cc(8, 0), kTable, valueOf);
    const std::vector<ControlAction> now = mapping.handle(cc(8, 127), kTable, valueOf);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].index, 1u);
    EXPECT_EQ(mapping.mappings().size(), 1u);
    mapping.learn("Flash");
    // Learning stays on after the note-off, waiting for a real control. The pending learning for
    // Flash does not get in the way of forgetting Sides below.
    mapping.handle(noteOff(50), kTable, valueOf);
    EXPECT_TRUE(mapping.learning()) << "a note-off is no control to learn";
    EXPECT_TRUE(mapping.forget("Sides"));
    // The result tells whether there was a mapping to remove, so a second call for the same name
    // answers false.
    EXPECT_FALSE(mapping.forget("Sides"));
}

TEST(ControlMapping, JsonRoundTripsAndSkipsMalformedEntries) {
    ControlMapping mapping;
    const auto valueOf = [](uint32_t) { return 0.0f; };
    mapping.learn("Bloom");
    mapping.handle(cc(7, 0, 0), kTable, valueOf);
    mapping.learn("Flash");
    mapping.handle(noteOn(36, 9), kTable, valueOf);
    const nlohmann::json json = mapping.toJson();
    EXPECT_EQ(json, nlohmann::json::parse(R"({"midi": [{"parameter": "Bloom", "cc": 7, "channel": 1},
                                                       {"parameter": "Flash", "note": 36, "channel": 10}]})"));
    ControlMapping restored;
    std::string error;
    restored.fromJson(json, &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(restored.mappings(), mapping.mappings());

    // Keeps the two good entries and adds four bad ones: a controller number above 127, a channel
    // below 1, an entry without a parameter, and a string where an object belongs.
    nlohmann::json bad = json;
    bad["midi"].push_back({{"parameter", "Sides"}, {"cc", 128}, {"channel", 1}});
    bad["midi"].push_back({{"parameter", "Sides"}, {"cc", 3}, {"channel", 0}});
    bad["midi"].push_back({{"cc", 3}, {"channel", 2}});
    bad["midi"].push_back("Sides");
    restored.fromJson(bad, &error);
    EXPECT_NE(error.find("4 control mappings were not"), std::string::npos) << error;
    // The good entries are loaded although the others are reported, and loading replaces what was
    // held: two mappings remain, not four.
    EXPECT_EQ(restored.mappings(), mapping.mappings());
    // The error still holds the text of the previous call, so finding it empty shows that a
    // successful load clears it. A null value counts as no mappings and empties the list.
    restored.fromJson(nlohmann::json(), &error);
    EXPECT_EQ(error, "") << "a session without mappings";
    EXPECT_TRUE(restored.mappings().empty());
}

// Moments in, tempo out.
struct TempoCase {
    const char* name;
    // In seconds. With taps at 0, 0.4, 1.0 and 1.5 the mean gap is 1.5 / 3 = 0.5 s, which is 120
    // BPM.
    std::vector<double> moments;
    std::optional<float> expected;  // after the last moment
};

void PrintTo(const TempoCase& c, std::ostream* os) { *os << c.name; }

class TapTempoTest : public ::testing::TestWithParam<TempoCase> {};

TEST_P(TapTempoTest, TempoOfTheTaps) {
    live::TapTempo taps;
    std::optional<float> bpm;
    // Each tap overwrites the answer, also with an empty one, so a tap that starts over leaves no
    // tempo from before. With ten taps only the last eight count: 2.0 to 5.5 is seven gaps of 0.5
    // s, giving 120, where all ten would give about 98.
    for (double t : GetParam().moments) bpm = taps.tap(t);
    // Compared exactly, which works because the tempo is rounded to a tenth: a gap of 0.49 s is
    // 122.449 BPM and comes out as 122.4.
    EXPECT_EQ(bpm, GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Taps, TapTempoTest, ::testing::Values(
    TempoCase{"FourTapsHalfASecondApart", {10.0, 10.5, 11.0, 11.5}, 120.0f},
    TempoCase{"OneTapIsNoTempo", {3.0}, std::nullopt},
    TempoCase{"UnevenTapsGiveTheirMean", {0.0, 0.4, 1.0, 1.5}, 120.0f},
    TempoCase{"APauseStartsOver", {0.0, 0.3, 0.6, 5.0, 5.75}, 80.0f},
    TempoCase{"TheLastEightTapsCount", {0.0, 1.0, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0, 5.5}, 120.0f},
    TempoCase{"RoundedToATenth", {0.0, 0.49}, 122.4f},
    TempoCase{"TimeGoingBackStartsOver", {5.0, 5.5, 1.0}, std::nullopt}),
    [](const ::testing::TestParamInfo<TempoCase>& info) { return std::string(info.param.name); });
// clang-format on

// `count` clock ticks from `start` at `bpm` (24 a beat).
std::vector<double> ticks(double start, float bpm, int count) {
    std::vector<double> out;
    // Each moment is computed from the start and not added to the one before, so rounding does not
    // build up. At 120 BPM ticks are 60 / 2880 s apart, about 20.8 ms; 25 ticks span 24 gaps, one
    // full beat, and 24 ticks fall just short of it.
    for (int i = 0; i < count; ++i) out.push_back(start + i * 60.0 / (bpm * 24.0));
    return out;
}

// For a change of tempo without a pause, the second run must start where the first one's next tick
// would fall: after 100 ticks at 90 BPM that is 100 * 60 / (90 * 24), about 2.78 s.
std::vector<double> joined(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class MidiClockTest : public ::testing::TestWithParam<TempoCase> {};

// `expected`: the last tempo a tick gave.
TEST_P(MidiClockTest, TempoOfTheTicks) {
    live::MidiClockTempo clock;
    std::optional<float> bpm;
    // Unlike a tap, a tick answers only when there is a tempo to announce, so empty answers are
    // skipped and the last tempo stands. After a pause 24 ticks at 60 BPM are not yet a beat, and
    // the result is still the earlier 120.
    for (double t : GetParam().moments)
        if (const std::optional<float> given = clock.tick(t)) bpm = given;
    EXPECT_EQ(bpm, GetParam().expected);
}

// Ticks arriving up to 2 ms early or late (a JACK period, a busy thread): the tempo is given once
// or twice while the estimate settles, never again for the jitter.
TEST(MidiClock, JitterDoesNotMoveTheTempo) {
    live::MidiClockTempo clock;
    std::vector<float> given;
    for (int i = 0; i < 2000; ++i) {
        // A fixed pattern, so each run is the same: the offsets cycle through -2, 2, 1, 0 and -1
        // ms. The ticks are about 20.8 ms apart, so they stay in order.
        const double jitter = ((i * 7919) % 5 - 2) * 0.001;
        if (const std::optional<float> bpm = clock.tick(i * 60.0 / (120.0 * 24.0) + jitter)) given.push_back(*bpm);
    }
    // Fatal when empty, since back() below needs an element.
    ASSERT_FALSE(given.empty());
    EXPECT_LE(given.size(), 2u);
    EXPECT_NEAR(given.back(), 120.0f, live::MidiClockTempo::kStep);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ticks, MidiClockTest, ::testing::Values(
    TempoCase{"ABeatAt120", ticks(2.0, 120.0f, 25), 120.0f},
    TempoCase{"LessThanABeatIsNoTempo", ticks(2.0, 120.0f, 24), std::nullopt},
    TempoCase{"ABarAt93Point5", ticks(0.0, 93.5f, 200), 93.5f},
    TempoCase{"ATempoChangeIsFollowedOnceItHolds", joined(ticks(0.0, 90.0f, 100), ticks(100 * 60.0 / (90 * 24), 140.0f, 130)), 140.0f},
    TempoCase{"APauseStartsOver", joined(ticks(0.0, 120.0f, 30), ticks(10.0, 60.0f, 25)), 60.0f},
    TempoCase{"AfterAPauseABeatIsNeededAgain", joined(ticks(0.0, 120.0f, 30), ticks(10.0, 60.0f, 24)), 120.0f},
    TempoCase{"AChangeWithinAStepIsGivenOnceItHolds", joined(ticks(0.0, 120.0f, 97), ticks(97 * 60.0 / (120 * 24), 120.1f, 200)), 120.1f}),
    [](const ::testing::TestParamInfo<TempoCase>& info) { return std::string(info.param.name); });
// clang-format on

// Takes from `take` until `count` items came or the patience ran out.
template <typename Item, typename Take>
std::vector<Item> takeAtLeast(std::size_t count, Take take) {
    // The caller names Item, as it cannot be deduced from the arguments. A batch is taken whole,
    // so the result may exceed count; when time runs out it is shorter. Callers therefore check
    // the exact size themselves.
    std::vector<Item> got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
        for (Item& m : take()) got.push_back(std::move(m));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a poll of the queue, as a frame loop reads it
    }
    return got;
}

std::string tempPath(const std::string& name) {
    // The process id keeps test runs side by side apart, while the same name gives the same path
    // again within one process, as the failure message about jackd needs.
    return "/tmp/glintary-controls-" + std::to_string(getpid()) + "-" + name;
}

// The window's own port and a port present at start (picked by --midi-in), each delivering every
// message in order, with the port it came from and times that never go back.
TEST(MidiInput, ReceivesFromItsOwnPortAndThePortsPresentAtStart) {
    midi_test::JackServer jack(tempPath("jackd.log"), std::chrono::seconds(120));
    ASSERT_TRUE(jack.ready()) << "jackd did not start; see " << tempPath("jackd.log");
    // The order matters: the first two ports must be offered before the input is constructed,
    // which looks for ports at its start, and the third can connect only once the input's own port
    // exists.
    midi_test::MidiSender present, other, later;
    present.offer("knobs");
    other.offer("drums");
    live::MidiInput input(live::MidiApi::Jack, "knobs");
    ASSERT_TRUE(input.available()) << input.status();
    EXPECT_EQ(input.status(), "MIDI (JACK): glintary-live:in, glintary-test:knobs");
    ASSERT_TRUE(later.connectToWindow());
    // More than 128, so the counting data byte wraps around, running 0 to 127 twice and then 0 to
    // 43. The remainder also keeps it within the seven bits of a MIDI data byte.
    const int count = 300;
    for (int i = 0; i < count; ++i) {
        present.send({0xB0, 1, static_cast<unsigned char>(i % 128)});
        other.send({0xB0, 2, 0});  // a port --midi-in did not pick
        later.send({0x91, static_cast<unsigned char>(i % 128), 100});
    }
    const std::vector<live::MidiEvent> got = takeAtLeast<live::MidiEvent>(2 * count, [&] { return input.take(); });
    // Two ports are heard, so 600 messages are expected; a message from the drums port would fail
    // this count or the checks on port and bytes.
    ASSERT_EQ(got.size(), 2u * count);
    EXPECT_EQ(input.lost(), 0u);
    // One counter and one last time per port: messages from the two ports may interleave in any
    // way, and order is promised only within a port. Port 0 is the input's own, port 1 the one
    // picked by name, in the order the status lists them.
    std::vector<int> next(2, 0);
    std::vector<double> last(2, 0.0);
    for (const live::MidiEvent& e : got) {
        // Fatal, because the port indexes the two vectors below.
        ASSERT_TRUE(e.port == 0 || e.port == 1) << e.port;
        ASSERT_EQ(e.bytes.size(), 3u);
        const int i = next[e.port]++;
        if (e.port == 0)
            EXPECT_EQ(e.bytes, (std::vector<unsigned char>{0x91, static_cast<unsigned char>(i % 128), 100}));
        else
            EXPECT_EQ(e.bytes, (std::vector<unsigned char>{0xB0, 1, static_cast<unsigned char>(i % 128)}));
        // Equal times are allowed, as messages may arrive together.
        EXPECT_GE(e.seconds, last[e.port]);
        last[e.port] = e.seconds;
    }
}

// A frame loop that falls behind: past its limit the queue lets the oldest messages go and counts
// them; what it keeps comes out in order.
TEST(MessageQueue, CountsWhatItLetsGoWhenFull) {
    live::MessageQueue<int> queue;
    const int limit = static_cast<int>(live::MessageQueue<int>::kLimit);
    // Pushes 0 to limit + 4, five more than fit, so 0 to 4 go and 5 becomes the oldest one kept.
    for (int i = 0; i < limit + 5; ++i) queue.push(i);
    EXPECT_EQ(queue.lost(), 5u);
    const std::vector<int> kept = queue.take();
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(limit));
    EXPECT_EQ(kept.front(), 5);
    EXPECT_EQ(kept.back(), limit + 4);
    queue.push(-1);  // read in time: nothing more is lost
    EXPECT_EQ(queue.take(), std::vector<int>{-1});
    // The count is a running total: taking the messages does not reset it.
    EXPECT_EQ(queue.lost(), 5u);
}

TEST(MidiInput, WithoutASystemSaysWhy) {
    // The JACK library takes its server's name from this variable. The process id makes it a name
    // no server should have, and the last argument replaces a value already set, so a JACK server
    // on the machine is not found.
    setenv("JACK_DEFAULT_SERVER", ("glintary-test-none-" + std::to_string(getpid())).c_str(), 1);
    struct Case {
        live::MidiApi api;
        const char* status;
    };
    for (const Case& c : {Case{live::MidiApi::Jack, "no MIDI system: no JACK server runs"},
                          Case{live::MidiApi::None, "no MIDI (--midi-api none)"}}) {
        live::MidiInput input(c.api, "");
        EXPECT_FALSE(input.available());
        EXPECT_EQ(input.status(), c.status);
        EXPECT_TRUE(input.take().empty());
    }
}

// Real OSC messages from liblo, to the server's port on 127.0.0.1; the queue is read as the frame
// loop reads it, on another thread than liblo's.
TEST(OscServer, QueuesEveryMessageWithItsParameterAndValue) {
    // Port 0 lets the system choose a free port, and port() then tells which one. A port() of 0
    // after construction means the server could not start.
    live::OscServer server(0);
    ASSERT_NE(server.port(), 0) << server.error();
    lo_address to = lo_address_new("127.0.0.1", std::to_string(server.port()).c_str());
    ASSERT_NE(to, nullptr);
    const int rounds = 50;
    for (int i = 0; i < rounds; ++i) {
        ASSERT_NE(lo_send(to, "/glintary/Bloom", "f", 0.25f * i), -1);
        ASSERT_NE(lo_send(to, "/glintary/Sides", "i", i), -1);
        // The name is whatever follows the prefix, spaces included. The server has no parameter
        // table here, so it passes on names without checking them.
        ASSERT_NE(lo_send(to, "/glintary/Dot Shape", "s", "Round"), -1);
    }
    // Two messages out of the ordinary, which must still be queued and not dropped: one with two
    // arguments, and one outside the prefix whose type T is OSC's true and carries no data.
    ASSERT_NE(lo_send(to, "/glintary/Bloom", "ff", 1.0f, 2.0f), -1);
    ASSERT_NE(lo_send(to, "/elsewhere", "T"), -1);
    lo_address_free(to);
    const std::vector<live::OscMessage> got =
        takeAtLeast<live::OscMessage>(3 * rounds + 2, [&] { return server.take(); });
    ASSERT_EQ(got.size(), 3u * rounds + 2);
    // Round i fills places 3i to 3i + 2 in the order sent, so round 7 is at 21 to 23, and the two
    // odd messages follow at 150 and 151.
    for (int i = 0; i < rounds; ++i) {
        EXPECT_EQ(got[3 * i].parameter, "Bloom");
        EXPECT_FLOAT_EQ(got[3 * i].value, 0.25f * i);
        EXPECT_EQ(got[3 * i + 1].value, static_cast<float>(i));
        EXPECT_EQ(got[3 * i + 2].parameter, "Dot Shape");
        EXPECT_TRUE(got[3 * i + 2].isText);
        EXPECT_EQ(got[3 * i + 2].text, "Round");
    }
    EXPECT_NE(got[3 * rounds].error.find("takes one float, int or string"), std::string::npos) << got[3 * rounds].error;
    EXPECT_EQ(got.back().parameter, "") << "not a /glintary/ address";
    EXPECT_FLOAT_EQ(got.back().value, 1.0f);
}

TEST(OscServer, APortInUseIsAnErrorNotACrash) {
    live::OscServer first(0);
    ASSERT_NE(first.port(), 0) << first.error();
    // The first server must stay alive here, as it is what holds the port. The failure shows as
    // port 0 and an error naming the port, with no exception for the caller to catch.
    live::OscServer second(first.port());
    EXPECT_EQ(second.port(), 0);
    EXPECT_NE(second.error().find(std::to_string(first.port())), std::string::npos) << second.error();
}

}  // namespace
