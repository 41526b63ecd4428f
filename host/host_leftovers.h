// State that hosts built on UI toolkits and engines leave set when they call a plugin, outside
// what the context contract lists (docs/host-habits.md): each state of the pass-state table
// (ffgl/FFGLPassState.h) changed in a way that changes what a fullscreen pass draws, and three
// habits around uploads (another active unit, odd pixel-store values, a bound pixel-unpack buffer).
// A HostSession whose options name some of them sets them before every call that may touch GL and
// takes them back after it, as such a host does around its own drawing.
#pragma once

#include "host/gl_api.h"

#include <cstddef>

#include <string>
#include <vector>

namespace host {

enum class Leftover {
    // The pass-state table's rows, in its order (leftoverOf maps a row to its kind):
    rasterizer_discard,  // GL_RASTERIZER_DISCARD on
    face_culling,        // GL_CULL_FACE on, culling front and back faces
    line_polygon_mode,   // GL_LINE for front and back faces
    scissor,             // a scissor box over the lower-left ninth, GL_SCISSOR_TEST on
    stencil_test,        // a stencil attachment cleared to 0, GL_STENCIL_TEST on with GL_EQUAL 1
    depth_test,          // a depth attachment cleared to 0 (the host's scene is nearer), GL_DEPTH_TEST on
    blending,            // GL_BLEND on with factors (GL_ZERO, GL_ONE): what the framebuffer held stays
    logic_op,            // GL_COLOR_LOGIC_OP on with GL_COPY_INVERTED
    colour_mask,         // alpha writes off
    samplers,            // sampler objects on units 0-7: nearest and repeat, linear and mirrored
    // Habits around uploads and binds, which change no pass that names its units and uploads nothing:
    active_unit,         // GL_TEXTURE5 active
    pixel_store,         // unpack and pack alignment, row length and skips far from their defaults
    pixel_unpack_buffer  // a small buffer bound to GL_PIXEL_UNPACK_BUFFER
};

// Every kind: one per row of the pass-state table, in its order, then the three upload habits.
const std::vector<Leftover>& allLeftovers();
// The kind that leaves the table's row `row` changed; false when the table names a row no kind covers.
bool leftoverOf(size_t row, Leftover* kind);
// "scissor-test", "colour-mask", ...: the table row's name, or the habit's; what a report or a test uses.
std::string leftoverName(Leftover kind);
// "a scissor box with GL_SCISSOR_TEST on": what the host left, for messages.
std::string leftoverDescription(Leftover kind);

// The GL objects behind the leftovers of one session (samplers, a buffer, a renderbuffer).
class HostLeftovers {
public:
    explicit HostLeftovers(std::vector<Leftover> kinds) : kinds_(std::move(kinds)) {}
    HostLeftovers(const HostLeftovers&) = delete;
    HostLeftovers& operator=(const HostLeftovers&) = delete;

    // Before a call: sets every kind on the bound `framebuffer` (the depth-stencil attachment for the
    // depth and stencil tests only when it is not 0) of viewport size width x height.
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
