// POSIX only (uses the ffmpeg output formats): left out of builds for other systems.
#include "render/video_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "media/media_kind.h"
#include "render/module_inputs.h"

namespace tools {

namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 360;
const FrameRate kDefaultRate{25, 1};

// "9.6", "25", "1000": two decimals at most, without trailing zeros.
std::string rateText(double fps) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", fps);
    // A finite number has a decimal point here, which stops the stripping: "25.00" becomes "25."
    // and then "25", and "1000.00" keeps the zeros of its whole part.
    std::string text = buf;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

bool planClipSource(const RenderRequest& r, ClipSource* source, std::string* usageError) {
    *source = ClipSource();
    source->builtIn = r.inputs.empty() || isTestPictureInput(r.inputs.front());
    source->motion = std::any_of(r.inputs.begin(), r.inputs.end(), isMotionInput);
    if (mediaKind(r.output) == MediaKind::Picture) {
        *usageError = "'" + r.output +
                      "' holds one picture; for more frames write a video (OUT.mp4) or an image "
                      "sequence (frame_%04d.png)";
        return false;
    }
    // Moving inputs end the clip when they run out; stills never do, so a length must be given.
    if (!source->motion && r.frames < 0 && r.seconds < 0) {
        *usageError = "a clip from a still picture needs its length: --frames N or --duration SECONDS";
        return false;
    }
    source->builtInWidth = r.width ? r.width : kDefaultWidth;
    source->builtInHeight = r.height ? r.height : kDefaultHeight;
    source->sequenceRate = r.rate.valid() ? r.rate : kDefaultRate;
    return true;
}

bool planClip(const RenderRequest& r, const ClipSource& source, const ClipInput& input, ClipPlan* plan,
              std::string* usageError) {
    // Filled locally and copied out at the end, so a usage error leaves *plan unchanged.
    ClipPlan p;
    p.inputWidth = input.width;
    p.inputHeight = input.height;
    p.width = r.width ? r.width : input.width;
    p.height = r.height ? r.height : input.height;
    // The requested rate wins, then the first input's own, then the default.
    p.rate = r.rate.valid() ? r.rate : input.rate.valid() ? input.rate : kDefaultRate;
    p.frameSeconds = 1.0 / p.rate.value();
    p.format = outputFormatFor(r.output);
    if (p.format.evenSize && (p.width % 2 != 0 || p.height % 2 != 0)) {
        *usageError = "'" + r.output + "' is H.264 video, which needs an even width and height; the frames are " +
                      std::to_string(p.width) + "x" + std::to_string(p.height) + " (use --size)";
        return false;
    }

    if (r.frames >= 0) p.limit = r.frames;
    // Overrides a frame count if both are set. Rounding could give zero frames, hence the minimum:
    // 0.01 s at 25 fps is 0.25, rounded to 0 and raised to 1.
    if (r.seconds >= 0) p.limit = std::max(1L, std::lround(r.seconds * p.rate.value()));
    p.expected = p.limit;
    // The input may end before the limit: with a limit of 100, a 2 s input at 25 fps gives 50
    // expected frames. The limit itself stays 100.
    if (source.motion && input.seconds >= 0) {
        const long fromInput = std::lround(input.seconds * p.rate.value());
        p.expected = p.limit < 0 ? fromInput : std::min(p.limit, fromInput);
    }
    if (source.motion) {
        // Dereferencing is valid only while `source` was planned from this same request: `motion`
        // then means that at least one input matches.
        const std::string first = *std::find_if(r.inputs.begin(), r.inputs.end(), isMotionInput);
        p.decode = DecodeRequest{first, source.sequenceRate, p.rate, p.limit, r.seconds, {}, false};
    }
    *plan = p;
    return true;
}

std::string slowRenderingNote(const FrameRate& rate, long frames, double pacedSeconds) {
    if (frames < 3) return "";
    // From the second frame to the last there are frames - 2 intervals, so three frames are the
    // least that can be measured. For example, 102 frames with 10 s between those two ran at 10
    // fps.
    const double achieved = (frames - 2) / pacedSeconds;
    // Up to a tenth below the output's rate passes without a note: at 25 fps it appears under
    // 22.5. At 10 fps the factor reported is 2.5.
    if (!(achieved < 0.9 * rate.value())) return "";
    return "note: rendering ran at " + rateText(achieved) + " fps, slower than the " + rateText(rate.value()) +
           " fps of the output, so the effect's animation in it runs " + rateText(rate.value() / achieved) +
           " times faster than live";
}

}  // namespace tools
