// host-habits.dirty-state: a host built on a UI toolkit or an engine enters the module's calls with
// state of its own still set, outside what the context contract lists: each state of the pass-state
// table changed (ffgl/FFGLPassState.h: rasterizer discard, culling, line polygon mode, a scissor box,
// stencil and depth tests against an attachment that fails them, blending and a logic operation that
// keep or invert what was there, a colour mask, sampler objects), another active unit, odd
// pixel-store values, a bound pixel-unpack buffer (host/host_leftovers.h). Each alone, then all at
// once, around instantiate (18), resize (23), the first frame (17) and deinstantiate (19): the first
// frame must be the clean host's. The contract after those calls is judged by lifecycle.gl-state.
#include "validate/check_unit.h"
#include "validate/unit_support.h"

namespace validate {
namespace {

constexpr int kWidth = 160, kHeight = 90;
constexpr int kLargestDifference = 1;  // of 255: the same picture, allowing for one step of rounding

// The first frame of a fresh instance that also gets resize (23) to its own size before it, as hosts
// send; `under` names the state the host left, for the probe. Empty, with *problem, when a call fails.
std::vector<uint8_t> firstFrameWithResize(UnitContext& context, FrameInputs& inputs, const std::string& under,
                                          std::string* problem) {
    host::HostSession& session = *context.session;
    context.probe.call("instantiate (18) at " + sizeText(kWidth, kHeight) + under);
    void* instance = session.instantiate(kWidth, kHeight);
    if (instance == nullptr) {
        *problem = "instantiate (18)" + under + " failed";
        return {};
    }
    context.probe.call("resize (23) to " + sizeText(kWidth, kHeight) + under);
    session.resize(instance, kWidth, kHeight);
    context.probe.call("the first frame (17)" + under);
    const FFResult answer = inputs.render(session, instance);
    std::vector<uint8_t> pixels = session.output(instance).readRgba8();
    context.probe.call("deinstantiate (19)" + under);
    session.deinstantiate(instance);
    session.clearViolations();
    if (answer != FF_SUCCESS) {
        *problem = "the first frame (17)" + under + " answered FF_FAIL";
        return {};
    }
    return pixels;
}

}  // namespace

void runDirtyState(UnitContext& context) {
    const char* const name = "host-habits.dirty-state";
    host::HostSession& session = *context.session;
    // A picture smaller than the output, so that filtering and wrapping show in what is drawn.
    host::InputTexture picture = makePicture(session.gl(), 0, 96, 54, 128, 64);
    FrameInputs inputs(context.facts, picture);
    auto finish = [&](Verdict verdict, const Detail& detail) {
        session.leaveStateBehind({});
        picture.release();
        context.probe.result(name, verdict, detail);
    };

    std::string problem;
    const std::vector<uint8_t> clean = firstFrameWithResize(context, inputs, " from a clean host", &problem);
    if (clean.empty()) return finish(Verdict::Fail, problem);

    std::vector<std::vector<host::Leftover>> runs;
    for (host::Leftover kind : host::allLeftovers()) runs.push_back({kind});
    runs.push_back(host::allLeftovers());
    // A module whose first frames do not repeat is still run under every state (a crash or a
    // failed call is its fault), but its frames are not compared.
    const bool comparable = notComparable(context).empty();
    std::vector<std::string> problems;
    for (const std::vector<host::Leftover>& kinds : runs) {
        const bool all = kinds.size() > 1;
        const std::string left = all ? "every state of this check at once" : host::leftoverDescription(kinds[0]);
        session.leaveStateBehind(kinds);
        problem.clear();
        const std::vector<uint8_t> frame =
            firstFrameWithResize(context, inputs, " with " + left + " left set", &problem);
        if (!problem.empty()) {
            problems.push_back(problem);
            continue;
        }
        const int difference = comparable ? largestDifference(frame, clean) : 0;
        if (difference > kLargestDifference)
            problems.push_back("with " + left +
                               " left set by the host, the first frame differs from a clean host's by up to " +
                               std::to_string(difference) + "/255");
    }
    // The contract hands the module a context in the default state, so drawing a wrong picture (or
    // refusing a call) under a host's leftovers is robustness beyond it: a warning, a failure only
    // with --strict. A crash under them still fails, as every crash does.
    if (!problems.empty()) return finish(Verdict::Warn, listed(problems));
    if (!comparable)
        return finish(Verdict::Note,
                      notComparableNote(context, "the module drew under each of " +
                                                     countOf(host::allLeftovers().size(), "state", "states") +
                                                     " a host leaves set, and under all at once"));
    std::string names;
    for (host::Leftover kind : host::allLeftovers()) names += (names.empty() ? "" : ", ") + host::leftoverName(kind);
    finish(Verdict::Pass, "the first frame under each of " + countOf(host::allLeftovers().size(), "state", "states") +
                              " a host leaves set (" + names +
                              "), and under all of them at once, equals a clean "
                              "host's");
}

}  // namespace validate
