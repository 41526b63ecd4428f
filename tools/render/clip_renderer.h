// One plugin instance over a run of frames, the way a host drives it for a clip: the instance and
// its input textures live from begin() to end(), so the module's own state (its clock, its
// twinkling) carries from frame to frame. The host announces itself once after instantiation and
// sends each frame's time and tempo before the frame. Each frame is upload() for every input,
// process(), read(); they are separate steps so a caller can pace the frame or time each step.
// Needs the session's context current. GL objects are freed by end(), never by the destructor.
#pragma once

#include <string>
#include <vector>

#include "host/host_session.h"
#include "host/host_timing.h"
#include "host/module_traits.h"
#include "media/picture.h"
#include "presets/parameter_assignment.h"
#include "render/module_inputs.h"
#ifdef GLINTARY_TOOL_VIDEO
#include "media/spectrum_feed.h"
#endif

namespace tools {

// How the plugin's premultiplied output becomes 8-bit pixels.
enum class OutputAlpha {
    Straight,   // straight alpha, for files that keep alpha (PNG)
    OverBlack,  // composited over black, alpha 255, for video formats without alpha
};

class ClipRenderer {
public:
    ClipRenderer(host::HostSession& session, const host::ModuleTraits& traits) : session_(session), traits_(traits) {}
    ClipRenderer(const ClipRenderer&) = delete;
    ClipRenderer& operator=(const ClipRenderer&) = delete;

    // Creates one input texture per size (RGBA8, linear filtering; none for a source) and an
    // instance of outputWidth x outputHeight with a float host framebuffer, announces the host and
    // applies the assignments in order. False and *error on failure (nothing is left behind).
    bool begin(const std::vector<PictureSize>& inputs, int outputWidth, int outputHeight,
               const std::vector<Assignment>& assignments, std::string* error);
    // After begin(): the audio whose spectrum the module's FFT buffer parameters get before every
    // frame (see SpectrumFeed; "" for silence). False and *error when it cannot be read, or, in a
    // build without ffmpeg, when audio is asked for.
    bool listen(const std::string& audioPath, std::string* error);
    // Replaces input `input`'s content; `frame` must have the size given to begin().
    bool upload(std::size_t input, const Picture& frame, std::string* error);
    // One processed frame (code 17) over the textures into the instance's framebuffer, after the
    // frame's time and tempo; the events are 1 for this frame only.
    bool process(const host::HostTime& time, const std::vector<uint32_t>& events, std::string* error);
    // The last processed frame as a picture, top row first.
    Picture read(OutputAlpha alpha) const;
    // The instance's current value of every parameter, in index order.
    std::vector<Assignment> values(const std::vector<Parameter>& table) const;
    // Deinstantiates and frees the textures; harmless when nothing is held.
    void end();

    int outputWidth() const { return outputWidth_; }
    int outputHeight() const { return outputHeight_; }

private:
    bool setEvents(const std::vector<uint32_t>& events, float value, std::string* error);
#ifdef GLINTARY_TOOL_VIDEO
    bool feedSpectra(double seconds, std::string* error);  // every FFT buffer, through code 37
#endif

    host::HostSession& session_;
    host::ModuleTraits traits_;
    std::vector<host::InputTexture> textures_;
    std::vector<PictureSize> inputSizes_;
    void* instance_ = nullptr;
    int outputWidth_ = 0, outputHeight_ = 0;
    std::vector<uint8_t> flipped_;  // the upload in GL row order, kept to avoid a new allocation per frame
#ifdef GLINTARY_TOOL_VIDEO
    SpectrumFeed audio_;
    std::vector<FftBuffer> fftBuffers_;
    std::vector<uint32_t> fftBins_;  // their element counts, in the same order
    std::vector<std::vector<float>> spectra_;
#endif
};

}  // namespace tools
