// What `glintary render` was asked to do, read from its command line, and the plugin set up for
// it. Shared by the still path (render_command.cpp) and the video path (video_render.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frame_rate.h"
#include "host/host_session.h"
#include "media_kind.h"
#include "parameter_assignment.h"
#include "parameter_table.h"

namespace tools {

struct RenderRequest {
    std::string input;   // empty: the built-in test picture
    std::string output;
    std::string plugin;  // empty: the default module
    std::string preset, savePreset;
    std::vector<std::string> sets;  // NAME=VALUE, applied after the preset
    int width = 0, height = 0;      // 0: not given
    FrameRate rate;                 // not valid: not given
    long frames = -1;               // -1: not given
    double seconds = -1.0;          // -1: not given
    bool quiet = false;
};

// True when the request makes more than one frame: a video or sequence on either side, or
// --frames / --duration.
bool isMotionRequest(const RenderRequest& request);

// "WxH" with each side from 1 to 16384.
bool parseSize(const std::string& text, int* width, int* height);

// Parses the arguments after "render". Returns -1 when parsing succeeded, 0 for --help (the caller
// prints the usage), or 2 after a usage error, whose one-line message is already printed.
int parseRenderRequest(const std::vector<std::string>& args, RenderRequest* request);

// The plugin ready for rendering: its session (context current), its parameter table and the
// assignments of the preset followed by those of --set.
struct PluginSetup {
    std::unique_ptr<host::HostSession> session;
    std::vector<Parameter> table;
    std::vector<Assignment> assignments;
};

// Loads and initialises the module, reads its table and resolves the preset and the --set
// values. Returns -1 on success, otherwise the exit code after printing the one-line reason
// prefixed with `command` (1: module or preset file; 2: a --set value).
int setUpPlugin(const char* command, const std::string& pluginPath, const std::string& presetPath,
                const std::vector<std::string>& sets, PluginSetup* setup);

// Deinitialises the plugin and prints a warning for each broken context-contract rule.
void closePlugin(const char* command, PluginSetup* setup);

}  // namespace tools
