// One still through a plugin: the first frame (frame 0) of a new instance over its input pictures.
#pragma once

#include <string>
#include <vector>

#include "host/host_session.h"
#include "host/host_timing.h"
#include "host/module_traits.h"
#include "media/picture.h"
#include "media/picture_conversion.h"  // unpremultiply(), which the output goes through
#include "presets/parameter_assignment.h"

namespace tools {

// The frame besides the module's inputs and values: its size, the tempo, the events fired in it.
struct StillFrame {
    int width = 0, height = 0;
    float bpm = host::kDefaultBpm;
    host::HostTimeUnit hostTimeUnit = host::kDefaultHostTimeUnit;
    std::vector<uint32_t> events;
};

// Uploads the inputs (one per input the module takes; none for a source), creates an instance of
// the frame's size with a float host framebuffer, applies the assignments, processes frame 0 and
// converts the plugin's premultiplied output into a straight-alpha picture. False and *error on
// failure; the instance is gone either way.
bool renderStill(host::HostSession& session, const host::ModuleTraits& traits, const std::vector<Picture>& inputs,
                 const StillFrame& frame, const std::vector<Assignment>& assignments, Picture* output,
                 std::string* error);

// The same for an effect over one picture at the default tempo.
bool renderStill(host::HostSession& session, const Picture& input, int width, int height,
                 const std::vector<Assignment>& assignments, Picture* output, std::string* error);

}  // namespace tools
