// Checks the GL context contract (docs/host-interface.md) after a plugin call.
#pragma once

#include "host/gl_api.h"

#include <string>
#include <vector>

namespace host {

struct ExpectedHostState {
    GLuint framebuffer = 0;  // must be bound as draw AND read framebuffer
    GLint viewport[4] = {0, 0, 0, 0};
};

// One human-readable line per violation, empty when the context is in the default state:
// a pending GL error; program not 0; active unit not GL_TEXTURE0; a texture bound to any core
// target on any of the GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS units; a buffer bound to the array,
// element-array, pixel-pack, pixel-unpack, uniform, draw-indirect or transform-feedback target;
// vertex array not 0; blending on, equation (rgb, alpha) not GL_FUNC_ADD, factors (rgb, alpha) not
// (GL_ONE, GL_ZERO); face culling on; draw or read framebuffer, or viewport, not as expected.
// Leaves the state as it found it, except that reading the pending errors clears them.
std::vector<std::string> checkContextContract(const GlApi& gl, const ExpectedHostState& expected);

}  // namespace host
