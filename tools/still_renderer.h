// One still through a plugin: the first frame of a new instance over an input picture.
#pragma once

#include <string>
#include <vector>

#include "host/host_session.h"
#include "parameter_assignment.h"
#include "picture.h"

namespace tools {

// Uploads `input`, creates an instance of width x height with a float host framebuffer, applies
// the assignments, processes one frame and converts the plugin's premultiplied output into a
// straight-alpha picture. False and *error on failure; the instance is gone either way.
bool renderStill(host::HostSession& session, const Picture& input, int width, int height,
                 const std::vector<Assignment>& assignments, Picture* output, std::string* error);

// Premultiplied float RGBA, bottom row first (as GL reads back), to an 8-bit straight-alpha
// picture, top row first.
Picture unpremultiply(const std::vector<float>& rgba, int width, int height);

}  // namespace tools
