// What `glintary render` was asked to do, read from its command line. Shared by the still path
// (render_command.cpp) and the video path (video_render.cpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/host_timing.h"
#include "media/frame_rate.h"
#include "media/media_kind.h"
#include "render/frame_events.h"
#include "render/plugin_setup.h"

namespace tools {

struct RenderRequest {
    std::vector<std::string> inputs;  // files or "@test"; none: the test picture for each input the module needs
    std::string output;
    std::string plugin;  // empty: the default module
    std::string preset, savePreset;
    std::vector<std::string> sets;  // NAME=VALUE, applied after the preset
    int width = 0, height = 0;      // 0: not given
    FrameRate rate;                 // not valid: not given
    long frames = -1;               // -1: not given
    double seconds = -1.0;          // -1: not given
    float bpm = host::kDefaultBpm;
    host::HostTimeUnit hostTimeUnit = host::kDefaultHostTimeUnit;  // --host-time-unit
    std::string audio;  // for FFT buffer parameters; empty: the first input's own audio track, if any
    std::vector<Trigger> triggers;
    bool quiet = false;
    bool exactLength = false;  // an input that ends before the clip's length is an error, not a note
    bool hostGlew = true;      // false after --no-host-glew
};

// True when the request makes more than one frame: a video or sequence on either side, or
// --frames / --duration.
bool isMotionInput(const std::string& input);
bool isMotionRequest(const RenderRequest& request);
// The audio whose spectrum FFT buffer parameters get: --audio, else the first input when it is a
// video file (its own track; a video without one is silence), else none ("").
std::string clipAudio(const RenderRequest& request);

// "--bpm N": a tempo above 0 and at most 999. False for anything else.
bool parseBpm(const std::string& text, float* bpm);

// Parses the arguments after "render". Nothing when parsing succeeded; otherwise the exit code:
// 0 after printing --help, 2 after a usage error, whose one-line message is already printed.
std::optional<int> parseRenderRequest(const std::vector<std::string>& args, RenderRequest* request);

}  // namespace tools
