// timing.*: how long an instance takes to create and a frame to draw at 1280x720 on this
// machine's GL. Reported for the plugin's maker, not judged: a software rasteriser is no stage
// machine.
#include "check_unit.h"
#include "unit_support.h"

#include <algorithm>
#include <chrono>

namespace validate {
namespace {

// At least three frames are timed even when they overrun the budget, so the median has a real
// middle; past that, the count stops at fifteen or when the time is up.
constexpr int kLeastFrames = 3;
constexpr int kMostFrames = 15;
constexpr double kFrameBudgetSeconds = 5.0;

// steady_clock never jumps with changes to the system's date, so a difference cannot come out
// negative.
double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string ms(double value) {
    char text[32];
    // Short times keep two decimals, long ones none: 3.456 gives "3.46 ms", 16.7 gives "17 ms".
    std::snprintf(text, sizeof text, value < 10.0 ? "%.2f ms" : "%.0f ms", value);
    return text;
}

}  // namespace

void runTiming(UnitContext& context) {
    host::HostSession& session = *context.session;
    const host::GlApi& gl = session.gl();
    host::InputTexture picture = makePicture(gl, 0, 1280, 720, 1280, 720);
    FrameInputs inputs(context.facts, picture);

    context.probe.call("instantiate (18) at 1280x720");
    // Work still queued from creating the picture is completed before the clock starts, so that it
    // is not charged to the instance.
    gl.Finish();
    auto start = std::chrono::steady_clock::now();
    void* instance = session.instantiate(1280, 720);
    gl.Finish();
    const double creation = millisecondsSince(start);
    // Both names are reported here too, because the parent process turns a name without a result
    // into a failure.
    if (instance == nullptr) {
        picture.release();
        context.probe.result("timing.creation", Verdict::Pass,
                             "instantiate (18) at 1280x720 failed after " + ms(creation));
        context.probe.result("timing.frame", Verdict::Pass, "no instance to time");
        return;
    }
    context.probe.call("the first frame at 1280x720");
    start = std::chrono::steady_clock::now();
    inputs.render(session, instance);
    gl.Finish();
    const double firstFrame = millisecondsSince(start);
    context.probe.result("timing.creation", Verdict::Pass,
                         "instantiate (18) at 1280x720 took " + ms(creation) + ", its first frame " + ms(firstFrame));

    std::vector<double> frames;
    const auto budgetStart = std::chrono::steady_clock::now();
    while (static_cast<int>(frames.size()) < kLeastFrames ||
           (static_cast<int>(frames.size()) < kMostFrames &&
            millisecondsSince(budgetStart) < kFrameBudgetSeconds * 1000.0)) {
        // The frame drawn above was number 1, so with frames still empty this one is called frame
        // 2.
        context.probe.call("frame " + std::to_string(frames.size() + 2) + " at 1280x720");
        start = std::chrono::steady_clock::now();
        inputs.render(session, instance);
        gl.Finish();
        frames.push_back(millisecondsSince(start));
    }
    std::sort(frames.begin(), frames.end());
    // With an even count this is the upper of the two middle values: of four sorted frames, the
    // third.
    const double median = frames[frames.size() / 2];
    context.probe.call("deinstantiate (19)");
    session.deinstantiate(instance);
    picture.release();
    session.clearViolations();  // the context contract is judged by lifecycle.gl-state
    char rate[48];
    // The floor of 0.001 ms keeps a zero median from dividing by zero; a median of 16 ms gives
    // 62.5 frames/s.
    std::snprintf(rate, sizeof rate, " (%.1f frames/s)", 1000.0 / std::max(median, 1e-3));
    context.probe.result("timing.frame", Verdict::Pass,
                         "median frame at 1280x720 " + ms(median) + rate + " over " + std::to_string(frames.size()) +
                             " frames, drawing and finishing included, on " + session.context().description());
}

}  // namespace validate
