// The frame clock and beat counting, through plugMain with the module's clock set by the test.
#include <cmath>
#include <limits>

#include "tests/ffgl/test_module_fixture.h"

namespace {

// Each test sets the module's clock, renders a frame through frameAt and compares the returned
// snapshot by exact equality. SetUp creates one 16x16 instance that the whole test shares, so
// time, the last clock reading and the beat count carry over from frame to frame and the order of
// calls matters.
class FrameClock : public TestModule {
protected:
    void SetUp() override {
        TestModule::SetUp();
        // The clock is fixed before the instance exists, so creation cannot see the machine's real
        // time.
        setClockFn(1, 500.0);
        instance = session->instantiate(16, 16);
        ASSERT_NE(instance, nullptr);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the instance may still
        // be null here.
        if (instance != nullptr) {
            EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
        }
        TestModule::TearDown();
    }

    // One frame with the monotonic clock standing at `seconds`.
    FxTestSnapshot frameAt(double seconds) {
        setClockFn(1, seconds);
        EXPECT_EQ(session->processFrame(instance, nullptr), FF_SUCCESS);
        return snapshot(instance);
    }

    void* instance = nullptr;
};

TEST_F(FrameClock, FirstFrameStepsOneSixtiethWhateverTimePassed) {
    FxTestSnapshot first = frameAt(9000.0);
    EXPECT_EQ(first.deltaTime, 0.016666668f);
    // The float step widened to double, which is why the digits differ slightly from 1/60.
    EXPECT_EQ(first.time, 0.01666666753590107);
    EXPECT_EQ(first.beatChanged, 0);
}

TEST_F(FrameClock, StepsFollowRealTimeClampedToAQuarterSecond) {
    frameAt(100.0);
    struct Case {
        const char* name;
        double at;
        float step;
    };
    // Order matters: each step is measured from the row above, starting at 100.0. The jump to
    // 103.0 is cut to 0.25, yet the next step is 103.1 - 103.0, so a clamped frame still moves the
    // reference to the real clock.
    const Case cases[] = {
        {"three seconds later", 103.0, 0.25f},
        {"a tenth later", 103.1, static_cast<float>(103.1 - 103.0)},
        {"exactly a quarter", 103.35, static_cast<float>(103.35 - 103.1)},
        {"backwards", 102.0, 0.0f},
        {"no time", 102.0, 0.0f},
    };
    double expectedTime = 0.01666666753590107;
    for (const Case& c : cases) {
        FxTestSnapshot s = frameAt(c.at);
        expectedTime += static_cast<double>(c.step);
        EXPECT_EQ(s.deltaTime, c.step) << c.name;
        EXPECT_EQ(s.time, expectedTime) << c.name;
    }
}

TEST_F(FrameClock, TempoAndPhaseFilter) {
    struct Case {
        const char* name;
        float bpm;
        float phase;
        float expectBpm;
        float expectPhase;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The tempo limits 1 and 1000 are themselves excluded. Phase keeps only its fraction, so -0.25
    // becomes 0.75, and 1e10 is a whole number in float and gives 0. The two values are judged
    // separately: a rejected tempo still lets phase 0.5 in.
    const Case cases[] = {
        {"tempo 1 is kept out", 1.0f, 0.5f, 120.0f, 0.5f},
        {"tempo 1000 is kept out", 1000.0f, 0.5f, 120.0f, 0.5f},
        {"tempo 0.5 is kept out", 0.5f, 0.5f, 120.0f, 0.5f},
        {"tempo nan is kept out", nan, 0.5f, 120.0f, 0.5f},
        {"tempo 999.5 is stored", 999.5f, 0.5f, 999.5f, 0.5f},
        {"negative phase wraps", 120.0f, -0.25f, 120.0f, 0.75f},
        {"phase 1 is 0", 120.0f, 1.0f, 120.0f, 0.0f},
        {"phase 2.5 is 0.5", 120.0f, 2.5f, 120.0f, 0.5f},
        {"huge phase has no fraction", 120.0f, 1e10f, 120.0f, 0.0f},
        {"nan phase is ignored", 120.0f, nan, 120.0f, 0.3f},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(plugin().setBeatInfo(instance, 120.0f, 0.3f), FF_SUCCESS);  // known starting point
        ASSERT_EQ(plugin().setBeatInfo(instance, c.bpm, c.phase), FF_SUCCESS);
        FxTestSnapshot s = snapshot(instance);
        EXPECT_EQ(s.bpm, c.expectBpm) << c.name;
        EXPECT_EQ(s.barPhase, c.expectPhase) << c.name;
    }
}

TEST_F(FrameClock, QuarterChangesCountBeats) {
    // The quarter is the whole part of 4 x phase: 0.55 gives 2.2, so quarter 2.
    plugin().setBeatInfo(instance, 120.0f, 0.55f);
    FxTestSnapshot first = frameAt(1.0);
    EXPECT_EQ(first.beatChanged, 0) << "the first frame never counts a beat";
    EXPECT_EQ(first.lastQuarter, 2);

    // 4 x 0.30 is 1.2, so the quarter goes back from 2 to 1. Any change counts as one beat,
    // whatever its direction or distance.
    plugin().setBeatInfo(instance, 120.0f, 0.30f);
    FxTestSnapshot s = frameAt(1.02);
    EXPECT_EQ(s.beatChanged, 1);
    EXPECT_EQ(s.beatCount, 1.0);

    plugin().setBeatInfo(instance, 120.0f, 0.55f);
    s = frameAt(1.04);
    EXPECT_EQ(s.lastQuarter, 2);
    EXPECT_EQ(s.beatChanged, 1);
    EXPECT_EQ(s.beatCount, 2.0);
    // The part of 2.2 beyond quarter 2, about 0.2, which puts beatPosition near 2.2.
    EXPECT_EQ(s.beatFraction, 4.0f * 0.55f - 2.0f);
    EXPECT_EQ(s.beatPosition, s.beatCount + static_cast<double>(s.beatFraction));

    s = frameAt(1.06);  // same quarter
    EXPECT_EQ(s.beatChanged, 0);
    EXPECT_EQ(s.beatCount, 2.0);

    plugin().setBeatInfo(instance, 120.0f, 0.05f);  // wrap from 0.55 to 0.05: one beat
    s = frameAt(1.08);
    EXPECT_EQ(s.beatChanged, 1);
    EXPECT_EQ(s.beatCount, 3.0);
}

TEST_F(FrameClock, HostTimeDoesNotMoveTheClock) {
    frameAt(1.0);
    ASSERT_EQ(plugin().setTime(instance, 777.0), FF_SUCCESS);
    FxTestSnapshot s = frameAt(1.1);
    EXPECT_EQ(s.hostTime, 777.0);
    EXPECT_EQ(s.time, 0.01666666753590107 + static_cast<double>(static_cast<float>(1.1 - 1.0)));
}

}  // namespace
