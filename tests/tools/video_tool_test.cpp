// `glintary render` on clips: video and image sequences through ffmpeg, run as a separate process
// on the shipped module, the way a user runs it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "effect/GlintaryParameters.h"
#include "host/child_process.h"
#include "host/host_session.h"
#include "media/ffmpeg_video.h"
#include "media/picture.h"
#include "render/still_renderer.h"
#include "tests/support/tool_process.h"

namespace {

using tool_test::shellQuote;
using tool_test::TempDir;

const std::string kTool = shellQuote(GLINTARY_TOOL);
// Twinkle Speed and Halo Ring are the two parameters whose look follows the plugin's clock; with
// both at 0 every frame of a still input is the same picture.
const std::string kTimeless = " --set 'Twinkle Speed=0' --set 'Halo Ring=0'";

tool_test::RunResult render(const std::string& arguments) { return tool_test::run(kTool + " render " + arguments); }

class VideoTool : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tool_test::becomeSubreaper();
        clipDir = std::make_unique<TempDir>();
        clip = clipDir->path("clip.mp4");
        ASSERT_TRUE(tool_test::makeTestClip(clip, 160, 90, 10, 12));
    }
    static void TearDownTestSuite() { clipDir.reset(); }
    void TearDown() override { EXPECT_EQ(tool_test::strayDescendants(), 0) << "processes left behind"; }

    static std::unique_ptr<TempDir> clipDir;
    static std::string clip;
    TempDir dir;
};
std::unique_ptr<TempDir> VideoTool::clipDir;
std::string VideoTool::clip;

// Waits until a file in `dir`, or in a folder in it (where an image sequence is gathered), holds
// data: the encoder under `tool` has begun to write. inotify wakes the wait on every change; false
// when the tool ends first, or after three minutes.
bool waitForPartialOutput(const TempDir& dir, const host::ChildProcess& tool) {
    namespace fs = std::filesystem;
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const uint32_t changes = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO;
    inotify_add_watch(watch, dir.dir().c_str(), changes);
    std::set<std::string> watched;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    bool written = false;
    while (!written && !tool.hasEnded() && std::chrono::steady_clock::now() < deadline) {
        bool added = false;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(dir.dir(), ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code ignored;
            if (it->is_directory(ignored) && watched.insert(it->path().string()).second) {
                inotify_add_watch(watch, it->path().c_str(), changes);
                added = true;  // files may have come before the watch: look again at once
            }
            written = written || (it->is_regular_file(ignored) && it->file_size(ignored) > 0);
        }
        if (written || added) continue;
        // At least once a second, to notice the tool's end.
        pollfd p{watch, POLLIN, 0};
        poll(&p, 1, 1000);
        char events[4096];
        while (read(watch, events, sizeof events) > 0) {
        }
    }
    close(watch);
    return written;
}

tools::VideoInfo probe(const std::string& path) {
    tools::VideoInfo info;
    std::string error;
    EXPECT_TRUE(tools::probeVideo(path, tools::FrameRate{25, 1}, &info, &error)) << error;
    return info;
}

// Every frame of a video, decoded the way the tool decodes its input.
std::vector<tools::Picture> decodeAll(const std::string& path, const tools::FrameRate& rate) {
    const tools::VideoInfo info = probe(path);
    tools::VideoDecoder decoder;
    std::string error;
    std::vector<tools::Picture> frames;
    tools::DecodeRequest request;
    request.path = path;
    request.sequenceRate = rate;
    request.rate = rate;
    EXPECT_TRUE(decoder.start(request, info.width, info.height, &error)) << error;
    tools::Picture frame;
    while (decoder.read(&frame, &error) == tools::VideoDecoder::Result::Frame) frames.push_back(frame);
    EXPECT_TRUE(decoder.finish(&error)) << error;
    return frames;
}

// The first frame of a new instance over `input`, in this process, with time-independent settings.
tools::Picture renderInProcess(const tools::Picture& input) {
    std::string error;
    std::unique_ptr<host::HostSession> session = host::HostSession::open(GLINTARY_MODULE, &error);
    EXPECT_TRUE(session) << error;
    if (!session) return {};
    EXPECT_EQ(session->plugin().initialise(), FF_SUCCESS);
    const std::vector<tools::Assignment> timeless = {{glintary::parameterIndex("Twinkle Speed"), false, 0.0f, {}},
                                                     {glintary::parameterIndex("Halo Ring"), false, 0.0f, {}}};
    tools::Picture out;
    EXPECT_TRUE(tools::renderStill(*session, input, input.width, input.height, timeless, &out, &error)) << error;
    session->plugin().deinitialise();
    return out;
}

double psnr(const tools::Picture& a, const tools::Picture& b) {
    double sum = 0;
    long n = 0;
    for (std::size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i) {
        if (i % 4 == 3) continue;  // colour only: video has no alpha
        const double d = double(a.rgba[i]) - double(b.rgba[i]);
        sum += d * d;
        ++n;
    }
    const double mse = sum / std::max(1L, n);
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

TEST_F(VideoTool, ClipToMp4KeepsFrameCountSizeAndRate) {
    const tool_test::RunResult r = render(shellQuote(clip) + " -o " + shellQuote(dir.path("out.mp4")) + kTimeless);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const tools::VideoInfo info = probe(dir.path("out.mp4"));
    EXPECT_EQ(info.width, 160);
    EXPECT_EQ(info.height, 90);
    EXPECT_EQ(info.rate.text(), "10");
    EXPECT_EQ(decodeAll(dir.path("out.mp4"), info.rate).size(), 12u);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.mp4"}) << "no temporary file is left";
}

TEST_F(VideoTool, FramesMatchAnInProcessRenderOfTheSameInput) {
    const std::vector<tools::Picture> input = decodeAll(clip, tools::FrameRate{10, 1});
    ASSERT_EQ(input.size(), 12u);
    ASSERT_EQ(render(shellQuote(clip) + " -o " + shellQuote(dir.path("f_%04d.png")) + kTimeless).exitCode, 0);
    ASSERT_EQ(render(shellQuote(clip) + " -o " + shellQuote(dir.path("out.mp4")) + kTimeless).exitCode, 0);
    const std::vector<tools::Picture> fromMp4 = decodeAll(dir.path("out.mp4"), tools::FrameRate{10, 1});
    ASSERT_EQ(fromMp4.size(), 12u);

    for (int k : {0, 5, 11}) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const tools::Picture expected = renderInProcess(input[k]);
        char name[32];
        std::snprintf(name, sizeof name, "f_%04d.png", k + 1);  // sequences are numbered from 1
        tools::Picture lossless;
        std::string error;
        ASSERT_TRUE(tools::loadPicture(dir.path(name), &lossless, &error)) << error;
        // The PNG sequence is lossless: the project's tolerance of 2/255 holds on every channel.
        const tool_test::Difference d = tool_test::compareRgba(lossless.rgba, expected.rgba, 2);
        EXPECT_EQ(d.above, 0) << "largest difference " << d.maximum;
        // H.264 at CRF 18 in 4:2:0 loses detail in the fine dots; it still looks the same picture.
        EXPECT_GT(psnr(fromMp4[k], expected), 26.0);
    }
}

TEST_F(VideoTool, SizeRateAndLengthOptions) {
    struct Case {
        const char* name;
        std::string arguments;
        int width, height;
        std::string rate;
        std::size_t frames;
    };
    const Case cases[] = {
        {"--size scales, --fps resamples, --duration limits", shellQuote(clip) + " --size 96x54 --fps 5 --duration 1",
         96, 54, "5", 5},
        {"--frames limits", shellQuote(clip) + " --frames 4", 160, 90, "10", 4},
        {"built-in picture animated", "--frames 3 --size 64x36", 64, 36, "25", 3},
        {"fractional rate", "--frames 2 --size 32x18 --fps 30000/1001", 32, 18, "30000/1001", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.path(std::string(c.name).substr(0, 6) + ".mp4");
        const tool_test::RunResult r = render(c.arguments + " -q -o " + shellQuote(out));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const tools::VideoInfo info = probe(out);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.rate.text(), c.rate);
        EXPECT_EQ(decodeAll(out, info.rate).size(), c.frames);
    }
}

TEST_F(VideoTool, ImageSequencesBothWays) {
    ASSERT_EQ(render("--frames 5 --size 48x32 -o " + shellQuote(dir.path("a_%03d.png"))).exitCode, 0);
    EXPECT_EQ(dir.entries(),
              (std::vector<std::string>{"a_001.png", "a_002.png", "a_003.png", "a_004.png", "a_005.png"}));
    const tool_test::RunResult r =
        render(shellQuote(dir.path("a_%03d.png")) + " --fps 5 -o " + shellQuote(dir.path("from_sequence.mp4")));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const tools::VideoInfo info = probe(dir.path("from_sequence.mp4"));
    EXPECT_EQ(info.width * 1000 + info.height, 48 * 1000 + 32);
    EXPECT_EQ(info.rate.text(), "5");
    EXPECT_EQ(decodeAll(dir.path("from_sequence.mp4"), info.rate).size(), 5u);
}

TEST_F(VideoTool, OneInstanceForTheWholeClip) {
    // The sparkles twinkle by the instance's clock, so frames of one instance differ; with the
    // clock-driven parameters at 0 they are all the same picture.
    ASSERT_EQ(render("--frames 3 --fps 5 --size 96x54 -o " + shellQuote(dir.path("live_%d.png"))).exitCode, 0);
    ASSERT_EQ(render("--frames 3 --fps 5 --size 96x54 -o " + shellQuote(dir.path("still_%d.png")) + kTimeless).exitCode,
              0);
    auto load = [&](const std::string& name) {
        tools::Picture p;
        std::string error;
        EXPECT_TRUE(tools::loadPicture(dir.path(name), &p, &error)) << error;
        return p.rgba;
    };
    EXPECT_NE(load("live_1.png"), load("live_3.png"));
    EXPECT_EQ(load("still_1.png"), load("still_3.png"));
}

TEST_F(VideoTool, PacedToTheOutputRate) {
    // Six frames at 10 fps cannot take less than the five intervals between them.
    const auto start = std::chrono::steady_clock::now();
    const tool_test::RunResult r = render("--frames 6 --fps 10 --size 32x18 -o " + shellQuote(dir.path("p.mp4")));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_GE(elapsed, 0.5);
    EXPECT_EQ(r.err.find("slower than"), std::string::npos) << r.err;

    // Nothing renders 1000 frames of 320x180 a second here: the shortfall is reported once, with the rate.
    const tool_test::RunResult fast =
        render("--frames 8 --fps 1000 --size 320x180 -o " + shellQuote(dir.path("f.mp4")));
    ASSERT_EQ(fast.exitCode, 0) << fast.err;
    EXPECT_NE(fast.err.find("note: rendering ran at "), std::string::npos) << fast.err;
    EXPECT_NE(fast.err.find("slower than the 1000 fps of the output"), std::string::npos) << fast.err;
    EXPECT_EQ(fast.err.find('\n'), fast.err.size() - 1) << "once: " << fast.err;
}

// An input that ends before the clip is as long as asked, or clearly before its own length (half
// an mp4 whose index still counts every frame): the clip is written and the end says so; with
// --exact-length it is an error and nothing is written.
TEST_F(VideoTool, AnInputThatEndsEarlyIsSaid) {
    const std::string half = dir.path("half.mp4");
    ASSERT_EQ(tool_test::run("ffmpeg -v error -y -f lavfi -i testsrc=size=64x36:rate=25 -frames:v 50 -pix_fmt "
                             "yuv420p -movflags +faststart " +
                             shellQuote(half))
                  .exitCode,
              0);
    struct stat st {};
    ASSERT_EQ(stat(half.c_str(), &st), 0);
    ASSERT_EQ(truncate(half.c_str(), st.st_size / 2), 0);
    struct Case {
        const char* name;
        std::string input, options, says;
    };
    for (const Case& c : {Case{"FramesAsked", clip, "--frames 20", "ended after 12 of the 20 frames asked"},
                          Case{"HalfAFile", half, "", "of the 50 frames its length gives"}}) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.path(std::string(c.name) + ".mp4");
        tool_test::RunResult r = render(shellQuote(c.input) + " " + c.options + " -q -o " + shellQuote(out));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("the input '" + c.input + "' "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(stat(out.c_str(), &st), 0) << "the clip of what there was is written";
        const std::string exact = dir.path(std::string(c.name) + "-exact.mp4");
        r = render(shellQuote(c.input) + " " + c.options + " --exact-length -q -o " + shellQuote(exact));
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.says + " (--exact-length)"), std::string::npos) << r.err;
        EXPECT_NE(stat(exact.c_str(), &st), 0) << "nothing is written";
    }
    // A clip as long as its input says nothing of an end.
    const tool_test::RunResult whole = render(shellQuote(clip) + " -q -o " + shellQuote(dir.path("whole.mp4")));
    EXPECT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_EQ(whole.err.find("ended after"), std::string::npos) << whole.err;
}

TEST_F(VideoTool, FailuresGetOneClearLineAndLeaveNoFile) {
    std::ofstream(dir.path("notes.mp4")) << "this is not a video";
    ASSERT_EQ(tool_test::run("ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=32x18 -frames:v 0 -y " +
                             shellQuote(dir.path("empty.mp4")))
                  .exitCode,
              0);
    std::ofstream(dir.path("broken.json")) << "{\"parameters\": {\"Gap\": 0.3,}}";
    const std::string out = " -o " + shellQuote(dir.path("out.mp4"));
    struct Case {
        const char* name;
        std::string command;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"ffmpeg missing", "env PATH=/nonexistent " + kTool + " render " + shellQuote(clip) + out, 1,
         "ffprobe is needed for video and image sequences but was not found on PATH (Debian package 'ffmpeg')"},
        {"ffmpeg missing for a built-in animation", "env PATH=/nonexistent " + kTool + " render --frames 2" + out, 1,
         "ffmpeg is needed for video"},
        {"unreadable video", kTool + " render " + shellQuote(dir.path("notes.mp4")) + out, 1,
         "cannot read '" + dir.path("notes.mp4") +
             "': mov,mp4,m4a,3gp,3g2,mj2: moov atom not found; Invalid data found when processing input"},
        {"zero-length clip", kTool + " render " + shellQuote(dir.path("empty.mp4")) + out, 1, "holds no video"},
        {"missing video", kTool + " render " + shellQuote(dir.path("none.mp4")) + out, 1, "No such file or directory"},
        {"output format ffmpeg does not know", kTool + " render --frames 2 -o " + shellQuote(dir.path("out.xyz")), 1,
         "Unable to find a suitable output format for '" + dir.path("out.xyz") + "'"},
        {"output folder missing", kTool + " render --frames 2 -o " + shellQuote(dir.path("no/out.mp4")), 1,
         "cannot write '" + dir.path("no/out.mp4") + "': No such file or directory"},
        {"odd size for H.264", kTool + " render --frames 2 --size 33x18" + out, 2, "needs an even width and height"},
        {"still picture out of a clip",
         kTool + " render " + shellQuote(clip) + " -o " + shellQuote(dir.path("one.png")), 2, "holds one picture"},
        {"still input without a length", kTool + " render" + out, 2,
         "needs its length: --frames N or --duration SECONDS"},
        {"both lengths", kTool + " render --frames 2 --duration 1" + out, 2, "give --frames or --duration, not both"},
        {"bad rate", kTool + " render --frames 2 --fps 0" + out, 2, "--fps takes a rate"},
        {"malformed preset", kTool + " render --frames 2 --preset " + shellQuote(dir.path("broken.json")) + out, 1,
         "preset '" + dir.path("broken.json") +
             "' is not valid JSON: line 1, column 28: syntax error while parsing object key - unexpected '}'; "
             "expected string literal"},
    };
    const std::vector<std::string> before = dir.entries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tool_test::RunResult r = tool_test::run(c.command);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "exactly one line: " << r.err;
        EXPECT_EQ(dir.entries(), before) << "no output and no temporary file";
        EXPECT_EQ(tool_test::strayDescendants(), 0);
    }
}

// An encoder that dies partway through the frames. Each dies on an event, never on timing: the
// real ffmpeg under a file-size limit of zero dies at its first write to the file (how much it
// writes before the end depends on the frames' content, which follows the plugin's real-time
// clock, so a larger limit is passed early or only at the end); and a stand-in takes one small
// frame and dies while the others may still wait in the pipe. The limit binds the encoder alone:
// the tool's driver may write a shader cache. Whether the tool meets the broken pipe or the
// encoder's exit status first, it says the same.
TEST_F(VideoTool, EncoderThatDiesMidwayIsNoticed) {
    std::string ffmpeg = tool_test::run("command -v ffmpeg").out;
    while (!ffmpeg.empty() && ffmpeg.back() == '\n') ffmpeg.pop_back();
    ASSERT_FALSE(ffmpeg.empty());
    struct Case {
        const char* name;
        std::string encoder;    // the script found as "ffmpeg" on PATH
        std::string arguments;  // frames larger than the pipe holds, or small enough to wait in it
    };
    const Case cases[] = {
        {"ffmpeg past a file-size limit", "ulimit -c 0; ulimit -f 0; exec " + shellQuote(ffmpeg) + " \"$@\"",
         "--frames 400 --size 320x180"},
        {"an encoder that ends after one frame",
         "dd bs=9216 count=1 iflag=fullblock of=/dev/null 2>/dev/null; kill -XFSZ $$", "--frames 6 --size 64x36"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir bin;
        {
            std::ofstream script(bin.path("ffmpeg"));
            script << "#!/bin/sh\n" << c.encoder << '\n';
        }
        ASSERT_EQ(chmod(bin.path("ffmpeg").c_str(), 0755), 0);
        const auto start = std::chrono::steady_clock::now();
        const tool_test::RunResult r =
            tool_test::run("PATH=" + shellQuote(bin.dir()) + ":\"$PATH\" exec " + kTool + " render -q " + c.arguments +
                           " -o " + shellQuote(dir.path("big.mp4")));
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(
            r.err.find("cannot write '" + dir.path("big.mp4") + "': ffmpeg stopped taking frames (killed by signal"),
            std::string::npos)
            << r.err;
        EXPECT_LT(elapsed, 120.0) << "no hang";
        EXPECT_TRUE(dir.entries().empty()) << "the partial file is removed";
    }
}

TEST_F(VideoTool, SignalEndsFfmpegAndRemovesThePartialOutput) {
    struct Case {
        const char* name;
        int signal;
        const char* output;
    };
    const Case cases[] = {{"Ctrl-C on a video", SIGINT, "out.mp4"},
                          {"SIGTERM on a video", SIGTERM, "out.mp4"},
                          {"Ctrl-C on an image sequence", SIGINT, "f_%04d.png"},
                          {"Ctrl-C while decoding a clip", SIGINT, "clip_out.mp4"}};
    // Each render is paced to take ten minutes or more: the tool ends only because of the signal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv = {GLINTARY_TOOL, "render", "-q", "-o", dir.path(c.output)};
        TempDir inputDir;
        if (std::string(c.output) == "clip_out.mp4") {
            // Ten minutes of clip at one frame a second, paced in real time.
            ASSERT_TRUE(tool_test::makeTestClip(inputDir.path("long.mp4"), 64, 36, 1, 600));
            argv.push_back(inputDir.path("long.mp4"));
        } else
            argv.insert(argv.end(), {"--frames", "20000", "--size", "64x36"});
        host::ChildProcess tool;
        std::string error;
        ASSERT_TRUE(tool.start(argv, {}, &error)) << error;
        // Once ffmpeg has begun to write the output, signal the tool alone.
        ASSERT_TRUE(waitForPartialOutput(dir, tool)) << tool.capturedError();
        const std::vector<pid_t> ffmpegs = tool_test::childrenNamed(tool.pid(), "ffmpeg");
        ASSERT_FALSE(ffmpegs.empty()) << tool.capturedError();
        tool.signal(c.signal);
        const host::ExitStatus status = tool.wait();
        EXPECT_TRUE(status.exited) << status.describe();
        EXPECT_EQ(status.code, 128 + c.signal) << tool.capturedError();
        EXPECT_NE(tool.capturedError().find("interrupted; '" + dir.path(c.output) + "' was not written"),
                  std::string::npos)
            << tool.capturedError();
        EXPECT_TRUE(dir.entries().empty()) << "no output and no temporary file";
        EXPECT_EQ(tool_test::strayDescendants(), 0) << "every ffmpeg was reaped by the tool";
        for (pid_t pid : ffmpegs) EXPECT_NE(kill(pid, 0), 0) << "ffmpeg " << pid << " still exists";
    }
}

TEST_F(VideoTool, ProgressBarOnlyOnATerminal) {
    struct Case {
        const char* name;
        const char* extra;
        bool expectBar;
    };
    const Case cases[] = {{"terminal", "", true}, {"terminal with --quiet", " --quiet", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        std::vector<std::string> argv = {
            GLINTARY_TOOL, "render",
            "--frames",    "40",
            "--fps",       "25",
            "--size",      "32x18",
            "-o",          dir.path(std::string(c.extra).empty() ? "bar.mp4" : "quiet.mp4")};
        if (*c.extra) argv.push_back("--quiet");
        host::ChildProcess tool;
        host::ChildProcess::Wiring wiring;
        wiring.errFd = terminal;
        std::string error;
        ASSERT_TRUE(tool.start(argv, wiring, &error)) << error;
        close(terminal);
        std::string shown;
        char buffer[4096];
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                const ssize_t n = read(master, buffer, sizeof buffer);
                if (n <= 0) break;  // the terminal has no writer left
                shown.append(buffer, static_cast<std::size_t>(n));
            } else if (tool.hasEnded()) {
                break;
            }
        }
        close(master);
        EXPECT_TRUE(tool.wait().success()) << shown;
        // Whether 40 frames keep up with 25 fps depends on the machine's load. When they do not,
        // the one-line note says so even with --quiet, which turns off the bar only: the note tells
        // how the file itself came out. It is no part of what this test looks at.
        const std::size_t note = shown.find("glintary render: note: rendering ran at ");
        if (note != std::string::npos) {
            const std::size_t end = shown.find('\n', note);
            shown.erase(note, end == std::string::npos ? std::string::npos : end + 1 - note);
        }
        if (c.expectBar) {
            EXPECT_NE(shown.find("/40 ["), std::string::npos) << shown;
            EXPECT_NE(shown.find(" fps"), std::string::npos) << shown;
            EXPECT_NE(shown.find("\r\033[K"), std::string::npos) << "the bar is cleared at the end: " << shown;
        } else {
            EXPECT_EQ(shown, "");
        }
    }
}

}  // namespace
