// Whole frames through plugMain, compared with the model's whole pipeline (model::prepareFrame /
// framePixel) for the same input, parameters and frame clock: the cases, their input pictures,
// one run of a plugin instance and the judgement, shared by the frame tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "host/host_session.h"
#include "tests/model/pipeline.h"
#include "tests/support/pixel_compare.h"

namespace wholeframe {

// The frame clock on an instance's first frame: one 60th of a second in single precision,
// accumulated in double.
constexpr double kFirstFrameTime = 0.01666666753590107;

enum class Source {
    Opaque,  // alpha 1
    Keyed,   // premultiplied, alpha 0, 0.35, 0.7, 0.995 or 1 per block of the picture
};

struct FrameCase {
    const char* name;
    int width, height;                    // output (host viewport) size
    int usedWidth, usedHeight;            // input picture
    int allocWidth, allocHeight;          // input texture allocation (picture in its lower-left part)
    void (*configure)(model::Params& p);  // applied to the defaults of a new instance
    Source source = Source::Opaque;
    int frames = 1;  // the last one is compared
    // The allocation's unused part repeats the picture's edge texels, so reads clamped at the
    // picture's edge and at the allocation's edge agree, and the frame is compared with the model
    // of the tight texture: a pass that reads outside the used part, or the used part at the
    // wrong scale, shows. Otherwise the unused part is transparent black and the model is given
    // the whole allocation.
    bool edgePadded = false;
    // The input texture's and the host framebuffer's formats: GL_RGBA32F or GL_RGBA8. An RGBA8
    // input is sampled GL_NEAREST (llvmpipe filters 8-bit textures linearly in 8-bit fixed point,
    // which a float model cannot follow); a float one GL_LINEAR.
    GLenum inputFormat = GL_RGBA32F;
    GLenum targetFormat = GL_RGBA32F;
};

void PrintTo(const FrameCase& c, std::ostream* os);

// The parameters of the case: a new instance's defaults with the case's changes.
model::Params caseParams(const FrameCase& c);

// The input picture as the model reads it: the texture (the whole allocation), used size and
// sampler state. An RGBA8 input holds levels k / 255, chosen so that no cell's average of its
// four nearest taps lies on a half level (the cell map would store it either way).
model::InputPicture casePicture(const FrameCase& c, const model::Params& p);

// Success when no sample position of the frame is decided by the last bit of a coordinate: pixel
// centres clear of cell edges (and of the halo's glitter blocks), and for a nearest-filtered input
// every read of it (cell pass, bloom bright-pass, final composite) clear of texel edges.
::testing::AssertionResult clearOfTies(const FrameCase& c, const model::Params& p, const model::InputPicture& in);

// The shipped or a test build of the module, opened and initialised once for a test suite.
struct SharedSession {
    std::unique_ptr<host::HostSession> session;
    std::string openError;
    bool initialised = false;

    explicit SharedSession(const char* modulePath);
    ~SharedSession();
};

// Runs c.frames frames of a new instance with the case's parameters on the picture and stores the
// host framebuffer after the last one in *out (as floats, k / 255 for RGBA8). beforeFrame(i), when
// given, runs before frame i. The session checks the GL context after every call; its violations
// are expected to be none.
void renderFrames(host::HostSession& session, const FrameCase& c, const model::Params& p, const model::InputPicture& in,
                  const std::function<void(int frame)>& beforeFrame, model::Image* out);

// The GPU frame against the model's frame at clock T, by the rules of the case's formats.
struct Judgement {
    pixelcmp::FinalComparison result;
    pixelcmp::FinalRules rules;
    bool agrees() const;
};
Judgement judge(const FrameCase& c, const model::Params& p, const model::InputPicture& in, const model::Image& gpu,
                double T);

// The expectations of an agreeing frame, each with the comparison's summary.
void expectAgreement(const Judgement& j, const model::Image& gpu);

}  // namespace wholeframe
