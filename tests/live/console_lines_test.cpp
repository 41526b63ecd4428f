// The live window's standard output lines: never a wait for the output, and a count of what was
// dropped while it did not drain, written before the next line that gets through.
#include "console_lines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <string>

namespace {

// Everything in the pipe until `wanted` has come; false when the writer's end closes first.
bool readUntil(int fd, const std::string& wanted, std::string* text) {
    char buffer[4096];
    while (text->find(wanted) == std::string::npos) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        text->append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

TEST(ConsoleLines, DropsWhatAStoppedReaderCannotTakeAndSaysHowMany) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    fcntl(fds[1], F_SETPIPE_SZ, 4096);
    std::string text;
    {
        live::ConsoleLines lines(fds[1], 4);
        // Nobody reads: the pipe fills, four lines wait, and the rest are dropped, without a wait.
        const std::string line(1000, 'a');
        for (int i = 0; i < 100; ++i) lines.add(line);
        const long dropped = lines.dropped();
        EXPECT_GE(dropped, 100 - 4 - 5);  // up to about four lines went into the pipe
        // The reader is back: it takes what went into the pipe and what waited.
        char buffer[4096];
        while (lines.waiting() > 0) ASSERT_GT(read(fds[0], buffer, sizeof buffer), 0);
        lines.add("the next line");
        ASSERT_TRUE(readUntil(fds[0], "the next line\n", &text));
        EXPECT_NE(text.find("glintary-live: " + std::to_string(dropped) +
                            " lines were not written: standard output did not take them in time\nthe next line\n"),
                  std::string::npos);
    }
    close(fds[0]);
    close(fds[1]);
}

// Each write meets EPIPE: the lines are dropped, and the writer neither spins nor holds up its end.
TEST(ConsoleLines, GoesOnWhenTheReaderIsGone) {
    signal(SIGPIPE, SIG_IGN);  // as the window does
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    close(fds[0]);
    {
        live::ConsoleLines lines(fds[1], 4);
        for (int i = 0; i < 10; ++i) lines.add("a line nobody reads");
    }
    close(fds[1]);
}

}  // namespace
