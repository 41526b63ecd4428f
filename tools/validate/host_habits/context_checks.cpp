// host-habits.default-framebuffer, host-habits.two-contexts and host-habits.two-threads: where the
// host's GL context and target come from. A host may draw straight into its window (HostFBO 0),
// keep several separate, non-shared contexts in one process (one per output), or render on
// threads of its own, one context each. In every case a module's first frame must be what the
// same instance draws alone into a framebuffer object of the unit's one context: first frames
// only, so a module whose clock moves its picture passes too.
#include "validate/check_unit.h"
#include "validate/unit_support.h"

#include <atomic>
#include <iterator>
#include <thread>

namespace validate {
namespace {

constexpr int kLargestDifference = 2;  // of 255: equal renders, allowing for nothing but rounding
constexpr int kLaterFrames = 12;       // frames after the first, while the other context is busy too

struct Size {
    int width, height;
};
constexpr Size kSizes[] = {{96, 54}, {72, 40}};

// Another session on the unit's module: the same loaded copy on a context of its own, with the
// unit's choice about providing GLEW.
std::unique_ptr<host::HostSession> openAnother(UnitContext& context, host::SessionOptions options, std::string* error) {
    options.hostGlew = context.session->options().hostGlew;
    return host::HostSession::open(context.session->plugin().path(), error, options);
}

// The first frames the instances draw alone, one per size, in the unit's own context: the
// references. Empty when an instantiate failed.
std::vector<std::vector<uint8_t>> soloFrames(UnitContext& context) {
    host::InputTexture picture = makePicture(context.gl(), 0, 96, 54, 128, 64);
    FrameInputs inputs(context.facts, picture);
    std::vector<std::vector<uint8_t>> frames;
    for (const Size size : kSizes) {
        frames.push_back(firstFrame(context, inputs, size.width, size.height));
        if (frames.back().empty()) frames.clear();
        if (frames.empty()) break;
    }
    picture.release();
    context.session->clearViolations();  // the context contract is judged by lifecycle.gl-state
    return frames;
}

// The test picture in a session's own context (a texture of one context means nothing in another).
host::InputTexture pictureIn(host::HostSession& session) {
    session.makeCurrent();
    return makePicture(session.gl(), 0, 96, 54, 128, 64);
}

void releaseIn(host::HostSession& session, host::InputTexture& picture) {
    session.makeCurrent();
    picture.release();
}

// "" when `frame` is the reference, else what differs.
// "" also for a module whose first frames do not repeat (notComparable): its final result says so.
std::string compareFirst(const UnitContext& context, const std::vector<uint8_t>& frame,
                         const std::vector<uint8_t>& reference, Size size, const std::string& where) {
    if (!notComparable(context).empty()) return "";
    const int difference = largestDifference(frame, reference);
    if (difference <= kLargestDifference) return "";
    return where + ", the first frame of an instance at " + sizeText(size.width, size.height) +
           " differs from the same instance drawn alone by up to " + std::to_string(difference) + "/255";
}

}  // namespace

void runDefaultFramebuffer(UnitContext& context) {
    const char* const name = "host-habits.default-framebuffer";
    const Size size = kSizes[0];
    const std::vector<std::vector<uint8_t>> solo = soloFrames(context);
    if (solo.empty())
        return context.probe.result(name, Verdict::Fail, "instantiate (18) into a framebuffer object failed");

    context.probe.call("open a second session whose host draws into its window (framebuffer 0)");
    host::SessionOptions options;
    options.windowWidth = 128;
    options.windowHeight = 72;
    std::string error;
    std::unique_ptr<host::HostSession> window = openAnother(context, options, &error);
    if (!window)
        return context.probe.result(name, Verdict::Warn, "not checked: this host has no default framebuffer: " + error);

    host::InputTexture picture = pictureIn(*window);
    FrameInputs inputs(context.facts, picture);
    std::string problem;
    context.probe.call("instantiate (18) at " + sizeText(size.width, size.height) + " drawing into framebuffer 0");
    void* instance = window->instantiate(size.width, size.height);
    if (instance == nullptr) {
        problem = "instantiate (18) drawing into framebuffer 0 failed: " + window->lastError();
    } else {
        context.probe.call("the first frame (17) into framebuffer 0 (HostFBO 0)");
        if (inputs.render(*window, instance) != FF_SUCCESS) {
            problem = "the first frame (17) into framebuffer 0 answered FF_FAIL";
        } else {
            problem =
                compareFirst(context, window->output(instance).readRgba8(), solo[0], size, "drawn into framebuffer 0");
        }
        context.probe.call("deinstantiate (19) of the instance drawing into framebuffer 0");
        window->deinstantiate(instance);
    }
    releaseIn(*window, picture);
    const std::vector<std::string> violations = window->violations();
    context.probe.call("close the window session");
    window.reset();
    context.session->makeCurrent();

    if (!problem.empty()) return context.probe.result(name, Verdict::Fail, problem);
    if (!violations.empty())
        return context.probe.result(name, Verdict::Fail,
                                    "drawing into framebuffer 0 broke the context contract: " + listed(violations));
    if (!notComparable(context).empty())
        return context.probe.result(
            name, Verdict::Note,
            notComparableNote(context,
                              "an instance drew into framebuffer 0 (the host's window), and the context "
                              "contract held"));
    context.probe.result(name, Verdict::Pass,
                         "the first frame drawn into framebuffer 0 (the host's window) equals the one drawn into a "
                         "framebuffer object; the context contract held");
}

void runTwoContexts(UnitContext& context) {
    const char* const name = "host-habits.two-contexts";
    const std::vector<std::vector<uint8_t>> solo = soloFrames(context);
    if (solo.empty()) return context.probe.result(name, Verdict::Fail, "instantiate (18) failed");

    context.probe.call("open a second session on the module: a second context, not shared");
    std::string error;
    std::unique_ptr<host::HostSession> second = openAnother(context, {}, &error);
    if (!second) return context.probe.result(name, Verdict::Warn, "not checked: no second context: " + error);
    host::HostSession* sessions[] = {context.session.get(), second.get()};
    host::InputTexture pictures[] = {pictureIn(*sessions[0]), pictureIn(*sessions[1])};
    FrameInputs inputs[] = {FrameInputs(context.facts, pictures[0]), FrameInputs(context.facts, pictures[1])};

    // Instances made alternately in the two contexts, one of each size in each.
    struct Live {
        int context;
        size_t size;  // index into kSizes (and solo)
        void* instance;
    };
    std::vector<Live> live;
    std::string problem;
    for (size_t s = 0; s < std::size(kSizes); ++s)
        for (int c = 0; c < 2 && problem.empty(); ++c) {
            const Size size = kSizes[s];
            context.probe.call("instantiate (18) at " + sizeText(size.width, size.height) + " in context " +
                               std::to_string(c + 1));
            void* instance = sessions[c]->instantiate(size.width, size.height);
            if (instance == nullptr)
                problem = "instantiate (18) in context " + std::to_string(c + 1) + " failed";
            else
                live.push_back({c, s, instance});
        }
    // Frames alternate between the contexts; the first frame of each instance is compared.
    for (int frame = 0; frame <= kLaterFrames && problem.empty(); ++frame)
        for (size_t i = 0; i < live.size() && problem.empty(); ++i) {
            const Live& l = live[i];
            const Size size = kSizes[l.size];
            context.probe.call("frame (17) " + std::to_string(frame + 1) + " of the instance at " +
                               sizeText(size.width, size.height) + " in context " + std::to_string(l.context + 1));
            if (inputs[l.context].render(*sessions[l.context], l.instance) != FF_SUCCESS)
                problem = "a frame (17) in context " + std::to_string(l.context + 1) + " answered FF_FAIL";
            else if (frame == 0)
                problem = compareFirst(context, sessions[l.context]->output(l.instance).readRgba8(), solo[l.size], size,
                                       "in context " + std::to_string(l.context + 1) + " of 2");
        }
    for (const Live& l : live) {
        context.probe.call("deinstantiate (19) in context " + std::to_string(l.context + 1));
        sessions[l.context]->deinstantiate(l.instance);
    }
    for (int c = 1; c >= 0; --c) releaseIn(*sessions[c], pictures[c]);
    context.probe.call("close the second session");
    second.reset();
    context.session->makeCurrent();
    context.session->clearViolations();  // the context contract is judged by lifecycle.gl-state

    if (!problem.empty()) return context.probe.result(name, Verdict::Fail, problem);
    if (!notComparable(context).empty())
        return context.probe.result(
            name, Verdict::Note,
            notComparableNote(context, "instances in two separate contexts drew, frames alternating between them"));
    context.probe.result(name, Verdict::Pass,
                         "instances in two separate contexts, frames alternating between them: every first frame "
                         "equals the instance drawn alone");
}

void runTwoThreads(UnitContext& context) {
    const char* const name = "host-habits.two-threads";
    const std::vector<std::vector<uint8_t>> solo = soloFrames(context);
    if (solo.empty()) return context.probe.result(name, Verdict::Fail, "instantiate (18) failed");

    // Each thread: a session of its own, one instance of each size, then frames; the threads wait
    // for each other before the first frame, so the frames run at the same time.
    struct Lane {
        std::string problem;
        std::vector<std::vector<uint8_t>> firsts;
    };
    Lane lanes[2];
    std::atomic<int> ready{0};
    auto work = [&](Lane& lane) {
        std::string error;
        std::unique_ptr<host::HostSession> session = openAnother(context, {}, &error);
        std::vector<void*> instances;
        host::InputTexture picture;
        if (!session) {
            lane.problem = "a thread could not open its session: " + error;
        } else {
            picture = pictureIn(*session);
            for (const Size size : kSizes) {
                void* instance = session->instantiate(size.width, size.height);
                if (instance == nullptr) lane.problem = "instantiate (18) on a thread failed";
                if (instance == nullptr) break;
                instances.push_back(instance);
            }
        }
        ready.fetch_add(1);
        while (ready.load() < 2) std::this_thread::yield();
        if (lane.problem.empty()) {
            FrameInputs inputs(context.facts, picture);
            for (int frame = 0; frame <= kLaterFrames && lane.problem.empty(); ++frame)
                for (void* instance : instances) {
                    if (inputs.render(*session, instance) != FF_SUCCESS) {
                        lane.problem = "a frame (17) on a thread answered FF_FAIL";
                        break;
                    }
                    if (frame == 0) lane.firsts.push_back(session->output(instance).readRgba8());
                }
        }
        if (session) {
            for (void* instance : instances) session->deinstantiate(instance);
            releaseIn(*session, picture);
        }
    };
    context.probe.call(
        "two host threads, each opening its own session and rendering instances at 96x54 and 72x40 at the same time");
    std::thread threads[] = {std::thread(work, std::ref(lanes[0])), std::thread(work, std::ref(lanes[1]))};
    for (std::thread& thread : threads) thread.join();
    context.session->makeCurrent();

    for (int t = 0; t < 2; ++t) {
        const Lane& lane = lanes[t];
        std::string problem = lane.problem;
        for (size_t i = 0; i < lane.firsts.size() && problem.empty(); ++i)
            problem = compareFirst(context, lane.firsts[i], solo[i], kSizes[i],
                                   "on thread " + std::to_string(t + 1) + " of 2");
        if (!problem.empty()) return context.probe.result(name, Verdict::Fail, problem);
    }
    if (!notComparable(context).empty())
        return context.probe.result(
            name, Verdict::Note,
            notComparableNote(context, "two threads, each with its own context and instances, drew at the same time"));
    context.probe.result(name, Verdict::Pass,
                         "two threads, each with its own context and instances, rendered at the same time: every "
                         "first frame equals the instance drawn alone");
}

}  // namespace validate
