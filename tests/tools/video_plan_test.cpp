// The plan of a clip: what `glintary render` makes of a request and of its input's probed facts,
// before any GL or ffmpeg is involved. Requests are written as command lines, as a user types them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "render/video_plan.h"

namespace {

tools::RenderRequest request(const std::string& commandLine) {
    std::vector<std::string> args;
    std::istringstream words(commandLine);
    for (std::string word; words >> word;) args.push_back(word);
    tools::RenderRequest r;
    EXPECT_FALSE(tools::parseRenderRequest(args, &r).has_value()) << commandLine;
    return r;
}

// A video as ffprobe describes it: 1920x1080 at 30000/1001 for 10 seconds.
const tools::ClipInput kFootage{1920, 1080, {30000, 1001}, 10.0};
const tools::ClipInput kFootageOfUnknownRateAndLength{1920, 1080, {}, -1.0};
const tools::ClipInput kPhoto{641, 361, {}, -1.0};  // a still: only its size is known
const tools::ClipInput kBuiltIn{640, 360, {}, -1.0};

struct SourceCase {
    const char* name;
    const char* commandLine;
    const char* error;  // a part of the usage error, or nullptr when the source is accepted
    bool motion = false, builtIn = false;
    int builtInWidth = 0, builtInHeight = 0;
    const char* sequenceRate = "";
};

class ClipSourcePlan : public testing::TestWithParam<SourceCase> {};

TEST_P(ClipSourcePlan, FollowsFromTheRequest) {
    const SourceCase& c = GetParam();
    tools::ClipSource source;
    std::string error;
    const bool ok = tools::planClipSource(request(c.commandLine), &source, &error);
    if (c.error) {
        ASSERT_FALSE(ok);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        return;
    }
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(source.motion, c.motion);
    EXPECT_EQ(source.builtIn, c.builtIn);
    EXPECT_EQ(source.builtInWidth, c.builtInWidth);
    EXPECT_EQ(source.builtInHeight, c.builtInHeight);
    EXPECT_EQ(source.sequenceRate.text(), c.sequenceRate);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Requests, ClipSourcePlan, testing::Values(
    SourceCase{"BuiltInWithoutLength", "-o out.mp4", "needs its length: --frames N or --duration SECONDS"},
    SourceCase{"PhotoWithoutLength", "photo.jpg -o out.mp4 --fps 30", "needs its length"},
    SourceCase{"OnePictureOut", "clip.mp4 -o out.png", "'out.png' holds one picture; for more frames write a video"},
    SourceCase{"BuiltInWithFrames", "-o out.mp4 --frames 3", nullptr, false, true, 640, 360, "25"},
    SourceCase{"BuiltInOfAGivenSize", "-o out.mp4 --duration 1 --size 96x54", nullptr, false, true, 96, 54, "25"},
    SourceCase{"PhotoWithDuration", "photo.jpg -o f_%03d.png --duration 2", nullptr, false, false, 640, 360, "25"},
    SourceCase{"VideoNeedsNoLength", "clip.mov -o out.webm", nullptr, true, false, 640, 360, "25"},
    SourceCase{"SequenceReadAtTheDefaultRate", "shots/frame_%04d.png -o out.mp4", nullptr, true, false, 640, 360, "25"},
    SourceCase{"SequenceReadAtFps", "shots/frame_%04d.png -o out.mp4 --fps 29.97", nullptr, true, false, 640, 360,
               "2997/100"},
    SourceCase{"SequenceReadAtAFraction", "shots/frame_%04d.png -o out.mp4 --fps 30000/1001", nullptr, true, false,
               640, 360, "30000/1001"}),
    [](const testing::TestParamInfo<SourceCase>& info) { return info.param.name; });
// clang-format on

struct PlanCase {
    const char* name;
    const char* commandLine;
    tools::ClipInput input;
    const char* error;  // the whole usage error, or nullptr when a plan is made
    int width = 0, height = 0;
    const char* rate = "";
    long limit = 0, expected = 0;
    bool sequence = false, keepsAlpha = false;
};

class ClipPlanFor : public testing::TestWithParam<PlanCase> {};

TEST_P(ClipPlanFor, SizesRateAndLength) {
    const PlanCase& c = GetParam();
    const tools::RenderRequest r = request(c.commandLine);
    tools::ClipSource source;
    std::string error;
    ASSERT_TRUE(tools::planClipSource(r, &source, &error)) << error;
    tools::ClipPlan plan;
    const bool ok = tools::planClip(r, source, c.input, &plan, &error);
    if (c.error) {
        ASSERT_FALSE(ok);
        EXPECT_EQ(error, c.error);
        return;
    }
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(plan.inputWidth, c.input.width);
    EXPECT_EQ(plan.inputHeight, c.input.height);
    EXPECT_EQ(plan.width, c.width);
    EXPECT_EQ(plan.height, c.height);
    EXPECT_EQ(plan.rate.text(), c.rate);
    EXPECT_DOUBLE_EQ(plan.frameSeconds, 1.0 / plan.rate.value());
    EXPECT_EQ(plan.limit, c.limit);
    EXPECT_EQ(plan.expected, c.expected);
    EXPECT_EQ(plan.format.sequence, c.sequence);
    EXPECT_EQ(plan.format.keepsAlpha, c.keepsAlpha);
    if (source.motion) {
        // The decoder delivers the frames at the output's rate and stops where the request does.
        EXPECT_EQ(plan.decode.path, r.inputs.at(0));
        EXPECT_EQ(plan.decode.sequenceRate.text(), source.sequenceRate.text());
        EXPECT_EQ(plan.decode.rate.text(), c.rate);
        EXPECT_EQ(plan.decode.maxFrames, c.limit);
        EXPECT_EQ(plan.decode.maxSeconds, r.seconds);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Requests, ClipPlanFor, testing::Values(
    // Stills: the length comes from --frames or from --duration at the output's rate.
    PlanCase{"BuiltInFrames", "-o out.mp4 --frames 125", kBuiltIn, nullptr, 640, 360, "25", 125, 125, false, false},
    PlanCase{"DurationAtTheDefaultRate", "-o out.mp4 --duration 2", kBuiltIn, nullptr, 640, 360, "25", 50, 50},
    PlanCase{"DurationAtADecimalRate", "-o out.mp4 --duration 2 --fps 29.97", kBuiltIn, nullptr, 640, 360,
             "2997/100", 60, 60},
    PlanCase{"DurationRoundsToNearest", "-o out.mp4 --duration 0.5 --fps 30000/1001", kBuiltIn, nullptr, 640, 360,
             "30000/1001", 15, 15},
    PlanCase{"DurationBelowOneFrameStillMakesOne", "-o out.mp4 --duration 0.001", kBuiltIn, nullptr, 640, 360, "25",
             1, 1},
    // Videos: their own size and rate unless the request says otherwise; the bar expects the shorter
    // of the request and the probed length.
    PlanCase{"VideoAsItIs", "clip.mp4 -o out.mp4", kFootage, nullptr, 1920, 1080, "30000/1001", -1, 300},
    PlanCase{"VideoResizedAndRetimed", "clip.mp4 -o out.mp4 --size 1280x720 --fps 25 --duration 4", kFootage,
             nullptr, 1280, 720, "25", 100, 100},
    PlanCase{"VideoCutShort", "clip.mp4 -o out.mp4 --frames 50", kFootage, nullptr, 1920, 1080, "30000/1001", 50, 50},
    PlanCase{"VideoAskedForMoreThanItHas", "clip.mp4 -o out.mp4 --frames 1000", kFootage, nullptr, 1920, 1080,
             "30000/1001", 1000, 300},
    PlanCase{"VideoOfUnknownRateAndLength", "clip.mp4 -o out.mp4", kFootageOfUnknownRateAndLength, nullptr, 1920,
             1080, "25", -1, -1},
    PlanCase{"VideoOfUnknownLengthWithFrames", "clip.mp4 -o out.mp4 --frames 7", kFootageOfUnknownRateAndLength,
             nullptr, 1920, 1080, "25", 7, 7},
    // Output kinds: PNG sequences keep alpha, other sequences and videos do not.
    PlanCase{"PngSequence", "photo.jpg -o f_%03d.png --frames 4", kPhoto, nullptr, 641, 361, "25", 4, 4, true, true},
    PlanCase{"JpegSequence", "photo.jpg -o f_%03d.jpg --frames 4", kPhoto, nullptr, 641, 361, "25", 4, 4, true,
             false},
    // H.264 (mp4, m4v, mov, mkv) needs an even width and height; VP9 and image sequences do not.
    PlanCase{"OddPhotoToMp4", "photo.jpg -o out.mp4 --frames 4", kPhoto,
             "'out.mp4' is H.264 video, which needs an even width and height; the frames are 641x361 (use --size)"},
    PlanCase{"OddSizeToMkv", "-o a.mkv --frames 4 --size 33x18", kBuiltIn,
             "'a.mkv' is H.264 video, which needs an even width and height; the frames are 33x18 (use --size)"},
    PlanCase{"OddHeightToMov", "-o a.mov --frames 4 --size 32x17", kBuiltIn,
             "'a.mov' is H.264 video, which needs an even width and height; the frames are 32x17 (use --size)"},
    PlanCase{"OddPhotoResizedForMp4", "photo.jpg -o out.m4v --frames 4 --size 640x360", kPhoto, nullptr, 640, 360,
             "25", 4, 4},
    PlanCase{"OddSizeToWebm", "photo.jpg -o out.webm --frames 4", kPhoto, nullptr, 641, 361, "25", 4, 4},
    PlanCase{"OddSequenceToMp4", "shots/frame_%04d.png -o out.mp4", {33, 19, {}, 2.0},
             "'out.mp4' is H.264 video, which needs an even width and height; the frames are 33x19 (use --size)"}),
    [](const testing::TestParamInfo<PlanCase>& info) { return info.param.name; });
// clang-format on

TEST(SlowRenderingNote, OnlyWhenWellBelowTheOutputRate) {
    struct Case {
        const char* name;
        tools::FrameRate rate;
        long frames;
        double pacedSeconds;  // from the second frame's processing to the last's
        const char* note;
    };
    // clang-format off
    const Case cases[] = {
        {"too short to tell", {25, 1}, 2, 10.0, ""},
        {"kept up", {25, 1}, 27, 1.0, ""},
        {"just within 90 percent", {25, 1}, 25, 1.0, ""},
        {"just below 90 percent", {25, 1}, 24, 1.0,
         "note: rendering ran at 22 fps, slower than the 25 fps of the output, so the effect's animation in it runs "
         "1.14 times faster than live"},
        {"a fractional rate", {30000, 1001}, 12, 1.0,
         "note: rendering ran at 10 fps, slower than the 29.97 fps of the output, so the effect's animation in it "
         "runs 3 times faster than live"},
        {"far behind", {1000, 1}, 8, 0.625,
         "note: rendering ran at 9.6 fps, slower than the 1000 fps of the output, so the effect's animation in it "
         "runs 104.17 times faster than live"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tools::slowRenderingNote(c.rate, c.frames, c.pacedSeconds), c.note);
    }
}

}  // namespace
