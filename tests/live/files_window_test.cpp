// What the window writes and reads, as a performer meets it on a bad day: a snapshot and a session
// saved onto a full disk say so on the status line and leave the old session byte for byte as it
// was; a FIFO given as the session or the preset is refused in one line and the window runs on.
// The full disk is a tmpfs of 1 MiB in a mount namespace of this test process's own (root, as CI
// has), which the window and its Xvfb share.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testbed/live_window.h"
#include "tests/support/tool_process.h"

namespace {

using live_test::LiveWindow;

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LiveFiles, SnapshotAndSessionOnAFullDiskSayWhyAndKeepTheOldSession) {
    if (geteuid() != 0) GTEST_SKIP() << "a tmpfs in a mount namespace of its own needs root";
    tool_test::TempDir dir, full;
    ASSERT_EQ(unshare(CLONE_NEWNS), 0) << std::strerror(errno);
    ASSERT_EQ(mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
    ASSERT_EQ(mount("tmpfs", full.dir().c_str(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
    const std::string session = full.path("show.json");
    const std::string old = "{\"format\": \"glintary-live-session\", \"bpm\": 96}\n";
    std::ofstream(session, std::ios::binary) << old;
    {
        const int fd = open(full.path("fill").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'x');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        close(fd);
    }
    // The snapshot's name in the output folder leads onto the full disk.
    ASSERT_EQ(symlink(full.path("shot.png").c_str(), (dir.dir() + "/glintary-live-0001.png").c_str()), 0);
    {
        LiveWindow window({"--plugin", GLINTARY_MODULE, "--session", session}, dir.dir());
        ASSERT_TRUE(window.started()) << window.output();
        ASSERT_TRUE(window.waitForOutput("session restored: " + session)) << window.output();
        ASSERT_TRUE(window.key("s"));
        EXPECT_TRUE(window.waitForOutput("snapshot failed: cannot write '" + dir.dir() +
                                         "/glintary-live-0001.png': No space left on device"))
            << window.output();
        ASSERT_TRUE(window.key("ctrl+shift+s"));
        EXPECT_TRUE(window.waitForOutput("cannot write session '" + session + "': No space left on device"))
            << window.output();
        EXPECT_EQ(window.output().find("session saved"), std::string::npos) << window.output();
        EXPECT_EQ(window.close(), 0) << window.output();
    }
    EXPECT_EQ(readBytes(session), old);
    EXPECT_EQ(full.entries(), (std::vector<std::string>{"fill", "show.json"}));
    umount2(full.dir().c_str(), MNT_DETACH);
}

TEST(LiveFiles, AFifoAsSessionOrPresetIsRefusedAndTheWindowRunsOn) {
    tool_test::TempDir dir;
    const std::string session = dir.path("fifo-session.json"), preset = dir.path("fifo-preset.json");
    ASSERT_EQ(mkfifo(session.c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(preset.c_str(), 0644), 0);
    LiveWindow window({"--plugin", GLINTARY_MODULE, "--session", session, "--preset", preset}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    EXPECT_TRUE(window.waitForOutput("cannot read session '" + session + "': it is a FIFO, not a file"))
        << window.output();
    EXPECT_TRUE(window.waitForOutput("cannot read preset '" + preset + "': it is a FIFO, not a file"))
        << window.output();
    EXPECT_TRUE(window.waitFrames(3));  // it runs on
    EXPECT_EQ(window.close(), 0) << window.output();
}

}  // namespace
