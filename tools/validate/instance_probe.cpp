// identity.instance: the probe step before every unit that needs an instance. Can an instance be
// made at all (one that cannot is one failure here, and the units needing one are not run), and
// do fresh instances draw the same frames? A module that animates by its own clock or differs per
// instance draws other frames each time; the checks that compare frames of different instances or
// runs then say so in a note instead of failing by chance. Two fresh instances are compared over
// their first kFrames frames, drawn in turn: a module whose own seed shows only from a later frame
// on (a first frame it draws plain, a seed that grows with the frames) differs there.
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
constexpr int kFrames = 4;             // of the two instances compared frame by frame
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
    // Two more made back to back, their frames drawn in turn (the first of them draws one more): a
    // module whose seed shows only from a later frame on shows it there. Neither is made between
    // the other's frames, so a clock of the module's own moves both alike.
    std::vector<std::vector<uint8_t>> framesC, framesD;
    context.probe.call("instantiate (18) at " + size + " twice, frames drawn in turn");
    void* third = session.instantiate(kWidth, kHeight);
    void* fourth = third != nullptr ? session.instantiate(kWidth, kHeight) : nullptr;
    for (int frame = 1; frame <= kFrames + 1 && fourth != nullptr; ++frame) {
        context.probe.call("frame " + std::to_string(frame) + " (17) of two instances in turn");
        inputs.render(session, third);
        framesC.push_back(session.output(third).readRgba8());
        if (frame > kFrames) break;
        inputs.render(session, fourth);
        framesD.push_back(session.output(fourth).readRgba8());
    }
    context.probe.call("deinstantiate (19) of the two instances");
    if (fourth != nullptr) session.deinstantiate(fourth);
    if (third != nullptr) session.deinstantiate(third);
    // The first instance's frames up to kFrames: the last of them is set against one after the pauses.
    std::vector<uint8_t> aBefore = a1;
    for (int frame = 2; frame <= kFrames; ++frame) {
        context.probe.call("frame " + std::to_string(frame) + " (17) of the first instance");
        inputs.render(session, first);
        aBefore = session.output(first).readRgba8();
    }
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
    // The first instance again, after the pauses: its picture moves with time or stays (a module
    // whose frames change only over its first few has settled by then).
    context.probe.call("a later frame (17) of the first instance");
    inputs.render(session, first);
    const std::vector<uint8_t> a2 = session.output(first).readRgba8();
    context.probe.call("deinstantiate (19) of the first instance");
    session.deinstantiate(first);

    // Instances made back to back differ a little for a clock too (it moved between them); their
    // first frames differ per instance when that is not small beside what the pauses change. Later
    // frames drawn in turn differ by a clock less than one instance moves from one frame to its next
    // (the other's frame is drawn between the two), so there they differ per instance only when that
    // difference is four times what the first of them moves.
    const bool clockDependent = differ(a1, c1) || differ(a1, d1);
    const int afterPauses = std::max(largestDifference(a1, c1), largestDifference(a1, d1));
    bool perInstance = differ(a1, b1) && 4 * largestDifference(a1, b1) >= afterPauses;
    std::string compared = "two fresh instances' first frames: " + spread(a1, b1);
    for (size_t k = 1; k < framesD.size() && !perInstance; ++k) {
        if (differ(framesC[k], framesD[k]) &&
            largestDifference(framesC[k], framesD[k]) >= 4 * largestDifference(framesC[k], framesC[k + 1])) {
            perInstance = true;
            compared = "two fresh instances' frame " + std::to_string(k + 1) + ": " + spread(framesC[k], framesD[k]);
        }
    }
    const std::string drew = "an instance at " + size + " is made and draws (its first frame answered " +
                             (answer == FF_SUCCESS ? "FF_SUCCESS)" : "FF_FAIL)");
    if (!perInstance && !clockDependent) {
        context.probe.fact("variation", variationName(Variation::Repeats));
        return finish(Verdict::Pass, drew +
                                         "; fresh instances draw the same first frame, also after a pause, and "
                                         "the same " +
                                         std::to_string(kFrames) +
                                         " frames when drawn in turn: "
                                         "frames of different instances are compared exactly");
    }
    // Fresh instances differing at once hide whether time matters too: only the same instance's
    // frames before and after the pauses tell that then.
    Variation variation = Variation::Clock;
    if (perInstance) variation = differ(aBefore, a2) ? Variation::ClockAndInstance : Variation::Instance;
    context.probe.fact("variation", variationName(variation));
    if (!perInstance) compared = "first frames before and after a pause: " + spread(a1, differ(a1, c1) ? c1 : d1);
    finish(Verdict::Note, drew + "; " + describeVariation(variation) + " (" + compared +
                              "): the checks that compare frames of different instances or runs say so in a note");
}

}  // namespace validate
