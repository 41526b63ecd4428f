// inputs.*: input textures as hosts really send them. Float formats (RGBA16F, RGBA32F) holding the
// same picture as an RGBA8 texture; a picture in a larger allocation than it uses (hosts round
// textures up: the frame record's used size says how much is picture); input larger and smaller
// than the output. Every comparison is between fresh instances' first frames.
#include "check_unit.h"
#include "unit_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace validate {
namespace {

// The same picture through another format or allocation reaches a module's arithmetic rounded a
// little differently (filtering of 8-bit and float texels differs in its last bits), and an effect
// with a threshold or a steep contrast turns that into a visible change at a few edges. So these
// checks count the pixels that differ by more than kPixelTolerance (of 255) in some channel, and
// allow kMostChangedShare of them; a module that mistakes the format or the used size changes most.
constexpr int kPixelTolerance = 8;
constexpr double kMostChangedShare = 0.02;
// Resampled input is close to, not equal to, input of the output's size (edges blur): judged on
// the mean difference of all channels, of 255.
constexpr double kMostMeanDifference = 12.0;

// The first frame of a fresh instance of width x height fed `picture`.
std::vector<uint8_t> frameOf(UnitContext& context, host::InputTexture& picture, int width, int height) {
    FrameInputs inputs(context.facts, picture);
    return firstFrame(context, inputs, width, height);
}

// The share of pixels of two width x height pictures that differ by more than kPixelTolerance in
// some channel, over the whole picture or, with `margin`, its middle: a band of an eighth of each
// side left out, where filtering at the picture's edge may legitimately reach past it.
double changedShare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int height, bool margin) {
    if (a.size() != b.size() || a.size() != static_cast<size_t>(width) * height * 4) return 1.0;
    const int mx = margin ? width / 8 : 0, my = margin ? height / 8 : 0;
    size_t changed = 0, pixels = 0;
    for (int y = my; y < height - my; ++y)
        for (int x = mx; x < width - mx; ++x, ++pixels) {
            const size_t i = (static_cast<size_t>(y) * width + x) * 4;
            for (int c = 0; c < 4; ++c)
                if (std::abs(int(a[i + c]) - int(b[i + c])) > kPixelTolerance) {
                    ++changed;
                    break;
                }
        }
    return pixels == 0 ? 0.0 : static_cast<double>(changed) / static_cast<double>(pixels);
}

std::string percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", 100.0 * share);
    return text;
}

double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 255.0;
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / static_cast<double>(a.size());
}

std::string oneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

bool passSource(UnitContext& context, const char* check) {
    if (context.facts.inputs != 0) return false;
    context.probe.result(check, Verdict::Pass, "a source: it takes no input");
    return true;
}

}  // namespace

void runInputFormats(UnitContext& context) {
    if (passSource(context, "inputs.formats")) return;
    host::HostSession& session = *context.session;
    const int width = 96, height = 54;
    struct Format {
        GLenum format;
        const char* name;
    };
    const Format formats[] = {{GL_RGBA8, "RGBA8"}, {GL_RGBA16F, "RGBA16F"}, {GL_RGBA32F, "RGBA32F"}};
    std::vector<uint8_t> frames[3];
    for (int k = 0; k < 3; ++k) {
        context.probe.call(std::string("a frame (17) of a fresh instance fed ") + formats[k].name + " input");
        host::InputTexture picture = makePictureAs(session.gl(), 0, width, height, 128, 64, formats[k].format);
        frames[k] = frameOf(context, picture, width, height);
        picture.release();
    }
    session.clearViolations();  // the context contract is judged by lifecycle.gl-state
    if (frames[0].empty() || frames[1].empty() || frames[2].empty())
        return context.probe.result("inputs.formats", Verdict::Fail, "instantiate (18) at 96x54 failed");
    if (!notComparable(context).empty())
        return context.probe.result(
            "inputs.formats", Verdict::Note,
            notComparableNote(context, "RGBA8, RGBA16F and RGBA32F input of the same picture were drawn"));
    std::string detail;
    for (int k = 1; k < 3; ++k) {
        const double share = changedShare(frames[0], frames[k], width, height, false);
        if (share > kMostChangedShare)
            return context.probe.result("inputs.formats", Verdict::Fail,
                                        std::string(formats[k].name) +
                                            " input gives another output than the same "
                                            "picture in RGBA8: " +
                                            percent(share) + " of the pixels differ by more than " +
                                            std::to_string(kPixelTolerance) + "/255");
        detail += std::string(k == 1 ? "" : ", ") + formats[k].name + " " + percent(share);
    }
    context.probe.result("inputs.formats", Verdict::Pass,
                         "the same picture as RGBA16F and RGBA32F input gives the RGBA8 output (pixels off by more "
                         "than " +
                             std::to_string(kPixelTolerance) + "/255: " + detail + ")");
}

void runInputUsedSize(UnitContext& context) {
    if (passSource(context, "inputs.used-size")) return;
    host::HostSession& session = *context.session;
    const int width = 100, height = 60;  // the output has the picture's size: texel for pixel
    struct Allocation {
        int width, height;
    };
    const Allocation allocations[] = {{width, height}, {128, 64}, {200, 150}};
    std::vector<uint8_t> frames[3];
    for (int k = 0; k < 3; ++k) {
        host::InputTexture picture =
            makeEdgePaddedPicture(session.gl(), 0, width, height, allocations[k].width, allocations[k].height);
        FrameInputs inputs(context.facts, usedRecord(picture, width, height));
        frames[k] = firstFrame(context, inputs, width, height);
        picture.release();
    }
    session.clearViolations();  // the context contract is judged by lifecycle.gl-state
    if (frames[0].empty() || frames[1].empty() || frames[2].empty())
        return context.probe.result("inputs.used-size", Verdict::Fail, "instantiate (18) at 100x60 failed");
    if (!notComparable(context).empty())
        return context.probe.result(
            "inputs.used-size", Verdict::Note,
            notComparableNote(context, "a 100x60 picture in 100x60, 128x64 and 200x150 textures was drawn"));
    for (int k = 1; k < 3; ++k) {
        const double share = changedShare(frames[0], frames[k], width, height, true);
        if (share > kMostChangedShare)
            return context.probe.result(
                "inputs.used-size", Verdict::Fail,
                "a 100x60 picture in a " + sizeText(allocations[k].width, allocations[k].height) +
                    " texture gives another output than in a 100x60 one (" + percent(share) +
                    " of the middle pixels differ): the used size (the frame record's Width/Height against "
                    "HardwareWidth/Height) is ignored");
    }
    context.probe.result("inputs.used-size", Verdict::Pass,
                         "a 100x60 picture in 128x64 and 200x150 textures gives what a 100x60 texture gives");
}

void runInputSizes(UnitContext& context) {
    if (passSource(context, "inputs.sizes")) return;
    host::HostSession& session = *context.session;
    const int width = 128, height = 64;
    struct Input {
        int width, height;
    };
    const Input inputs[] = {{width, height}, {width / 2, height / 2}, {width * 2, height * 2}};
    std::vector<uint8_t> frames[3];
    for (int k = 0; k < 3; ++k) {
        host::InputTexture picture =
            makePicture(session.gl(), 0, inputs[k].width, inputs[k].height, inputs[k].width, inputs[k].height);
        frames[k] = frameOf(context, picture, width, height);
        picture.release();
    }
    session.clearViolations();  // the context contract is judged by lifecycle.gl-state
    if (frames[0].empty() || frames[1].empty() || frames[2].empty())
        return context.probe.result("inputs.sizes", Verdict::Fail, "instantiate (18) at 128x64 failed");
    if (!notComparable(context).empty())
        return context.probe.result(
            "inputs.sizes", Verdict::Note,
            notComparableNote(context, "64x32, 128x64 and 256x128 input into a 128x64 output was drawn"));
    std::string detail;
    for (int k = 1; k < 3; ++k) {
        const double mean = meanDifference(frames[0], frames[k]);
        const std::string input = sizeText(inputs[k].width, inputs[k].height);
        if (mean > kMostMeanDifference)
            return context.probe.result("inputs.sizes", Verdict::Fail,
                                        "a " + input +
                                            " input into a 128x64 output differs from a 128x64 input of "
                                            "the same picture by " +
                                            oneDecimal(mean) +
                                            "/255 on average: the output "
                                            "does not cover the picture");
        detail += (k == 1 ? "" : ", ") + input + " within " + oneDecimal(mean) + "/255 on average";
    }
    context.probe.result(
        "inputs.sizes", Verdict::Pass,
        "input smaller and larger than the 128x64 output gives the picture resampled (" + detail + ")");
}

}  // namespace validate
