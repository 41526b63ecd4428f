// `glintary render` and `glintary gallery` with a module that hangs in, or crashes in, process
// frame (17) after a few good frames: a signal ends the program after the grace period with the
// call named and 128 + the signal, a crash with the crash line and 1, and either way nothing is
// left behind: no partial output, no ffmpeg. The test makes the grace period short and waits for
// the module's own word that it hangs, then for the program's end.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "host/child_process.h"
#include "tests/support/tool_process.h"

namespace {

using tool_test::TempDir;
using Clock = std::chrono::steady_clock;

// Reads the pipe into *text until it holds `wanted` (or, with "", until its end); false after
// three minutes or at the end without it.
bool readUntil(int fd, const std::string& wanted, std::string* text) {
    const auto deadline = Clock::now() + std::chrono::minutes(3);
    while (wanted.empty() || text->find(wanted) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd in{fd, POLLIN, 0};
        if (poll(&in, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return wanted.empty();
        text->append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

struct Case {
    const char* name;
    const char* module;
    std::vector<std::string> command;  // after the program, before the output's name
    const char* output;
    int signal;  // 0: the module crashes
    int exitCode;
    const char* line;    // what standard error says
    int goodFrames = 3;  // before the module breaks
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class StuckModule : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { tool_test::becomeSubreaper(); }
};

TEST_P(StuckModule, EndsWithTheCallNamedAndNothingLeftBehind) {
    const Case& c = GetParam();
    TempDir dir;
    std::vector<std::string> argv = {"env", "GLINTARY_STOP_GRACE=0.2",
                                     "COPY_EFFECT_GOOD_FRAMES=" + std::to_string(c.goodFrames), GLINTARY_TOOL};
    argv.insert(argv.end(), c.command.begin(), c.command.end());
    argv.insert(argv.end(), {"--plugin", c.module, "-o", dir.path(c.output)});
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    host::ChildProcess tool;
    host::ChildProcess::Wiring wiring;
    wiring.errFd = err[1];
    std::string error;
    ASSERT_TRUE(tool.start(argv, wiring, &error)) << error;
    close(err[1]);
    std::string text;
    const std::string word = std::string(c.signal ? "copy effect: hanging" : "copy effect: crashing") + " in frame " +
                             std::to_string(c.goodFrames + 1);
    ASSERT_TRUE(readUntil(err[0], word, &text)) << text;
    if (c.signal) tool.signal(c.signal);
    EXPECT_TRUE(readUntil(err[0], "", &text)) << text;
    close(err[0]);
    const host::ExitStatus status = tool.wait();
    EXPECT_TRUE(status.exited) << status.describe();
    EXPECT_EQ(status.code, c.exitCode) << text;
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
    EXPECT_TRUE(dir.entries().empty()) << "no output, no partial file or folder";
    EXPECT_EQ(tool_test::strayDescendants(), 0) << "every ffmpeg was reaped";
}

const std::vector<std::string> kClip = {"render", "-q", "--frames", "20000", "--size", "64x36"};
const std::vector<std::string> kStill = {"render", "--size", "64x36"};
const std::vector<std::string> kSheet = {"gallery", "-q", "--vary", "Gain=0,0.25,0.5,0.75,1"};
const char* const kHung = "the module did not return from process frame (17) for ";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Tools, StuckModule, ::testing::Values(
    Case{"RenderVideoSigterm",       HANGING_MODULE, kClip, "out.mp4", SIGTERM, 143, kHung},
    Case{"RenderSequenceSigint",     HANGING_MODULE, kClip, "f_%04d.png", SIGINT, 130, kHung},
    Case{"RenderVideoSighup",        HANGING_MODULE, kClip, "out.mp4", SIGHUP, 129, kHung},
    Case{"RenderStillSigterm",       HANGING_MODULE, kStill, "out.png", SIGTERM, 143, kHung, 0},
    Case{"GallerySigterm",           HANGING_MODULE, kSheet, "sheet.png", SIGTERM, 143, kHung},
    Case{"GallerySigint",            HANGING_MODULE, kSheet, "sheet.png", SIGINT, 130, kHung},
    Case{"RenderVideoCrash",         CRASHING_IN_FRAME_MODULE, kClip, "out.mp4", 0, 1,
         "glintary render: the module crashed (signal 11, SIGSEGV) during process frame (17)"},
    Case{"RenderSequenceCrash",      CRASHING_IN_FRAME_MODULE, kClip, "f_%04d.png", 0, 1,
         "glintary render: the module crashed (signal 11, SIGSEGV) during process frame (17)"},
    Case{"GalleryCrash",             CRASHING_IN_FRAME_MODULE, kSheet, "sheet.png", 0, 1,
         "glintary gallery: the module crashed (signal 11, SIGSEGV) during process frame (17)"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
