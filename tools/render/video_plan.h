// POSIX only (uses the ffmpeg output formats): left out of builds for other systems.
//
// The plan of a clip for `glintary render`: everything the frame loop needs that follows from the
// request and from what the input turned out to be (sizes, rate, length, output kind, pacing),
// and the command-line mistakes that make a clip impossible. Pure: no GL, no processes, no files.
// Planning has two steps because the input is opened in between: the source (is it a still or
// moving pictures, at what rate is a sequence read) decides how the caller probes it, and the
// probed facts decide the rest.
#pragma once

#include <string>

#include "media/ffmpeg_video.h"
#include "media/frame_rate.h"
#include "render/render_request.h"

namespace tools {

// What the clip reads, known before anything is opened.
struct ClipSource {
    bool motion = false;   // a video or an image sequence among the inputs; otherwise stills, animated
    bool builtIn = false;  // the first input is the built-in test picture, or there is none (a source)
    int builtInWidth = 0, builtInHeight = 0;  // the test picture's size, and a source's
    FrameRate sequenceRate;                   // the rate at which an input image sequence is read
};

// False and *usageError when no clip can be made of the request: a single-picture output, or a
// still input without --frames or --duration.
bool planClipSource(const RenderRequest& request, ClipSource* source, std::string* usageError);

// What the inputs turned out to be: the first input's size and rate (a video's probed facts, or
// a still picture's size), and the length of the first moving one.
struct ClipInput {
    int width = 0, height = 0;
    FrameRate rate;         // the first input's own rate; not valid when unknown or for a still
    double seconds = -1.0;  // the first moving input's length; -1 when unknown or for stills only
};

struct ClipPlan {
    int inputWidth = 0, inputHeight = 0;  // the frames as they come in
    int width = 0, height = 0;            // the frames written
    FrameRate rate;                       // of the output (and of the decoded input)
    double frameSeconds = 0;              // the pacing interval: one frame at `rate`
    OutputFormat format;
    long limit = -1;       // frames asked for; -1: until the input ends
    long expected = -1;    // for the progress bar only (a container's own figures are not exact); -1: unknown
    DecodeRequest decode;  // for the first moving input; each other one differs only in its path
};

// False and *usageError when the output cannot hold the frames (an odd size for H.264).
bool planClip(const RenderRequest& request, const ClipSource& source, const ClipInput& input, ClipPlan* plan,
              std::string* usageError);

// The note after a paced run of `frames` frames that could not keep up with the output's rate
// ("note: rendering ran at ..."), or "" when it did or the run was too short to tell. The first
// frame builds the programs, so the rate is measured from the second frame's processing to the
// last's, `pacedSeconds` apart.
std::string slowRenderingNote(const FrameRate& rate, long frames, double pacedSeconds);

}  // namespace tools
