// output.*: what the plugin draws, read back from a float framebuffer so that nothing is clamped
// away: finite, premultiplied (no colour channel above alpha), and, for effects, dependent on the
// input.
#include "check_unit.h"
#include "unit_support.h"

#include <algorithm>
#include <cmath>

namespace validate {
namespace {

// The defaults are run in addition to these, so a scan covers nine settings.
constexpr int kRandomSettings = 8;
constexpr float kPremultipliedSlack = 1.0f / 512.0f;  // half a step of an 8-bit channel

// A pixel is counted in at most one of the two counts, because a non-finite one is not compared
// with its alpha.
struct PixelFaults {
    size_t nonFinite = 0, aboveAlpha = 0;
    float worstExcess = 0.0f;
};

// Walks the read-back four floats at a time. The i + 3 bound keeps p[3] inside the vector, and an
// empty vector yields no faults.
PixelFaults inspect(const std::vector<float>& rgba) {
    PixelFaults faults;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const float* p = &rgba[i];
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]) || !std::isfinite(p[3])) {
            ++faults.nonFinite;
            // A NaN would make the comparison below meaningless and an infinity would swamp
            // worstExcess, so such a pixel goes no further.
            continue;
        }
        // Negative when every colour lies below alpha, which is allowed. With alpha 0.5, a largest
        // channel of 0.501 stays within the slack of about 0.00195, while 0.503 is counted with an
        // excess of 0.003.
        const float excess = std::max({p[0], p[1], p[2]}) - p[3];
        if (excess > kPremultipliedSlack) {
            ++faults.aboveAlpha;
            faults.worstExcess = std::max(faults.worstExcess, excess);
        }
    }
    return faults;
}

// What the frames of one instance held, over the defaults and random in-range settings.
struct OutputScan {
    // While this is false the counts below are all zero because nothing was drawn, so it has to be
    // looked at before they are read as a good result.
    bool instantiated = false;
    size_t pixels = 0, nonFinite = 0, aboveAlpha = 0;
    float worstExcess = 0.0f;
    std::string firstNonFinite, firstAboveAlpha;  // the settings that first showed each fault
    // Counts frames rather than settings: two are drawn for each of the nine, so it can reach 18.
    int failedFrames = 0;
};

// Draws all settings on one instance and adds up the faults of each read-back. It gives no verdict
// itself; reportScan does that from the returned totals.
OutputScan scanOutputs(UnitContext& context, FrameInputs& inputs) {
    host::HostSession& session = *context.session;
    host::PluginModule& plugin = context.plugin();
    const std::vector<host::drivers::ParameterRange> parameters = host::drivers::floatParameters(session);
    OutputScan scan;
    context.probe.call("instantiate (18) at 160x90 with a float framebuffer");
    void* instance = session.instantiate(160, 90, GL_RGBA32F);
    // The fixed seed gives the same random sequence on each run, so a fault does not come and go
    // with the draw.
    std::mt19937 random(5);
    scan.instantiated = instance != nullptr;
    if (instance == nullptr) return scan;
    // Run 0 changes no parameter and has to come first: the later runs set values on the same
    // instance, and nothing puts the defaults back.
    for (int run = 0; run <= kRandomSettings; ++run) {
        const std::string settings = run == 0
                                         ? std::string("the defaults")
                                         : "random values " + setRandomValues(plugin, instance, parameters, random);
        // Both frames count towards failedFrames, but only what the output holds after the second
        // is read back and inspected.
        for (int frame = 0; frame < 2; ++frame) {
            context.probe.call("process OpenGL (17) with " + settings);
            if (inputs.render(session, instance) != FF_SUCCESS) ++scan.failedFrames;
        }
        const std::vector<float> rgba = session.output(instance).readRgbaF();
        const PixelFaults faults = inspect(rgba);
        // Four floats make a pixel: a full 160x90 read-back adds 14400, and nine of them make
        // 129600.
        scan.pixels += rgba.size() / 4;
        // These two tests must stay above the additions below. A total of zero means that no
        // earlier run had the fault; once this run's count is added, the first settings would
        // never be recorded.
        if (faults.nonFinite > 0 && scan.nonFinite == 0) scan.firstNonFinite = settings;
        if (faults.aboveAlpha > 0 && scan.aboveAlpha == 0) scan.firstAboveAlpha = settings;
        scan.nonFinite += faults.nonFinite;
        scan.aboveAlpha += faults.aboveAlpha;
        scan.worstExcess = std::max(scan.worstExcess, faults.worstExcess);
    }
    context.probe.call("deinstantiate (19)");
    session.deinstantiate(instance);
    return scan;
}

// output.finite and output.premultiplied.
void reportScan(UnitContext& context, const OutputScan& scan) {
    const size_t pixels = scan.pixels, nonFinite = scan.nonFinite, aboveAlpha = scan.aboveAlpha;
    const int failedFrames = scan.failedFrames;
    const float worstExcess = scan.worstExcess;
    const std::string &firstNonFinite = scan.firstNonFinite, &firstAboveAlpha = scan.firstAboveAlpha;
    const std::string ran = std::to_string(kRandomSettings + 1) + " settings (defaults and random in-range values), " +
                            std::to_string(pixels) + " pixels";
    // Both names get a result on this path too, so neither check is left unreported when there was
    // nothing to inspect.
    if (!scan.instantiated) {
        context.probe.result("output.finite", Verdict::Fail, "instantiate (18) at 160x90 failed");
        context.probe.result("output.premultiplied", Verdict::Fail, "instantiate (18) at 160x90 failed");
    } else {
        // Non-finite pixels outrank refused frames, because a single result is given and they say
        // more about the output. Refused frames fail output.finite even when every pixel read back
        // was finite.
        if (nonFinite > 0)
            context.probe.result("output.finite", Verdict::Fail,
                                 std::to_string(nonFinite) + " of " + std::to_string(pixels) +
                                     " pixels have a NaN or infinite channel, first with " + firstNonFinite);
        else if (failedFrames > 0)
            context.probe.result("output.finite", Verdict::Fail,
                                 std::to_string(failedFrames) + " frames with in-range values answered FF_FAIL");
        else
            context.probe.result("output.finite", Verdict::Pass, ran + ": every channel finite");
        // Judged apart from output.finite: the excess was measured on finite pixels only, and the
        // Pass text says so when others were present.
        if (aboveAlpha > 0)
            context.probe.result("output.premultiplied", Verdict::Fail,
                                 std::to_string(aboveAlpha) + " pixels have a colour above their alpha (by up to " +
                                     floatText(worstExcess) + "), first with " + firstAboveAlpha);
        else
            context.probe.result(
                "output.premultiplied", Verdict::Pass,
                ran + ": no colour channel above alpha" + (nonFinite > 0 ? " (among the finite pixels)" : ""));
    }
}

// output.follows-input: two fresh instances, the same settings, two different pictures: each
// one's first frame.
void checkFollowsInput(UnitContext& context, FrameInputs& inputsA, FrameInputs& inputsB) {
    host::HostSession& session = *context.session;
    // A source has no input to depend on, so it passes without an instance being made.
    if (context.facts.inputs == 0) {
        context.probe.result("output.follows-input", Verdict::Pass, "a source: it takes no input");
    } else {
        // An entry left empty marks an instance that could not be made; the verdict below relies
        // on that.
        std::vector<float> outputs[2];
        for (int k = 0; k < 2; ++k) {
            context.probe.call(std::string("instantiate (18) and a frame of picture ") + (k == 0 ? "A" : "B"));
            // A new instance for each picture, so that nothing the first one accumulated can reach
            // the second one's frame.
            void* fresh = session.instantiate(160, 90, GL_RGBA32F);
            if (fresh == nullptr) break;
            (k == 0 ? inputsA : inputsB).render(session, fresh);
            // Has to be read before deinstantiate, as the output is looked up by the instance.
            outputs[k] = session.output(fresh).readRgbaF();
            session.deinstantiate(fresh);
        }
        float largest = 0.0f;
        // Needed next to `largest`, which is 0 both when the outputs are equal and when no pair of
        // channels could be compared.
        size_t compared = 0;
        // Compares position by position up to the shorter output and skips a channel that is
        // non-finite in either, since a NaN or infinite difference would say nothing about the
        // input.
        for (size_t i = 0; i < outputs[0].size() && i < outputs[1].size(); ++i)
            if (std::isfinite(outputs[0][i]) && std::isfinite(outputs[1][i])) {
                largest = std::max(largest, std::fabs(outputs[0][i] - outputs[1][i]));
                ++compared;
            }
        // The order of these cases matters. A missing output comes first, then the lack of finite
        // channels, since both leave `largest` at 0 and would otherwise read as an ignored input.
        // Equal outputs are reported before notComparable is asked, because only a difference can
        // be explained by fresh instances that differ anyway.
        if (outputs[0].empty() || outputs[1].empty())
            context.probe.result("output.follows-input", Verdict::Fail, "instantiate (18) at 160x90 failed");
        else if (compared == 0)
            context.probe.result("output.follows-input", Verdict::Warn, "not compared: no output channel was finite");
        else if (largest < 1e-6f)
            context.probe.result("output.follows-input", Verdict::Warn,
                                 "two different input pictures gave the same output: the effect ignores its input");
        else if (!notComparable(context).empty())
            context.probe.result(
                "output.follows-input", Verdict::Note,
                notComparableNote(context, "two different input pictures gave outputs up to " + floatText(largest) +
                                               " apart, but fresh instances differ without it too"));
        else
            context.probe.result(
                "output.follows-input", Verdict::Pass,
                "two different input pictures give different outputs (up to " + floatText(largest) + " apart)");
    }
}

}  // namespace

// The two pictures differ only in the second argument of makePicture, 0 and 1. The scan uses the
// first alone; the comparison needs both, so they are released after it.
void runOutput(UnitContext& context) {
    host::HostSession& session = *context.session;
    host::InputTexture pictureA = makePicture(session.gl(), 0, 160, 90, 256, 128);
    host::InputTexture pictureB = makePicture(session.gl(), 1, 160, 90, 256, 128);
    FrameInputs inputsA(context.facts, pictureA), inputsB(context.facts, pictureB);
    reportScan(context, scanOutputs(context, inputsA));
    checkFollowsInput(context, inputsA, inputsB);
    pictureA.release();
    pictureB.release();
    session.clearViolations();  // the context contract is judged by lifecycle.gl-state
}

}  // namespace validate
