// Session files without a window: every member written comes back, members left out keep the
// window's defaults, mistakes name the member, and saved values resolve against a module's table
// exactly, leaving out (and naming) what the module no longer has.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "session_file.h"

namespace {

using live::Session;
using tools::OrderedJson;

// Builds a session with values in its fields, writes it with sessionText, parses that text into a
// fresh Session and compares the two.
TEST(SessionFile, EveryMemberComesBack) {
    Session s;
    s.module = "/opt/m.so";
    s.inputA = "/clips/a.mp4";
    s.inputB = "/clips/frame_%04d.png";
    s.camera = "/dev/video1";
    s.preset = "/p/look.json";
    s.parameters = {{"Dot Size", 0.1f}, {"Palette", "Gold"}};
    s.previewWidth = 1280, s.previewHeight = 720;
    s.oneToOne = true, s.split = true;
    s.windowWidth = 900, s.windowHeight = 600;
    s.bpm = 133.5f;
    // Only the second look is filled and the first stays at its default, so swapping the two on
    // the way through would change the text compared below.
    s.looks[1] = live::SessionLook{"Gold Halo", "/p/gold-halo.json", {{"Bloom", 0.9f}}};
    s.slot = 1;
    s.crossfade = 0.3f;
    s.controls = {{"midi", {{"cc 7", "Bloom"}}}};

    Session back;
    std::string error;
    ASSERT_TRUE(live::parseSession(live::sessionText(s), "session 's.json'", &back, &error)) << error;
    // Comparing the two texts covers whatever sessionText writes, but a member the writer left out
    // would be missing from both and still match. The checks below therefore read some fields
    // directly.
    EXPECT_EQ(live::sessionText(back), live::sessionText(s));
    EXPECT_EQ(back.crossfade, 0.3f);
    EXPECT_EQ(back.bpm, 133.5f);
    // EXPECT_EQ on floats is exact: 0.1f has no finite decimal short form in binary, so this
    // passes only if the text keeps enough digits to round back to the same float.
    EXPECT_EQ(back.parameters["Dot Size"].get<float>(), 0.1f);
    EXPECT_EQ(back.controls, s.controls);
}

TEST(SessionFile, MembersLeftOutKeepTheDefaults) {
    Session back;
    std::string error;
    ASSERT_TRUE(
        live::parseSession(R"({"format": "glintary-live-session", "inputs": {"A": "a.png"}})", "s", &back, &error))
        << error;
    // The expected values come from a fresh Session instead of literals, so changing a default
    // needs no edit here.
    const Session defaults;
    EXPECT_EQ(back.inputA, "a.png");
    EXPECT_EQ(back.previewWidth, defaults.previewWidth);
    EXPECT_EQ(back.bpm, defaults.bpm);
    EXPECT_TRUE(back.looks[0].parameters.empty());
    // Left-out controls must come back as an empty object; a JSON null would not compare equal to
    // it.
    EXPECT_EQ(back.controls, OrderedJson::object());
}

struct BadSession {
    const char* name;
    // A std::string, unlike the other two members, because the deep nesting case is put together
    // at run time.
    std::string text;
    const char* error;  // part of the message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadSession. A failure then prints the short name instead of the parameter's raw bytes.
void PrintTo(const BadSession& c, std::ostream* os) { *os << c.name; }

class SessionFileMistake : public ::testing::TestWithParam<BadSession> {};

TEST_P(SessionFileMistake, IsRefusedWithItsMember) {
    Session back;
    // Set before the call so that the last check can tell an untouched session from one that was
    // reset or half filled.
    back.module = "kept";
    std::string error;
    EXPECT_FALSE(live::parseSession(GetParam().text, "session 's.json'", &back, &error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    // rfind with position 0 can match only at the start, so a result of 0 means the message begins
    // with the label passed to parseSession.
    EXPECT_EQ(error.rfind("session 's.json'", 0), 0u) << error;
    EXPECT_EQ(back.module, "kept") << "a refused file changes nothing";
}

// Leaves the object open after its comma; each case adds a member and the closing brace. With
// R"("bpm": 0})" the joined literals read {"format": "glintary-live-session", "bpm": 0}.
#define SESSION R"({"format": "glintary-live-session", )"
// The nested case closes all of its 100000 brackets, so it is well-formed JSON and only its depth
// can get it refused. The names given by the lambda at the end must be unique and alphanumeric, as
// GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, SessionFileMistake,
    ::testing::Values(BadSession{"NotJson", "{\"format\": ", "is not valid JSON"},
                      BadSession{"APreset", R"({"format": "glintary-preset", "parameters": {}})", "not a live session"},
                      BadSession{"NoFormat", R"({"module": "m.so"})", "not a live session"},
                      BadSession{"ModuleNotAString", SESSION R"("module": 3})", "\"module\" must be a string"},
                      BadSession{"BpmOutOfRange", SESSION R"("bpm": 0})", "\"bpm\" must be from 1 to 999"},
                      BadSession{"FractionalWidth", SESSION R"("view": {"width": 64.5}})", "\"width\" must be a whole"},
                      BadSession{"ZeroHeight", SESSION R"("view": {"height": 0}})", "at least 1"},
                      BadSession{"SlotC", SESSION R"("ab": {"slot": "C"}})", "\"A\" or \"B\""},
                      BadSession{"CrossfadeBeyondOne", SESSION R"("ab": {"crossfade": 1.5}})", "from 0 to 1"},
                      BadSession{"ControlsNotAnObject", SESSION R"("controls": []})", "\"controls\" must be an object"},
                      // Hostile files: each refused in one line, none copied by deep recursion or
                      // made into a view no memory holds.
                      BadSession{"NestedDeeperThanTheReaderTakes",
                                 SESSION R"("controls": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
                                 "nested deeper than 64 levels"},
                      BadSession{"AViewNoMemoryHolds", SESSION R"("view": {"width": 100000, "height": 100000}})",
                                 "at most 16384, as --size takes"},
                      BadSession{"AWindowBeyondAnyScreen", SESSION R"("window": {"width": 100000, "height": 600}})",
                                 "the window's width and height must be from 0 to 16384"},
                      BadSession{"AKeyTwice", SESSION R"("bpm": 90, "bpm": 100})", "duplicate key \"bpm\""}),
    [](const ::testing::TestParamInfo<BadSession>& info) { return std::string(info.param.name); });
#undef SESSION

// A FIFO where the session file belongs is refused at once: reading it would wait for a writer.
TEST(SessionFile, AFifoIsRefusedWithoutWaiting) {
    // The process id keeps test processes running at the same time off each other's path; mkfifo
    // fails if the name already exists.
    const std::string fifo = "/tmp/glintary-session-fifo-" + std::to_string(getpid()) + ".json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    Session back;
    std::string error;
    // No writer ever opens this FIFO, so a loader that opened it for a plain blocking read would
    // hang the test here, not fail it. The checks are EXPECT, not ASSERT, so that the unlink below
    // still runs after a failure.
    EXPECT_FALSE(live::loadSession(fifo, &back, &error));
    EXPECT_NE(error.find("it is a FIFO, not a file"), std::string::npos) << error;
    unlink(fifo.c_str());
}

// Sends parameters through the session text first, then resolves them against a table built by
// hand, so no module has to be loaded.
TEST(SessionFile, ValuesResolveExactlyAndWhatTheModuleLacksIsNamed) {
    std::vector<tools::Parameter> table(2);
    table[0].index = 0, table[0].name = "Size", table[0].type = FF_TYPE_STANDARD, table[0].min = 0.0f,
    table[0].max = 1.0f;
    table[1].index = 1, table[1].name = "Shape", table[1].type = FF_TYPE_OPTION;
    // An option's label stands for a number: the saved "Round" has to resolve to 1.0.
    table[1].options = {{"Square", 0.0f}, {"Round", 1.0f}};
    Session s;
    // Two entries fit the table and two do not: "Gone" has no row, and "Size " with its trailing
    // space holds a boolean, for which the last check expects a complaint about the type.
    s.parameters = {{"Size", 0.1f}, {"Gone", 1}, {"Shape", "Round"}, {"Size ", true}};
    Session back;
    std::string error, skipped;
    ASSERT_TRUE(live::parseSession(live::sessionText(s), "s", &back, &error)) << error;
    const std::vector<tools::Assignment> values = live::resolveParameters(back.parameters, table, &skipped);
    // An ASSERT, because the lines below index both elements. Of the four entries, Size gives
    // index 0 with 0.1f and Shape gives index 1 with 1.0.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].index, 0u);
    EXPECT_EQ(values[0].value, 0.1f);
    EXPECT_EQ(values[1].index, 1u);
    EXPECT_EQ(values[1].value, 1.0f);
    EXPECT_NE(skipped.find("unknown parameter 'Gone'"), std::string::npos) << skipped;
    EXPECT_NE(skipped.find("must be a number or a string"), std::string::npos) << skipped;
}

}  // namespace
