// The live window's ends and what it survives. A signal ends it with 128 + the signal, also while
// its module never returns from process frame (17) (after a grace period the test makes short,
// with the call named), a crash in the module with the crash line; either way no module copy of
// --watch is left. It goes on drawing frames (the layout file's counter advances) after its
// recorder ends, with its standard output a closed pipe, and with a pipe nobody reads.
#include "testbed/live_window.h"
#include "tests/support/tool_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using tool_test::TempDir;

std::vector<std::string> copiesIn(const TempDir& tmp) {
    std::vector<std::string> copies;
    for (const std::string& name : tmp.entries())
        if (name.rfind("glintary-live-", 0) == 0) copies.push_back(name);
    return copies;
}

pid_t theWindow() {
    const std::vector<pid_t> live = tool_test::childrenNamed(getpid(), "glintary-live");
    return live.size() == 1 ? live[0] : -1;
}

struct EndCase {
    const char* name;
    const char* module;
    int signal;  // 0: the module crashes
    int exitCode;
    const char* waitFor;  // the module's word that it breaks now; "" for a module that works
    const char* line;     // what the window says as it ends; "" for nothing in particular
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class LiveWindowEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(LiveWindowEnd, LeavesNoModuleCopy) {
    const EndCase& c = GetParam();
    TempDir tmp, out;
    // Enough good frames for the window to lay out its panel before the module breaks.
    live_test::LiveWindow window(
        {"--watch", "--plugin", c.module}, out.dir(), false,
        {"env", "TMPDIR=" + tmp.dir(), "GLINTARY_STOP_GRACE=0.2", "COPY_EFFECT_GOOD_FRAMES=40", GLINTARY_LIVE});
    const pid_t live = theWindow();
    ASSERT_GT(live, 0) << window.output();
    if (*c.waitFor != '\0') {
        ASSERT_TRUE(window.waitForOutput(c.waitFor)) << window.output();
    }
    if (c.signal != 0) {
        ASSERT_EQ(kill(live, c.signal), 0);
    }
    EXPECT_EQ(window.waitForExit(), c.exitCode) << window.output();
    if (*c.line != '\0') {
        EXPECT_NE(window.output().find(c.line), std::string::npos) << window.output();
    }
    EXPECT_EQ(copiesIn(tmp), std::vector<std::string>()) << tmp.dir();
}

const char* const kHung = "glintary live: the module did not return from process frame (17) for ";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Signals, LiveWindowEnd, ::testing::Values(
    EndCase{"HungSigterm", HANGING_MODULE, SIGTERM, 143, "copy effect: hanging in frame 41", kHung},
    EndCase{"HungSigint",  HANGING_MODULE, SIGINT, 130, "copy effect: hanging in frame 41", kHung},
    EndCase{"Crash",       CRASHING_IN_FRAME_MODULE, 0, 1, "",
            "glintary live: the module crashed (signal 11, SIGSEGV) during process frame (17)"},
    EndCase{"SighupWhileDrawing", GLINTARY_MODULE, SIGHUP, 129, "", ""}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });
// clang-format on

// Reads what is in the pipe now (without waiting) into *text.
void drain(int fd, std::string* text) {
    char buffer[65536];
    for (pollfd in{fd, POLLIN, 0}; poll(&in, 1, 0) == 1 && (in.revents & POLLIN);) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        text->append(buffer, static_cast<std::size_t>(n));
    }
}

// A snapshot key press (a status line on standard output); true once its file is there and the
// window has drawn frames after it.
bool snapshot(live_test::LiveWindow& window, const std::string& dir, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "glintary-live-%04d.png", number);
    const std::string path = dir + "/" + name;
    return window.key("s") && window.eventually([&] { return std::filesystem::exists(path); }) && window.waitFrames(3);
}

// A recorder that ends during a recording: SIGKILL leaves a file that does not play, which goes;
// SIGINT (Ctrl+C in the terminal reaches ffmpeg too) lets ffmpeg finish a file that plays, which stays.
TEST(LiveWindowSurvives, ARecorderThatEnds) {
    struct Case {
        const char* name;
        int signal;
        const char* ending;  // how "recording stopped: ...; FILE ..." ends
        bool kept;
    };
    const Case cases[] = {{"killed", SIGKILL, " removed, as it does not play", false},
                          {"interrupted", SIGINT, " kept, playable up to its last good frame", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir out;
        live_test::LiveWindow window({"--plugin", GLINTARY_MODULE}, out.dir());
        ASSERT_TRUE(window.started()) << window.output();
        ASSERT_TRUE(window.key("r"));
        ASSERT_TRUE(window.waitForOutput("glintary-live: recording to ")) << window.output();
        ASSERT_TRUE(window.eventually([&] { return window.frame().recorded > 0; }));
        const std::vector<pid_t> recorders = tool_test::childrenNamed(theWindow(), "ffmpeg");
        ASSERT_EQ(recorders.size(), 1u) << window.output();
        ASSERT_EQ(kill(recorders[0], c.signal), 0);
        const std::string file = out.path("glintary-live-0001.mp4");
        ASSERT_TRUE(window.waitForOutput("; " + file + c.ending)) << window.output();
        EXPECT_NE(window.output().find("glintary-live: recording stopped: ffmpeg stopped taking frames"),
                  std::string::npos)
            << window.output();
        EXPECT_EQ(std::filesystem::exists(file), c.kept);
        const long before = window.frame().number;
        EXPECT_TRUE(window.waitFrames(5));
        EXPECT_GT(window.frame().number, before);
        EXPECT_EQ(window.frame().recorded, -1);
        EXPECT_EQ(window.close(), 0);
    }
}

TEST(LiveWindowSurvives, AClosedStandardOutput) {
    TempDir out;
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    live_test::LiveWindow window({"--plugin", GLINTARY_MODULE}, out.dir(), true, {GLINTARY_LIVE}, fds[1]);
    close(fds[1]);
    close(fds[0]);  // the reader goes away: each line the window writes now meets EPIPE
    ASSERT_TRUE(window.started()) << window.output();
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(snapshot(window, out.dir(), n)) << n << ": " << window.output();
    EXPECT_EQ(window.close(), 0) << window.output();
}

TEST(LiveWindowSurvives, AReaderThatStopped) {
    TempDir out;
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    // The pipe filled up before the window starts, as by a reader that stopped reading.
    fcntl(fds[1], F_SETPIPE_SZ, 4096);
    ASSERT_EQ(fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
    const std::string filler(512, 'x');
    while (write(fds[1], filler.data(), filler.size()) > 0) {
    }
    ASSERT_EQ(fcntl(fds[1], F_SETFL, 0), 0);  // the window gets a pipe whose writes block
    live_test::LiveWindow window({"--plugin", GLINTARY_MODULE}, out.dir(), true, {GLINTARY_LIVE}, fds[1]);
    close(fds[1]);
    ASSERT_TRUE(window.started()) << window.output();
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(snapshot(window, out.dir(), n)) << n << ": " << window.output();
    // Reading again: the lines that waited come, in order, and the next one after them.
    std::string text;
    drain(fds[0], &text);
    EXPECT_TRUE(snapshot(window, out.dir(), 4));
    EXPECT_TRUE(window.eventually([&] {
        drain(fds[0], &text);
        return text.find("glintary-live: snapshot saved: " + out.path("glintary-live-0004.png")) != std::string::npos;
    })) << text;
    EXPECT_EQ(window.close(), 0) << window.output();
    close(fds[0]);
}

}  // namespace
