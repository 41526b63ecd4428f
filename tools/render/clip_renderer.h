// One plugin instance over a run of input frames, the way a host drives it for a clip: the
// instance and the input texture live from begin() to end(), so the effect's own state (its clock,
// its twinkling) carries from frame to frame. Each frame is upload(), process(), read(); they are
// separate steps so a caller can pace the frame or time each step. Needs the session's context
// current. GL objects are freed by end(), never by the destructor.
#pragma once

#include <string>
#include <vector>

#include "host/host_session.h"
#include "media/picture.h"
#include "presets/parameter_assignment.h"

namespace tools {

// How the plugin's premultiplied output becomes 8-bit pixels.
enum class OutputAlpha {
    Straight,   // straight alpha, for files that keep alpha (PNG)
    OverBlack,  // composited over black, alpha 255, for video formats without alpha
};

class ClipRenderer {
public:
    explicit ClipRenderer(host::HostSession& session) : session_(session) {}
    ClipRenderer(const ClipRenderer&) = delete;
    ClipRenderer& operator=(const ClipRenderer&) = delete;

    // Creates the input texture (inputWidth x inputHeight, RGBA8, linear filtering) and an
    // instance of outputWidth x outputHeight with a float host framebuffer, then applies the
    // assignments in order. False and *error on failure (nothing is left behind).
    bool begin(int inputWidth, int inputHeight, int outputWidth, int outputHeight,
               const std::vector<Assignment>& assignments, std::string* error);
    // Replaces the texture's content; `frame` must have the input size given to begin().
    bool upload(const Picture& frame, std::string* error);
    // One processed frame (code 17) over the texture into the instance's framebuffer.
    bool process(std::string* error);
    // The last processed frame as a picture, top row first.
    Picture read(OutputAlpha alpha) const;
    // The instance's current value of every parameter, in index order.
    std::vector<Assignment> values(const std::vector<Parameter>& table) const;
    // Deinstantiates and frees the texture; harmless when nothing is held.
    void end();

    int outputWidth() const { return outputWidth_; }
    int outputHeight() const { return outputHeight_; }

private:
    host::HostSession& session_;
    host::InputTexture texture_;
    void* instance_ = nullptr;
    int inputWidth_ = 0, inputHeight_ = 0, outputWidth_ = 0, outputHeight_ = 0;
    std::vector<uint8_t> flipped_;  // the upload in GL row order, kept to avoid a new allocation per frame
};

}  // namespace tools
