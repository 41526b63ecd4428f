// Every writer of the tool on a disk that is full, and under a file size limit: one line with the
// system's reason, exit code 1, and the file that was there before byte for byte as it was, with
// nothing partial beside it. The full disk is a tmpfs of 1 MiB in a mount namespace of this test
// process's own (it needs root, as CI has), filled by the test before each command.
#include "tests/support/tool_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using tool_test::run;
using tool_test::shellQuote;

const std::string kOld = "the file that was here before\n";

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One writer: the command (with DIR for the folder the output goes to, ELSEWHERE for a folder that
// does not fill up) and the file it writes.
struct Writer {
    const char* name;
    std::string arguments;
    const char* output;
    // What a file size limit makes of it: the system's reason for the tool's own writes; ffmpeg,
    // which writes clips and sequences, is ended by the signal the limit sends (its children get
    // the default action back) and the line names that.
    const char* overLimit = "File too large";
};
void PrintTo(const Writer& w, std::ostream* os) { *os << w.name; }

std::vector<Writer> writers() {
    const std::string tool = shellQuote(GLINTARY_TOOL) + " ";
    return {
        {"RenderPng", tool + "render -o DIR/out.png --size 320x180", "out.png"},
        {"RenderJpeg", tool + "render -o DIR/out.jpg --size 320x180", "out.jpg"},
        {"Gallery", tool + "gallery -o DIR/sheet.png --vary Palette --size 64x36", "sheet.png"},
        {"Sequence", tool + "render -o DIR/seq_%04d.png --frames 3 --size 64x36", "seq_0001.png",
         "File size limit exceeded"},
        {"Clip", tool + "render -o DIR/clip.mp4 --frames 3 --size 64x36", "clip.mp4", "File size limit exceeded"},
        {"Preset", tool + "render -o ELSEWHERE/picture.png --size 16x16 --save-preset DIR/look.json", "look.json"},
        {"Thumbnail", tool + "info --plugin " + shellQuote(VALIDATE_QUERIES) + " --thumbnail DIR/thumb.png",
         "thumb.png"},
    };
}

std::string inFolders(std::string command, const std::string& dir, const std::string& elsewhere) {
    for (const auto& [word, folder] : {std::pair<std::string, std::string>{"ELSEWHERE", elsewhere}, {"DIR", dir}})
        for (std::size_t at = command.find(word); at != std::string::npos; at = command.find(word, at + folder.size()))
            command.replace(at, word.size(), folder);
    return command;
}

// The result a writer must give: exit 1, one line naming the reason, the old file kept and
// nothing else left in the folder.
void expectNothingLost(const tool_test::RunResult& r, const std::string& reason, const tool_test::TempDir& dir,
                       const std::string& output, const std::vector<std::string>& before) {
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
    EXPECT_EQ(readBytes(dir.path(output)), kOld);
    EXPECT_EQ(dir.entries(), before);
}

class FullDisk : public testing::TestWithParam<Writer> {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "a tmpfs in a mount namespace of its own needs root";
        // The namespace is this test process's alone (each case runs in a process of its own).
        ASSERT_EQ(unshare(CLONE_NEWNS), 0) << std::strerror(errno);
        ASSERT_EQ(mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
        ASSERT_EQ(mount("tmpfs", dir.dir().c_str(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
        mounted = true;
    }
    void TearDown() override {
        if (mounted) umount2(dir.dir().c_str(), MNT_DETACH);
    }
    // Writes until the disk says it is full.
    void fill() {
        const int fd = open(dir.path("fill").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'x');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        EXPECT_EQ(errno, ENOSPC);
        close(fd);
    }
    tool_test::TempDir dir, elsewhere;
    bool mounted = false;
};

TEST_P(FullDisk, SaysNoSpaceAndKeepsTheOldFile) {
    const Writer& w = GetParam();
    std::ofstream(dir.path(w.output), std::ios::binary) << kOld;
    fill();
    const std::vector<std::string> before = dir.entries();
    const tool_test::RunResult r = run(inFolders(w.arguments, dir.dir(), elsewhere.dir()));
    expectNothingLost(r, "No space left on device", dir, w.output, before);
}

// The same writers under a file size limit of 512 bytes, with SIGXFSZ ignored (as a shell or a
// service may set it): the write that passes the limit fails, and the tool says so.
class FileSizeLimit : public testing::TestWithParam<Writer> {
protected:
    tool_test::TempDir dir, elsewhere;
};

TEST_P(FileSizeLimit, SaysTooLargeAndKeepsTheOldFile) {
    const Writer& w = GetParam();
    std::ofstream(dir.path(w.output), std::ios::binary) << kOld;
    const std::vector<std::string> before = dir.entries();
    const tool_test::RunResult r =
        run("trap '' XFSZ; ulimit -f 1; " + inFolders(w.arguments, dir.dir(), elsewhere.dir()));
    expectNothingLost(r, w.overLimit, dir, w.output, before);
}

std::string writerName(const testing::TestParamInfo<Writer>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Writers, FullDisk, testing::ValuesIn(writers()), writerName);
// The test module's thumbnail of 2x2 pixels is smaller than the limit: our plugin's, of 64x36,
// stands in for it. The other writers all pass the limit.
INSTANTIATE_TEST_SUITE_P(Writers, FileSizeLimit, testing::ValuesIn([] {
                             std::vector<Writer> all = writers();
                             for (Writer& w : all)
                                 if (std::string(w.name) == "Thumbnail")
                                     w.arguments = shellQuote(GLINTARY_TOOL) + " info --thumbnail DIR/thumb.png";
                             return all;
                         }()),
                         writerName);

}  // namespace
