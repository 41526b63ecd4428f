// identity.instance: the probe step before every unit that needs an instance. Can an instance be
// made at all (one that cannot is one failure here, and the units needing one are not run), and
// do fresh instances draw the same first frame? A module that animates by its own clock or
// differs per instance draws another first frame each time; the checks that compare frames of
// different instances or runs then say so in a note instead of failing by chance.
#include "check_unit.h"
#include "unit_support.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace validate {
namespace {

constexpr int kWidth = 96, kHeight = 54;
constexpr int kLargestDifference = 2;  // of 255: equal renders, allowing for nothing but rounding
// Long enough for any clock a module animates by to move on by more than a frame.
constexpr std::chrono::milliseconds kPause(300);

bool differ(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return !a.empty() && !b.empty() && largestDifference(a, b) > kLargestDifference;
}

// "4310 of 5184 pixels differ, by up to 212/255"
std::string spread(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t changed = 0;
    for (size_t i = 0; i + 3 < a.size() && a.size() == b.size(); i += 4)
        for (size_t c = 0; c < 4; ++c)
            if (std::abs(int(a[i + c]) - int(b[i + c])) > kLargestDifference) {
                ++changed;
                break;
            }
    return std::to_string(changed) + " of " + std::to_string(a.size() / 4) + " pixels differ, by up to " +
           std::to_string(largestDifference(a, b)) + "/255";
}

}  // namespace

void runInstanceProbe(UnitContext& context) {
    host::HostSession& session = *context.session;
    const std::string size = sizeText(kWidth, kHeight);
    host::InputTexture picture = makePicture(session.gl(), 0, kWidth, kHeight, 128, 64);
    FrameInputs inputs(context.facts, picture);
    auto finish = [&](Verdict verdict, const std::string& detail) {
        picture.release();
        session.clearViolations();  // the context contract is judged by lifecycle.gl-state
        context.probe.result("identity.instance", verdict, detail);
    };

    context.probe.call("instantiate (18) at " + size);
    void* first = session.instantiate(kWidth, kHeight);
    if (first == nullptr) {
        context.probe.fact("instance", "none");
        const std::string why = session.lastError().empty() ? "" : " (" + session.lastError() + ")";
        return finish(Verdict::Fail, "instantiate (18) at " + size + " failed" + why +
                                         ": no instance could be made, so the checks that need one are not run");
    }
    context.probe.fact("instance", "made");
    context.probe.call("the first frame (17) at " + size);
    const FFResult answer = inputs.render(session, first);
    const std::vector<uint8_t> a1 = session.output(first).readRgba8();

    // Another fresh instance drawn right after: a module that differs per instance shows it.
    const std::vector<uint8_t> b1 = firstFrame(context, inputs, kWidth, kHeight);
    // A pause between instantiate and the first frame, then a pause before a fresh instance: a
    // module whose first frame depends on a clock (its own since instantiate, or the wall's) shows it.
    context.probe.call("instantiate (18) at " + size + ", a pause, the first frame (17)");
    std::vector<uint8_t> c1;
    if (void* paused = session.instantiate(kWidth, kHeight)) {
        std::this_thread::sleep_for(kPause);
        inputs.render(session, paused);
        c1 = session.output(paused).readRgba8();
        session.deinstantiate(paused);
    }
    std::this_thread::sleep_for(kPause);
    const std::vector<uint8_t> d1 = firstFrame(context, inputs, kWidth, kHeight);
    // The first instance again, after the pauses: its picture moves with time or stays.
    context.probe.call("a later frame (17) of the first instance");
    inputs.render(session, first);
    const std::vector<uint8_t> a2 = session.output(first).readRgba8();
    context.probe.call("deinstantiate (19) of the first instance");
    session.deinstantiate(first);

    // Instances made back to back differ a little for a clock too (it moved between them); they
    // differ per instance when that is not small beside what the pauses change.
    const bool clockDependent = differ(a1, c1) || differ(a1, d1);
    const int afterPauses = std::max(largestDifference(a1, c1), largestDifference(a1, d1));
    const bool perInstance = differ(a1, b1) && 4 * largestDifference(a1, b1) >= afterPauses;
    const std::string drew = "an instance at " + size + " is made and draws (its first frame answered " +
                             (answer == FF_SUCCESS ? "FF_SUCCESS)" : "FF_FAIL)");
    if (!perInstance && !clockDependent) {
        context.probe.fact("variation", variationName(Variation::Repeats));
        return finish(Verdict::Pass, drew +
                                         "; fresh instances draw the same first frame, also after a pause: "
                                         "frames of different instances are compared exactly");
    }
    // Fresh instances differing at once hide whether time matters too: only the same instance's
    // frames before and after the pauses tell that then.
    Variation variation = Variation::Clock;
    if (perInstance) variation = differ(a1, a2) ? Variation::ClockAndInstance : Variation::Instance;
    context.probe.fact("variation", variationName(variation));
    const std::vector<uint8_t>& other = perInstance ? b1 : differ(a1, c1) ? c1 : d1;
    finish(Verdict::Note, drew + "; " + describeVariation(variation) +
                              " (two fresh instances' first frames: " + spread(a1, other) +
                              "): the checks that compare frames of different instances or runs say so in a note");
}

}  // namespace validate
