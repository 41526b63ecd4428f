// The live window's module copies and bad module files: a run removes the copies of runs that were
// killed, leaves none behind after SIGTERM, and a bad module (at start, or written over the
// watched file) gets one status line while the window goes on with the last good module.
#include "testbed/live_window.h"
#include "tests/support/tool_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace {

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The id of a process that has ended (and was reaped).
pid_t endedProcess() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

// The window's program, with its temporary directory (where the module copies go) set to `tmp`.
std::vector<std::string> liveWithTemporaryDirectory(const std::string& tmp) {
    return {"env", "TMPDIR=" + tmp, GLINTARY_LIVE};
}

std::vector<std::string> copiesIn(const tool_test::TempDir& tmp) {
    std::vector<std::string> copies;
    for (const std::string& name : tmp.entries())
        if (name.rfind("glintary-live-", 0) == 0) copies.push_back(name);
    return copies;
}

TEST(LiveModuleCopies, LeftoversOfEndedRunsGoAtStartAndNoneStayAfterSigterm) {
    tool_test::TempDir tmp, out;
    const std::string ended = "glintary-live-" + std::to_string(endedProcess()) + "-1-1.so";
    const std::string running = "glintary-live-" + std::to_string(getpid()) + "-1-1.so";  // this test runs
    writeBytes(tmp.path(ended), "left by a killed run");
    writeBytes(tmp.path(running), "in use by a run still going");

    live_test::LiveWindow window({"--watch", "--plugin", GLINTARY_MODULE}, out.dir(), true,
                                 liveWithTemporaryDirectory(tmp.dir()));
    ASSERT_TRUE(window.started()) << window.output();
    const std::vector<pid_t> live = tool_test::childrenNamed(getpid(), "glintary-live");
    ASSERT_EQ(live.size(), 1u);
    std::vector<std::string> copies = copiesIn(tmp);
    EXPECT_EQ(std::count(copies.begin(), copies.end(), ended), 0);
    EXPECT_EQ(std::count(copies.begin(), copies.end(), running), 1);
    const std::string own = "glintary-live-" + std::to_string(live[0]) + "-";
    ASSERT_EQ(std::count_if(copies.begin(), copies.end(), [&](const std::string& n) { return n.rfind(own, 0) == 0; }),
              1)
        << tmp.dir();

    ASSERT_EQ(kill(live[0], SIGTERM), 0);
    EXPECT_EQ(window.close(), 128 + SIGTERM);
    EXPECT_EQ(copiesIn(tmp), std::vector<std::string>{running});
}

TEST(LiveModuleCopies, BadModuleFilesGetOneStatusLine) {
    tool_test::TempDir tmp, out;
    const std::string good = readBytes(GLINTARY_MODULE);
    const std::string module = tmp.path("watched.so"), cut = tmp.path("cut.so");
    writeBytes(cut, good.substr(0, good.size() / 8));
    {
        live_test::LiveWindow window({"--plugin", cut}, out.dir(), false, liveWithTemporaryDirectory(tmp.dir()));
        ASSERT_TRUE(window.started());
        EXPECT_TRUE(
            window.waitForOutput("glintary-live: '" + cut + "' is cut short: its loadable segment ends at byte "))
            << window.output();
        EXPECT_EQ(window.close(), 0);
    }

    // Under --watch, a rebuild cut short keeps the module that runs.
    writeBytes(module, good);
    live_test::LiveWindow window({"--watch", "--plugin", module}, out.dir(), true,
                                 liveWithTemporaryDirectory(tmp.dir()));
    ASSERT_TRUE(window.started()) << window.output();
    writeBytes(module, good.substr(0, good.size() - 1));
    EXPECT_TRUE(window.waitForOutput("glintary-live: cannot load the new module, keeping the last one: '" + module +
                                     "' is cut short: its section header table ends at byte "))
        << window.output();
    live_test::Rect output;
    EXPECT_TRUE(window.rect("output", &output));
    EXPECT_EQ(window.close(), 0);
}

}  // namespace
