// lifecycle.*: instances at several sizes, frames with and without input, resize, destroy, then
// deinitialise and unload, the way a host's deck does it. The host session checks the context
// contract after every call that may touch GL; this unit sorts what it saw into state and errors.
#include "check_unit.h"
#include "unit_support.h"

namespace validate {
namespace {

// Entries of sizes and resized are paired by index: an instance made at sizes[i] is later resized
// to resized[i], so both arrays need the same length.
struct Size {
    int width, height;
};

// The qualified name matters: inside the unnamed namespace this overload hides the one taking two
// ints from an unqualified call.
std::string sizeText(Size s) { return validate::sizeText(s.width, s.height); }

}  // namespace

void runLifecycle(UnitContext& context) {
    host::HostSession& session = *context.session;
    host::PluginModule& plugin = context.plugin();
    // The pairs cover growing (64x36 to 160x90), leaving a single pixel (1x1 to 33x17), swapping
    // odd sides (97x61 to 61x97), doubling (640x360 to 1280x720) and shrinking (1920x1080 to
    // 320x180).
    const Size sizes[] = {{64, 36}, {1, 1}, {97, 61}, {640, 360}, {1920, 1080}};
    const Size resized[] = {{160, 90}, {33, 17}, {61, 97}, {1280, 720}, {320, 180}};
    host::InputTexture picture = makePicture(session.gl(), 0, 160, 90, 256, 128);
    FrameInputs inputs(context.facts, picture);

    std::vector<std::string> failedCalls, state, errors;
    // Has to run right after each call it names: it takes whatever the session has gathered since
    // the last clearing, so a skipped collect would charge one call's violations to the next.
    auto collect = [&](const std::string& when) {
        // The two lists are told apart only by the words "GL error" in the session's line; a line
        // without them counts as changed state.
        for (const std::string& line : session.violations())
            (line.find("GL error") != std::string::npos ? errors : state).push_back(when + ": " + line);
        session.clearViolations();
    };
    auto expectSuccess = [&](FFResult result, const std::string& what) {
        if (result != FF_SUCCESS) failedCalls.push_back(what + " answered FF_FAIL");
    };

    int calls = 0;
    // Seconds of show time, shared by all instances: it runs on from one size to the next, so a
    // later instance gets its first frame at a time other than zero.
    double clock = 0.0;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        const std::string at = " at " + sizeText(sizes[i]);
        context.probe.call("instantiate (18)" + at);
        void* instance = session.instantiate(sizes[i].width, sizes[i].height);
        ++calls;
        collect("instantiate (18)" + at);
        // A size that fails costs only its own frames: the loop goes on, and the failure is kept
        // for the lifecycle.calls result.
        if (instance == nullptr) {
            failedCalls.push_back("instantiate (18)" + at + " failed" +
                                  (session.lastError().empty() ? "" : " (" + session.lastError() + ")"));
            continue;
        }
        host::HostSession* s = &session;
        auto frame = [&](bool withInput, const std::string& what) {
            clock += 1.0 / 60.0;
            plugin.setTime(instance, host::hostTimeValue(host::HostTime{clock, 120.0f, context.options.hostTimeUnit}));
            // The second value is the fraction of a two-second cycle, four beats at 120 a minute:
            // a clock of 3.0 s gives 1.5, less its whole part 1, so 0.5.
            plugin.setBeatInfo(instance, 120.0f, static_cast<float>(clock * 0.5 - static_cast<long>(clock * 0.5)));
            context.probe.call("process OpenGL (17)" + what);
            const FFResult result =
                withInput ? inputs.render(*s, instance) : FrameInputs::renderWithoutInput(*s, instance);
            ++calls;
            // A frame without input may be refused; it must not crash or dirty the context.
            if (withInput || context.facts.inputs == 0) expectSuccess(result, "process OpenGL (17)" + what);
            collect("process OpenGL (17)" + what);
        };
        frame(true, at);
        // Drawn between two frames with input, so the module has to go from a picture to none and
        // back within one instance.
        frame(false, at + " without input");
        frame(true, at + ", second frame");
        context.probe.call("resize (23) from " + sizeText(sizes[i]) + " to " + sizeText(resized[i]));
        expectSuccess(session.resize(instance, resized[i].width, resized[i].height),
                      "resize (23) to " + sizeText(resized[i]));
        ++calls;
        collect("resize (23) to " + sizeText(resized[i]));
        frame(true, " after resizing to " + sizeText(resized[i]));
        context.probe.call("deinstantiate (19)" + at);
        expectSuccess(session.deinstantiate(instance), "deinstantiate (19)" + at);
        ++calls;
        collect("deinstantiate (19)" + at);
    }
    // The picture belongs to the session's GL context, so it is released while the session still
    // exists; collect reads the session too and has to come before the reset below.
    picture.release();
    collect("releasing the host's picture");

    // The end of a host session: deinitialise, then unload the module.
    context.probe.call("deinitialise (2)");
    expectSuccess(plugin.deinitialise(), "deinitialise (2)");
    context.probe.call("unload the module");
    // From here on the references session and plugin must not be used; what follows reads only the
    // local lists and the probe.
    context.session.reset();

    // Written out by hand: it has to be changed together with the sizes array.
    const std::string sizesText = "5 sizes from 1x1 to 1920x1080";
    if (failedCalls.empty())
        context.probe.result("lifecycle.calls", Verdict::Pass,
                             std::to_string(calls) + " calls at " + sizesText +
                                 " (frames with and without input, "
                                 "resize), deinitialise and unload: all answered FF_SUCCESS");
    else
        context.probe.result("lifecycle.calls", Verdict::Fail, listed(failedCalls));
    if (state.empty())
        context.probe.result("lifecycle.gl-state", Verdict::Pass,
                             "the context was as the host left it after every call (program, textures on every unit, "
                             "buffers, vertex array, blending, culling, framebuffers, viewport)");
    else
        context.probe.result("lifecycle.gl-state", Verdict::Fail, listed(state));
    if (errors.empty())
        context.probe.result("lifecycle.gl-errors", Verdict::Pass, "no call left a GL error");
    else
        context.probe.result("lifecycle.gl-errors", Verdict::Fail, listed(errors));
}

}  // namespace validate
