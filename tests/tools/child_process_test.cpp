// The child-process wrapper under the video path: exit reports, pipes, and nothing left behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <utility>

#include "common/progress_bar.h"
#include "host/child_process.h"
#include "media/frame_rate.h"

namespace {

using host::ChildProcess;

// The count includes "." and ".." and the descriptor that opendir() itself holds. These extras are
// the same in each call, so only the difference between two counts means anything.
int openDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

// ECHILD means there is no child at all. A running child would make waitpid() return 0, and a
// zombie would make it return that child's id, so both give false.
bool noChildren() {
    int status;
    return waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

TEST(ChildProcess, ReportsHowTheChildEnded) {
    struct Case {
        const char* name;
        std::vector<std::string> argv;
        std::string status;
        std::string lastLine;
    };
    // The second case writes two lines to standard error and expects only the last. In the third,
    // $$ is the shell's own process id, so the shell ends itself by signal.
    const Case cases[] = {
        {"success", {"sh", "-c", "exit 0"}, "exit code 0", ""},
        {"exit code and message",
         {"sh", "-c", "echo first >&2; echo 'the reason' >&2; exit 3"},
         "exit code 3",
         "the reason"},
        {"killed", {"sh", "-c", "kill -TERM $$"}, "killed by signal 15 (Terminated)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess child;
        std::string error;
        ASSERT_TRUE(child.start(c.argv, {}, &error)) << error;
        EXPECT_EQ(child.wait().describe(), c.status);
        EXPECT_EQ(child.lastErrorLine(), c.lastLine);
    }
    // A program that does not exist must fail in start() itself, with a message, and not show up
    // later as a child with an odd exit code.
    ChildProcess missing;
    std::string error;
    EXPECT_FALSE(missing.start({"glintary-no-such-program"}, {}, &error));
    EXPECT_EQ(error, "'glintary-no-such-program' was not found on PATH");
}

TEST(ChildProcess, PipesBothWays) {
    ChildProcess cat;
    ChildProcess::Wiring wiring;
    wiring.in = wiring.out = ChildProcess::Stream::Pipe;
    std::string error;
    ASSERT_TRUE(cat.start({"cat"}, wiring, &error)) << error;
    ASSERT_TRUE(cat.writeAll("frame", 5, &error)) << error;
    // cat ends only when its input does. With the pipe left open it would wait for more, and
    // readFull(), which asks for 16 bytes, would wait with it.
    cat.closeStdin();
    // Zero-filled, so the five bytes read are already a terminated string for the comparison
    // below.
    char buffer[16] = {};
    EXPECT_EQ(cat.readFull(buffer, sizeof buffer), 5) << "short only at the end of the output";
    EXPECT_EQ(std::string(buffer), "frame");
    EXPECT_TRUE(cat.wait().success());
}

TEST(ChildProcess, WritingToAChildThatExitedFailsInsteadOfKillingUs) {
    // By default SIGPIPE ends the process that writes to a pipe without a reader, which here is
    // the test itself. Ignored, the write returns an error instead. The former handler is put back
    // at the end.
    const auto previous = signal(SIGPIPE, SIG_IGN);
    ChildProcess quitter;
    ChildProcess::Wiring wiring;
    wiring.in = ChildProcess::Stream::Pipe;
    std::string error;
    ASSERT_TRUE(quitter.start({"sh", "-c", "exit 1"}, wiring, &error)) << error;
    // Waiting first removes the race: the child is certainly gone when the write begins.
    quitter.wait();
    // One MiB is far more than a pipe holds by default (64 KiB on Linux), so the write could not
    // succeed just by filling the buffer.
    const std::vector<char> frame(1 << 20);
    EXPECT_FALSE(quitter.writeAll(frame.data(), frame.size(), &error));
    EXPECT_EQ(error, "it stopped reading its input");
    signal(SIGPIPE, previous);
}

TEST(ChildProcess, DestroyingItReapsTheChildAndClosesEveryDescriptor) {
    const int before = openDescriptors();
    pid_t pid = 0;
    {
        ChildProcess sleeper;
        ChildProcess::Wiring wiring;
        wiring.in = wiring.out = ChildProcess::Stream::Pipe;
        std::string error;
        // Sleeps much longer than the block lasts, so the destructor meets a child that is still
        // running.
        ASSERT_TRUE(sleeper.start({"sleep", "30"}, wiring, &error)) << error;
        // Copied out because the object is gone when the id is checked.
        pid = sleeper.pid();
        EXPECT_FALSE(sleeper.hasEnded());
    }
    // Signal 0 sends nothing and only asks whether the process exists. It succeeds for a zombie
    // too, so a failure shows that the child was reaped and not merely killed.
    EXPECT_NE(kill(pid, 0), 0) << "no zombie, no running child";
    EXPECT_TRUE(noChildren());
    EXPECT_EQ(openDescriptors(), before);
}

TEST(FrameRate, AcceptedAndRefusedForms) {
    struct Case {
        const char* text;
        bool ok;
        std::string exact;
    };
    // Accepted rates are kept as reduced fractions: 29.97 becomes 2997/100, and 50/2 becomes 25
    // with no denominator shown. "2000" is well formed but still refused, as too high a rate.
    const Case cases[] = {{"25", true, "25"},   {"29.97", true, "2997/100"}, {"30000/1001", true, "30000/1001"},
                          {"50/2", true, "25"}, {"0.5", true, "1/2"},        {"0", false, ""},
                          {"0/0", false, ""},   {"1001/0", false, ""},       {"-25", false, ""},
                          {"25fps", false, ""}, {"2000", false, ""},         {"", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tools::FrameRate rate;
        EXPECT_EQ(tools::parseFrameRate(c.text, &rate), c.ok);
        if (c.ok) {
            EXPECT_EQ(rate.text(), c.exact);
        }
    }
}

TEST(ProgressText, FitsTheTerminalAndSaysWhatIsLeft) {
    struct Case {
        long done, total;
        double fps;
        int columns;
        std::string expected;
    };
    // The time left is the remaining frames over the rate: (250 - 57) / 24.9 is about 7.8 seconds,
    // shown as 0:08. A total of -1 means the length is unknown, so there is no bar and no time
    // left. At 12 columns the text is cut to 11 characters.
    const Case cases[] = {
        {57, 250, 24.9, 60, "57/250 [======>                      ]  24.9 fps  0:08 left"},
        {250, 250, 25.0, 60, "250/250 [============================]  25.0 fps  0:00 left"},
        {12, -1, 9.5, 60, "12 frames  9.5 fps"},
        {57, 250, 24.9, 30, "57/250  24.9 fps  0:08 left"},  // no room for a bar
        {57, 250, 24.9, 12, "57/250  24."},                  // never wider than the terminal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(tools::formatProgress(c.done, c.total, c.fps, c.columns), c.expected);
    }
}

// A Windows command line is one string: each argument quoted so that the C runtime splits it back
// into the same argument (quoting is plain text, so its rules are checked here too).
TEST(QuoteArgument, GivesTheCRuntimeParserEachArgumentBack) {
    // An empty argument needs the quotes, or it would vanish from the line. In a\"b the one
    // backslash is doubled and the quote gets its own, which makes three.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {R"(C:\dir\file.dll)", R"(C:\dir\file.dll)"},  // backslashes alone are literal
        {"", R"("")"},
        {"two words", R"("two words")"},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(C:\with space\)", R"("C:\with space\\")"},  // a trailing backslash would escape the closing quote
        {R"(a\"b)", R"("a\\\"b")"},                     // backslashes before a quote are doubled
        {"tab\there", "\"tab\there\""},
    };
    for (const auto& [argument, quoted] : cases) {
        SCOPED_TRACE(argument);
        EXPECT_EQ(host::quoteArgument(argument), quoted);
    }
}

}  // namespace
