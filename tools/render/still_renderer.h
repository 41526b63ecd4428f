// One still through a plugin: the first frame of a new instance over an input picture.
#pragma once

#include <string>
#include <vector>

#include "host/host_session.h"
#include "media/picture.h"
#include "media/picture_conversion.h"  // unpremultiply(), which the output goes through
#include "presets/parameter_assignment.h"

namespace tools {

// Uploads `input`, creates an instance of width x height with a float host framebuffer, applies
// the assignments, processes one frame and converts the plugin's premultiplied output into a
// straight-alpha picture. False and *error on failure; the instance is gone either way.
bool renderStill(host::HostSession& session, const Picture& input, int width, int height,
                 const std::vector<Assignment>& assignments, Picture* output, std::string* error);

}  // namespace tools
