// Whole frames at a later clock time: the module built with the framework's seams (a fixed clock)
// renders a few frames with the clock a quarter of a second further each time, and the last one
// is compared with the model's frame at the time the instance's frame clock reached. That frame
// must also be told apart from the model's first frame by the same rules, so a clock that stands
// still, or a time uniform that is not passed on, fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/pipeline/whole_frame.h"

namespace {

using wholeframe::FrameCase;
using wholeframe::Source;
using P = model::Params;

// Each frame after the first advances the fixed clock by this much: the largest step an instance
// takes, exact in single precision, so the frame clock after n frames is the first frame's time
// plus (n - 1) steps exactly.
constexpr double kClockStep = 0.25;
constexpr double kClockStart = 500.0;  // any reading: the first frame steps one 60th of a second

double frameClock(const FrameCase& c) { return wholeframe::kFirstFrameTime + kClockStep * (c.frames - 1); }

const FrameCase kClockCases[] = {
    // Two seconds on: every sparkle's twinkle phase has turned by 4 to 12 radians.
    {"TwinkleAfterTwoSeconds", 160, 90, 128, 72, 128, 80,
     [](P& p) {
         p.sparkles = 0.7f;
         p.palette = 1;
         p.dotSize = 0.04f;
     },
     Source::Opaque, 9},
    // One second on at three times the speed, with the halo's glitter drawn anew eight times a
    // second (the eighth drawing, not the first).
    {"FastTwinkleHaloGlitterAfterOneSecond", 97, 61, 97, 61, 100, 64,
     [](P& p) {
         p.twinkleSpeed = 3.0f;
         p.sparkleSize = 2.0f;
         p.haloRing = 1.5f;
         p.haloY = 0.5f;
         p.haloSize = 0.35f;
         p.dotSize = 0.035f;
     },
     Source::Opaque, 5},
    // Half a second on, with an 8-bit input and framebuffer.
    {"Rgba8TwinkleAfterHalfASecond", 117, 65, 117, 65, 117, 65,
     [](P& p) {
         p.twinkleSpeed = 4.0f;
         p.sparkles = 0.7f;
         p.sparkleColor = 2;
         p.dotSize = 0.04f;
     },
     Source::Keyed, 3, false, GL_RGBA8, GL_RGBA8},
};

using SetClockFn = void (*)(int32_t enabled, double seconds);

class WholeFrameAtLaterClock : public ::testing::TestWithParam<FrameCase> {
protected:
    static void SetUpTestSuite() { shared = new wholeframe::SharedSession(GLINTARY_SEAMS_MODULE_PATH); }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }
    void TearDown() override {
        if (setClock) setClock(0, 0.0);
    }
    static wholeframe::SharedSession* shared;
    SetClockFn setClock = nullptr;
};
wholeframe::SharedSession* WholeFrameAtLaterClock::shared = nullptr;

TEST_P(WholeFrameAtLaterClock, MatchesTheModelAtThatTime) {
    ASSERT_TRUE(shared->session) << shared->openError;
    ASSERT_TRUE(shared->initialised);
    setClock = reinterpret_cast<SetClockFn>(shared->session->plugin().symbol("glintaryseam_setClock"));
    ASSERT_NE(setClock, nullptr);
    const FrameCase& c = GetParam();
    const model::Params params = wholeframe::caseParams(c);
    const model::InputPicture in = wholeframe::casePicture(c, params);
    ASSERT_TRUE(wholeframe::clearOfTies(c, params, in));

    model::Image gpu;
    ASSERT_NO_FATAL_FAILURE(wholeframe::renderFrames(
        *shared->session, c, params, in, [&](int frame) { setClock(1, kClockStart + kClockStep * frame); }, &gpu));
    const double T = frameClock(c);
    wholeframe::expectAgreement(wholeframe::judge(c, params, in, gpu, T), gpu);

    const wholeframe::Judgement first = wholeframe::judge(c, params, in, gpu, wholeframe::kFirstFrameTime);
    EXPECT_FALSE(first.agrees()) << "the frame at " << T << " s is the first frame's: " << first.result.summary();
}

INSTANTIATE_TEST_SUITE_P(Times, WholeFrameAtLaterClock, ::testing::ValuesIn(kClockCases),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

}  // namespace
