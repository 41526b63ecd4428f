// POSIX only (ffmpeg child processes, signals, terminal): left out of builds for other systems.
//
// `glintary render` for clips: a video or an image sequence in, or a still picture (the built-in
// one by default) animated for --frames or --duration; a video or an image sequence out. One
// plugin instance lives for the whole clip. The plugin animates by its own real-time clock, as in
// a live host, so frames are paced to the output rate when rendering is faster than real time;
// when it is slower, one line says so with the rate achieved. The output appears only when
// complete: a file is written under a temporary name beside it and renamed at the end, an image
// sequence into a temporary folder beside it whose files are moved in at the end. Ctrl-C or
// SIGTERM ends ffmpeg, removes the partial output and exits with 128 + the signal number.
#pragma once

#include "render/render_request.h"

namespace tools {

// Where the time of a run went, for the benchmark.
struct VideoRenderStats {
    long frames = 0;
    double decodeSeconds = 0;  // waiting for decoded frames
    double pluginSeconds = 0;  // upload, processing and read-back of the output
    double encodeSeconds = 0;  // handing frames to the encoder and waiting for it to finish
    double totalSeconds = 0;   // the whole frame loop, the encoder's finish included
};

struct VideoRenderOptions {
    bool pace = true;  // false renders as fast as possible (benchmarks)
    VideoRenderStats* stats = nullptr;
};

// Runs the request (isMotionRequest(request) must be true). Returns the exit code: 0 done,
// 1 failure, 2 usage error, 128 + signal when interrupted. Messages go to standard error.
int renderVideo(const RenderRequest& request, const VideoRenderOptions& options = {});

}  // namespace tools
