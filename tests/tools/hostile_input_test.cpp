// Inputs and outputs a careless or hostile user gives the tool: FIFOs where files belong, JSON
// nested without end or too large, a preset of 160,000 keys, a key of 10 MB, devices and symbolic
// links as outputs. Each gives one short line and an exit code, never a blocked or crashed tool
// (the test waits for the process; ctest's timeout is the only clock).
#include "tests/support/tool_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

using tool_test::run;
using tool_test::shellQuote;

constexpr std::size_t kShortLine = 700;  // a line is cut at 500 characters, with its count after

struct HostileCase {
    const char* name;
    std::string arguments;  // after the tool; DIR is the case's folder
    int exitCode;
    std::string says;  // a part of the one line on standard error ("" when the tool succeeds)
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The files a case names, made in `dir` (only those it names: two of them are large).
void makeHostileFiles(const tool_test::TempDir& dir, const std::string& command) {
    const auto named = [&](const char* name) { return command.find(std::string("DIR/") + name) != std::string::npos; };
    for (const char* fifo : {"fifo.json", "fifo.png", "fifo.mp4", "fifo.wav", "fifo.so"})
        if (named(fifo)) {
            ASSERT_EQ(mkfifo(dir.path(fifo).c_str(), 0644), 0);
        }
    const std::string preset = "{\"format\": \"glintary-preset\", \"parameters\": ";
    if (named("deep.json"))
        writeText(dir.path("deep.json"), preset + std::string(100000, '[') + std::string(100000, ']') + "}");
    if (named("many.json")) {
        std::string many = preset + "{";
        for (int i = 0; i < 160000; ++i) many += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": 1";
        writeText(dir.path("many.json"), many + "}}");
    }
    if (named("bigkey.json"))
        writeText(dir.path("bigkey.json"), preset + "{\"" + std::string(10 << 20, 'k') + "\": 1}}");
    if (named("twice.json")) writeText(dir.path("twice.json"), preset + "{\"Gap\": 0.1, \"Gap\": 0.2}}");
    if (named("huge.json")) {
        std::ofstream huge(dir.path("huge.json"), std::ios::binary);
        huge << preset << "{\"Gap\": 0.1}, \"pad\": \"";
        const std::string block(1 << 20, ' ');
        for (int i = 0; i < 65; ++i) huge << block;
        huge << "\"}";
    }
    ASSERT_EQ(symlink("/dev/full", dir.path("full.png").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", dir.path("null.mp4").c_str()), 0);
}

std::vector<HostileCase> hostileCases() {
    const std::string spectrum = " --plugin " + shellQuote(HOST_TEST_SPECTRUM);
    return {
        {"FifoPreset", "render -o DIR/out.png --preset DIR/fifo.json", 1, "it is a FIFO, not a file"},
        {"FifoPicture", "render DIR/fifo.png -o DIR/out.png", 1, "it is a FIFO, not a file"},
        {"FifoVideo", "render DIR/fifo.mp4 -o DIR/out.mp4", 1, "it is a FIFO, not a file"},
        {"FifoAudio", "render -o DIR/out.png --audio DIR/fifo.wav" + spectrum, 1, "it is a FIFO, not a file"},
        {"FifoModule", "info --plugin DIR/fifo.so", 1, "not a regular file"},
        {"DeepJson", "render -o DIR/out.png --preset DIR/deep.json", 1, "nested deeper than 64 levels"},
        {"JsonOver64MiB", "render -o DIR/out.png --preset DIR/huge.json", 1, "at most 67108864 are read"},
        {"ManyKeys", "render -o DIR/out.png --preset DIR/many.json", 1, "unknown parameter 'k0'"},
        {"TenMegabyteKey", "render -o DIR/out.png --preset DIR/bigkey.json", 1, "more)"},
        {"DuplicateKey", "render -o DIR/out.png --preset DIR/twice.json", 1, "duplicate key \"Gap\""},
        {"LinkToAFullDevice", "render -o DIR/full.png --size 16x16", 1, "No space left on device"},
        {"PresetIntoTheNullDevice", "render -o DIR/out.png --size 16x16 --save-preset /dev/null", 0, ""},
        {"VideoIntoADevice", "render -o DIR/null.mp4 --frames 2 --size 16x16", 1,
         "it is a device, and a video is written into a regular file"},
        {"UnknownPictureFormat", "gallery -o DIR/sheet.bmp --vary Palette", 1,
         "a picture is written as PNG (.png) or JPEG (.jpg, .jpeg)"},
    };
}

class HostileInput : public testing::TestWithParam<HostileCase> {
protected:
    tool_test::TempDir dir;
};

TEST_P(HostileInput, GetsOneShortLine) {
    const HostileCase& c = GetParam();
    makeHostileFiles(dir, c.arguments);
    std::string command = c.arguments;
    for (std::size_t at = command.find("DIR"); at != std::string::npos; at = command.find("DIR", at + 1))
        command.replace(at, 3, dir.dir());
    const tool_test::RunResult r = run(shellQuote(GLINTARY_TOOL) + " " + command);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (c.says.empty()) {
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err.substr(0, 2000);
        EXPECT_LE(r.err.size(), kShortLine) << r.err.substr(0, 2000);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err.substr(0, 2000);
    }
    // Nothing the tool could not write is left half-made, and a device is never replaced.
    struct stat st {};
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/null was replaced";
    ASSERT_EQ(lstat(dir.path("full.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";
    for (const std::string& name : dir.entries()) EXPECT_EQ(name.find("partial"), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileInput, testing::ValuesIn(hostileCases()),
                         [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// A symbolic link as the output: its target takes the picture and the link stays a link.
TEST(HostileOutput, ALinkIsFollowedAndStays) {
    tool_test::TempDir dir;
    ASSERT_EQ(symlink("target.png", dir.path("link.png").c_str()), 0);
    const tool_test::RunResult r =
        run(shellQuote(GLINTARY_TOOL) + " render -o " + shellQuote(dir.path("link.png")) + " --size 16x16");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(lstat(dir.path("link.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat(dir.path("target.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_GT(st.st_size, 0);
}

// A JPEG output is JPEG data (it was PNG data under a .jpg name).
TEST(HostileOutput, AJpegNameGetsJpegData) {
    tool_test::TempDir dir;
    const tool_test::RunResult r =
        run(shellQuote(GLINTARY_TOOL) + " render -o " + shellQuote(dir.path("out.jpg")) + " --size 32x18");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(dir.path("out.jpg"), std::ios::binary);
    unsigned char start[3] = {};
    in.read(reinterpret_cast<char*>(start), 3);
    EXPECT_EQ(start[0], 0xFF);  // a JPEG starts with the SOI marker FF D8 and another marker
    EXPECT_EQ(start[1], 0xD8);
    EXPECT_EQ(start[2], 0xFF);
}

}  // namespace
