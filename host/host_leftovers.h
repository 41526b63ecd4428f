// State that hosts built on UI toolkits and engines leave set when they call a plugin, outside
// what the context contract lists (docs/host-habits.md): a scissor box, a colour mask, line
// polygon mode, sampler objects on the first units, another active unit, depth and stencil tests
// against a depth-stencil attachment, odd pixel-store values, a bound pixel-unpack buffer. A
// HostSession whose options name some of them sets them before every call that may touch GL and
// takes them back after it, as such a host does around its own drawing.
#pragma once

#include "host/gl_api.h"

#include <string>
#include <vector>

namespace host {

enum class Leftover {
    scissor,             // a scissor box over the lower-left ninth, GL_SCISSOR_TEST on
    colour_mask,         // alpha writes off
    line_polygon_mode,   // GL_LINE for front and back faces
    samplers,            // sampler objects on units 0-7: nearest and repeat, linear and mirrored
    active_unit,         // GL_TEXTURE5 active
    depth_stencil,       // a depth-stencil attachment cleared to depth 0, depth and stencil tests on
    pixel_store,         // unpack and pack alignment, row length and skips far from their defaults
    pixel_unpack_buffer  // a small buffer bound to GL_PIXEL_UNPACK_BUFFER
};

// Every kind, in the order above.
const std::vector<Leftover>& allLeftovers();
// "scissor", "colour-mask", ...: the name a report or a test case uses.
std::string leftoverName(Leftover kind);
// "a scissor box with GL_SCISSOR_TEST on": what the host left, for messages.
std::string leftoverDescription(Leftover kind);

// The GL objects behind the leftovers of one session (samplers, a buffer, a renderbuffer).
class HostLeftovers {
public:
    explicit HostLeftovers(std::vector<Leftover> kinds) : kinds_(std::move(kinds)) {}
    HostLeftovers(const HostLeftovers&) = delete;
    HostLeftovers& operator=(const HostLeftovers&) = delete;

    // Before a call: sets every kind on the bound `framebuffer` (the depth-stencil attachment only
    // when it is not 0) of viewport size width x height.
    void apply(const GlApi& gl, GLuint framebuffer, int width, int height);
    // After the call: every kind back to its GL default and the attachment gone, keeping the
    // framebuffer bindings the call left.
    void takeBack(const GlApi& gl);
    // Frees the objects; the context must be current.
    void release(const GlApi& gl);

private:
    bool has(Leftover kind) const;

    std::vector<Leftover> kinds_;
    GLuint samplers_[2] = {0, 0};
    GLuint unpackBuffer_ = 0;
    GLuint depthStencil_ = 0;
    GLuint attachedTo_ = 0;  // the framebuffer that carries depthStencil_, 0 when none
};

}  // namespace host
