// host-habits.no-resize and host-habits.resize-every-frame: hosts that never send resize (23),
// because the output never changes size, and hosts that send one before every frame while a window
// is dragged. Either way the output follows the host's size, and once the size settles a frame
// creates no GL object that stays alive (counted by the GL object census).
#include "validate/check_unit.h"
#include "validate/unit_support.h"

#include "host/drivers/gl_object_census.h"

#include <chrono>
#include <thread>

namespace validate {
namespace {

constexpr int kLargestDifference = 2;  // of 255: equal renders, allowing for nothing but rounding
// The drag runs from step 1 to step 12, which takes the output from 105x59 to 204x114.
constexpr int kDragSteps = 12;
// Enough frames for a small leak to add up: one texture left behind per frame would be 30 textures
// at the end.
constexpr int kSettledFrames = 30;

struct Size {
    int width, height;
};

// An instance made at `made`, resized to `size` and drawn once: its first frame.
std::vector<uint8_t> firstFrameAfterResize(UnitContext& context, FrameInputs& inputs, Size made, Size size) {
    host::HostSession& session = *context.session;
    context.probe.call("instantiate (18) at " + sizeText(made.width, made.height) + ", resize (23) to " +
                       sizeText(size.width, size.height) + " and the first frame (17)");
    void* instance = session.instantiate(made.width, made.height);
    if (instance == nullptr) return {};
    std::vector<uint8_t> pixels;
    // A refused resize leaves `pixels` empty, the same result as a failed instantiate, so the
    // caller has one test for both. The pixels are read before deinstantiate (19) because the
    // output is looked up through the instance.
    if (session.resize(instance, size.width, size.height) == FF_SUCCESS) {
        inputs.render(session, instance);
        pixels = session.output(instance).readRgba8();
    }
    session.deinstantiate(instance);
    return pixels;
}

}  // namespace

// For each size two fresh instances draw a first frame: one made at that size and never resized,
// one made at 64x64 and resized to it. Comparing first frames with first frames keeps a moving
// clock from counting as a difference.
void runNoResize(UnitContext& context) {
    host::HostSession& session = *context.session;
    host::InputTexture picture = makePicture(session.gl(), 0, 96, 54, 128, 64);
    FrameInputs inputs(context.facts, picture);
    // One wide and one tall size, and neither shares a side with the 64x64 the other instance is
    // made at, so resize (23) has to change both width and height: 64 to 96 and 64 to 54, then 64
    // to 40 and 64 to 72.
    const Size sizes[] = {{96, 54}, {40, 72}};
    std::string problem;
    for (const Size size : sizes) {
        const std::string at = sizeText(size.width, size.height);
        // Starts as a failure and is filled in by firstFrame, which lets a frame that answered
        // FF_FAIL be told apart from an instantiate that gave no pixels.
        FFResult answer = FF_FAIL;
        const std::vector<uint8_t> plain = firstFrame(context, inputs, size.width, size.height, &answer);
        const std::vector<uint8_t> resized = firstFrameAfterResize(context, inputs, {64, 64}, size);
        // Tested first, since an empty vector has no pixels to compare.
        if (plain.empty() || resized.empty()) {
            problem = "instantiate (18) or resize (23) to " + at + " failed";
        } else if (answer != FF_SUCCESS) {
            problem = "the first frame at " + at + " of an instance never resized answered FF_FAIL";
        } else if (notComparable(context).empty()) {
            const int difference = largestDifference(plain, resized);
            if (difference > kLargestDifference)
                problem = "at " + at + ", an instance never resized draws another first frame than one resized to " +
                          at + " (up to " + std::to_string(difference) + "/255 apart)";
        }
        // Leaves the loop instead of returning, so that the picture is still released and the
        // violations cleared below. The first problem found is the one reported.
        if (!problem.empty()) break;
    }
    picture.release();
    session.clearViolations();  // the context contract is judged by lifecycle.gl-state
    if (!problem.empty()) return context.probe.result("host-habits.no-resize", Verdict::Fail, problem);
    if (!notComparable(context).empty())
        return context.probe.result(
            "host-habits.no-resize", Verdict::Note,
            notComparableNote(context, "instances never resized draw at their instantiate (18) size (96x54, 40x72)"));
    context.probe.result("host-habits.no-resize", Verdict::Pass,
                         "instances never resized draw at their instantiate (18) size (96x54, 40x72) what resized "
                         "instances draw");
}

// One instance is resized and drawn through the whole drag, its frames are compared with those of
// fresh instances, and then it keeps drawing at the last size while GL objects are counted. The
// verdict is given only after the instance is gone.
void runResizeEveryFrame(UnitContext& context) {
    host::HostSession& session = *context.session;
    host::InputTexture picture = makePicture(session.gl(), 0, 96, 54, 128, 64);
    FrameInputs inputs(context.facts, picture);
    // Every return goes through here, because it releases the picture. It does not touch
    // instances: a caller that has one deinstantiates it first.
    auto finish = [&](Verdict verdict, const Detail& detail) {
        picture.release();
        session.clearViolations();  // the context contract is judged by lifecycle.gl-state
        context.probe.result("host-habits.resize-every-frame", verdict, detail);
    };
    // Step 0 would be 96x54, the size the dragged instance is made at, so step 1 (105x59) is
    // already a real change and no step repeats a size.
    auto dragged = [](int step) { return Size{96 + 9 * step, 54 + 5 * step}; };
    const Size last = dragged(kDragSteps);

    // The references: fresh instances' first frames at the first and the last dragged size, and
    // whether the module's picture stays put from frame to frame (then later frames compare too).
    const std::vector<uint8_t> firstReference = firstFrame(context, inputs, dragged(1).width, dragged(1).height);
    bool steady = false;
    std::vector<uint8_t> lastReference;
    {
        context.probe.call("instantiate (18) at " + sizeText(last.width, last.height) + " and two frames (17)");
        void* still = session.instantiate(last.width, last.height);
        if (still == nullptr)
            return finish(Verdict::Fail, "instantiate (18) at " + sizeText(last.width, last.height) + " failed");
        inputs.render(session, still);
        // Read before the second render draws over it. It serves twice: as the reference for the
        // end of the drag and as the first half of the steadiness test.
        lastReference = session.output(still).readRgba8();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a clock that moves gets time to
        inputs.render(session, still);
        // Two frames of one instance at least 50 ms apart must match within 2/255 for the picture
        // to count as steady.
        steady = largestDifference(lastReference, session.output(still).readRgba8()) <= kLargestDifference;
        session.deinstantiate(still);
    }

    context.probe.call("instantiate (18) at 96x54");
    void* instance = session.instantiate(96, 54);
    if (instance == nullptr) return finish(Verdict::Fail, "instantiate (18) at 96x54 failed");
    const bool comparable = notComparable(context).empty();
    std::string problem;
    for (int step = 1; step <= kDragSteps && problem.empty(); ++step) {
        const Size size = dragged(step);
        const std::string at = sizeText(size.width, size.height);
        context.probe.call("resize (23) to " + at + " and a frame (17), step " + std::to_string(step) + " of the drag");
        if (session.resize(instance, size.width, size.height) != FF_SUCCESS) {
            problem = "resize (23) to " + at + " answered FF_FAIL";
        } else if (inputs.render(session, instance) != FF_SUCCESS) {
            // Step 1 draws the instance's first frame, so it compares with another first frame
            // even when a clock moves the picture. Step 12 draws its twelfth frame, which can
            // match a fresh instance's first only if the picture is steady. The steps between are
            // checked for their answers alone.
            problem = "the frame (17) after resizing to " + at + " answered FF_FAIL";
        } else if (comparable && (step == 1 || (step == kDragSteps && steady))) {
            const int difference =
                largestDifference(session.output(instance).readRgba8(), step == 1 ? firstReference : lastReference);
            if (difference > kLargestDifference)
                problem = "after resizing to " + at +
                          ", the frame differs from a fresh instance's at that size by up to " +
                          std::to_string(difference) + "/255: the output does not follow the size";
        }
    }

    // The size settles: frames at one size must not pile up GL objects.
    host::drivers::GlObjectScanner scanner;
    std::string error;
    // After a problem in the drag the scanner is not loaded and nothing is counted; that problem
    // is reported below before `error` is used.
    const bool canCount = problem.empty() && scanner.load(session.context(), &error);
    host::drivers::GlObjectCensus created;
    if (canCount) {
        // These two frames come before the first census, so that objects a module creates late, on
        // its first draws after the last resize, belong to the baseline and not to the leak.
        context.probe.call("two frames (17) at the settled size " + sizeText(last.width, last.height));
        inputs.render(session, instance);
        inputs.render(session, instance);
        const host::drivers::GlObjectCensus settled = scanner.take();
        for (int frame = 0; frame < kSettledFrames; ++frame) {
            context.probe.call("frame (17) " + std::to_string(frame + 1) + " of " + std::to_string(kSettledFrames) +
                               " at the settled size");
            inputs.render(session, instance);
        }
        // Taken while the instance is still alive: deinstantiate (19) could delete the piled-up
        // objects and hide them from the count.
        created = host::drivers::newObjects(settled, scanner.take());
    }
    context.probe.call("deinstantiate (19)");
    // Reached after a failed drag too, since the loop above ends without returning.
    session.deinstantiate(instance);

    if (!problem.empty()) return finish(Verdict::Fail, problem);
    if (created.total() > 0)
        return finish(Verdict::Fail, std::to_string(kSettledFrames) +
                                         " frames at a settled size created GL objects "
                                         "that stay alive: " +
                                         created.describe());
    const std::string compared = steady ? "the first and the last frame of the drag equal a fresh instance's"
                                        : "the first frame of the drag equals a fresh instance's (later frames follow "
                                          "the clock)";
    // 105x59 is dragged(1) written out by hand, while the last size is computed; a change to the
    // step formula must be repeated here.
    const std::string drag = "resize (23) before each of " + std::to_string(kDragSteps) + " frames, 105x59 to " +
                             sizeText(last.width, last.height);
    const std::string counted =
        canCount ? std::to_string(kSettledFrames) + " frames at the settled size created no GL object"
                 : "the context cannot count GL objects (" + error + ")";
    // Comes before the Note, so a module that is not comparable on a context that cannot count
    // gets the Warn, with the sentence about equal frames left out.
    if (!canCount) return finish(Verdict::Warn, drag + (comparable ? ": " + compared : "") + "; " + counted);
    if (!comparable) return finish(Verdict::Note, notComparableNote(context, drag + "; " + counted));
    finish(Verdict::Pass, drag + ": " + compared + "; " + counted);
}

}  // namespace validate
