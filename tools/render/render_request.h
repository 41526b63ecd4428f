// What `glintary render` was asked to do, read from its command line. Shared by the still path
// (render_command.cpp) and the video path (video_render.cpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "media/frame_rate.h"
#include "media/media_kind.h"
#include "render/plugin_setup.h"

namespace tools {

struct RenderRequest {
    std::string input;  // empty: the built-in test picture
    std::string output;
    std::string plugin;  // empty: the default module
    std::string preset, savePreset;
    std::vector<std::string> sets;  // NAME=VALUE, applied after the preset
    int width = 0, height = 0;      // 0: not given
    FrameRate rate;                 // not valid: not given
    long frames = -1;               // -1: not given
    double seconds = -1.0;          // -1: not given
    bool quiet = false;
    bool hostGlew = true;  // false after --no-host-glew
};

// True when the request makes more than one frame: a video or sequence on either side, or
// --frames / --duration.
bool isMotionRequest(const RenderRequest& request);

// Parses the arguments after "render". Nothing when parsing succeeded; otherwise the exit code:
// 0 after printing --help, 2 after a usage error, whose one-line message is already printed.
std::optional<int> parseRenderRequest(const std::vector<std::string>& args, RenderRequest* request);

}  // namespace tools
