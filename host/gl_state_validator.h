// Checks the GL context contract (docs/host-interface.md) after a plugin call.
#pragma once

#include "host/gl_api.h"

#include "ffgl/FFGLPassState.h"

#include <string>
#include <vector>

namespace host {

// State the contract does not list but hosts are known to leave set (docs/host-habits.md): each
// capability of the pass-state table outside the contract (ffgl/FFGLPassState.h: the rasterizer
// discard, the scissor, depth and stencil tests, the colour logic operation), the colour mask, the
// polygon mode, sampler objects on the units and the pixel-store values. Default-constructed, it
// holds the GL defaults.
struct LooseState {
    LooseState();
    GLboolean capabilities[ffgl::kPassStateCount];  // by table row; only the rows set by glEnable count
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint polygonMode = GL_FILL;
    std::vector<GLint> samplers;  // the sampler bound on each unit; empty when the units have none
    static constexpr int kPixelStoreValues = 12;
    GLint pixelStore[kPixelStoreValues] = {4, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0};  // as kPixelStoreNames
};

// The names of LooseState::pixelStore's values, in its order: unpack, then pack.
extern const GLenum kPixelStoreNames[LooseState::kPixelStoreValues];

// Reads the loose state of the current context (the active unit is switched and put back).
LooseState readLooseState(const GlApi& gl);

struct ExpectedHostState {
    GLuint framebuffer = 0;  // must be bound as draw AND read framebuffer
    GLint viewport[4] = {0, 0, 0, 0};
    // What the host entered the call with. After the call each loose value must be the GL default
    // or this one: a plugin puts back what it changes and may leave the rest as it found it.
    LooseState entered;
};

// One human-readable line per violation, empty when the context is in the default state:
// a pending GL error; program not 0; active unit not GL_TEXTURE0; a texture bound to any core
// target on any of the GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS units; a buffer bound to the array,
// element-array, pixel-pack, pixel-unpack, uniform, draw-indirect or transform-feedback target;
// vertex array not 0; blending on, equation (rgb, alpha) not GL_FUNC_ADD, factors (rgb, alpha) not
// (GL_ONE, GL_ZERO); face culling on; draw or read framebuffer, or viewport, not as expected; a
// loose value (a capability of the pass-state table on, a colour mask, polygon mode other than
// GL_FILL, a sampler bound on a unit, a pixel-store value) that is neither the default nor as entered.
// Leaves the state as it found it, except that reading the pending errors clears them.
std::vector<std::string> checkContextContract(const GlApi& gl, const ExpectedHostState& expected);

}  // namespace host
