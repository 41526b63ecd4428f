/*
 * Puts the context into the untidy state named by kinds_ and clears it up again. The order is
 * apply before a plugin call, takeBack after it, and release at the end. GL objects are created by
 * the first apply that needs them and reused until release. takeBack writes GL defaults, not saved
 * values, so a host state that differed from the defaults before apply is not brought back.
 */
#include "host/host_leftovers.h"

#include "host/gl_state_validator.h"

#include <algorithm>

namespace host {
namespace {

// apply and takeBack share this count, so that each unit given a sampler loses it again. The texts
// in leftoverDescription spell out units 0-7 and GL_TEXTURE5, and have to follow a change here or
// in the next constant.
constexpr GLint kSamplerUnits = 8;  // the first units, where plugins bind their inputs
constexpr GLenum kActiveUnit = GL_TEXTURE5;
// Far from the defaults (4 and 0s), in the order of kPixelStoreNames: unpack, then pack.
constexpr GLint kOddPixelStore[LooseState::kPixelStoreValues] = {1, 7, 3, 2, 0, 0, 8, 5, 1, 1, 0, 0};

}  // namespace

// Built on the first call and kept for the life of the process. The list is written by hand, so a
// new enumerator has to be added here as well.
const std::vector<Leftover>& allLeftovers() {
    static const std::vector<Leftover> all = {
        Leftover::scissor,     Leftover::colour_mask,   Leftover::line_polygon_mode, Leftover::samplers,
        Leftover::active_unit, Leftover::depth_stencil, Leftover::pixel_store,       Leftover::pixel_unpack_buffer,
    };
    return all;
}

// With no default label, a compiler can warn about an enumerator that has no case; the final
// return covers values outside the enum.
std::string leftoverName(Leftover kind) {
    switch (kind) {
    case Leftover::scissor: return "scissor";
    case Leftover::colour_mask: return "colour-mask";
    case Leftover::line_polygon_mode: return "line-polygon-mode";
    case Leftover::samplers: return "samplers";
    case Leftover::active_unit: return "active-unit";
    case Leftover::depth_stencil: return "depth-stencil";
    case Leftover::pixel_store: return "pixel-store";
    case Leftover::pixel_unpack_buffer: return "pixel-unpack-buffer";
    }
    return "unknown";
}

std::string leftoverDescription(Leftover kind) {
    switch (kind) {
    case Leftover::scissor: return "a scissor box over a ninth of the output with GL_SCISSOR_TEST on";
    case Leftover::colour_mask: return "a colour mask with alpha writes off";
    case Leftover::line_polygon_mode: return "polygon mode GL_LINE";
    case Leftover::samplers: return "sampler objects bound on units 0-7";
    case Leftover::active_unit: return "GL_TEXTURE5 active";
    case Leftover::depth_stencil:
        return "depth and stencil tests on against a depth-stencil attachment that fails them";
    case Leftover::pixel_store: return "odd pixel-store values (alignment, row length, skips)";
    case Leftover::pixel_unpack_buffer: return "a buffer bound to GL_PIXEL_UNPACK_BUFFER";
    }
    return "unknown";
}

// Order and duplicates in kinds_ make no difference: apply and takeBack ask for one kind after
// another in their own fixed order.
bool HostLeftovers::has(Leftover kind) const { return std::find(kinds_.begin(), kinds_.end(), kind) != kinds_.end(); }

// The framebuffer must already be bound, because attaching and clearing act on the current
// binding; the name passed in is only tested for 0 and remembered for takeBack.
void HostLeftovers::apply(const GlApi& gl, GLuint framebuffer, int width, int height) {
    // The depth-stencil content first: clearing it must not be cut by the scissor or the masks.
    if (has(Leftover::depth_stencil)) {
        // Framebuffer 0 accepts no renderbuffer attachments. There only the tests are switched on,
        // and the result depends on the depth and stencil buffers the surface has.
        if (framebuffer != 0) {
            if (depthStencil_ == 0) gl.GenRenderbuffers(1, &depthStencil_);
            gl.BindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
            // Allocated anew at each call so that it follows the viewport size. The minimum of 1
            // matters because an attachment of zero width or height makes the framebuffer
            // incomplete.
            gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, std::max(width, 1), std::max(height, 1));
            gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
            attachedTo_ = framebuffer;
            // The host's scene is nearer than anything drawn (depth 0), and its stencil holds 0.
            gl.ClearDepth(0.0);
            gl.Clear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            // Back to the GL default at once, since takeBack does not touch the clear depth.
            gl.ClearDepth(1.0);
        }
        gl.Enable(GL_DEPTH_TEST);
        // No fragment depth between 0 and 1 is less than the stored 0, so the depth test rejects
        // everything drawn.
        gl.DepthFunc(GL_LESS);
        gl.Enable(GL_STENCIL_TEST);
        // The reference 1 never equals the stored 0, so the stencil test alone would also reject
        // each fragment.
        gl.StencilFunc(GL_EQUAL, 1, 0xFF);
    }
    if (has(Leftover::scissor)) {
        // 1920 x 1080 gives a box of 640 x 360. For sides under 3 the division yields 0, and the
        // minimum keeps one pixel open.
        gl.Scissor(0, 0, std::max(width / 3, 1), std::max(height / 3, 1));
        gl.Enable(GL_SCISSOR_TEST);
    }
    if (has(Leftover::colour_mask)) gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    if (has(Leftover::line_polygon_mode)) gl.PolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    if (has(Leftover::samplers)) {
        // Both names are generated and deleted together, so the first one stands for the pair.
        if (samplers_[0] == 0) {
            // Both differ from what a plugin sets on its textures in filter or wrap.
            gl.GenSamplers(2, samplers_);
            const GLint filters[2] = {GL_NEAREST, GL_LINEAR}, wraps[2] = {GL_REPEAT, GL_MIRRORED_REPEAT};
            for (int i = 0; i < 2; ++i) {
                gl.SamplerParameteri(samplers_[i], GL_TEXTURE_MIN_FILTER, filters[i]);
                gl.SamplerParameteri(samplers_[i], GL_TEXTURE_MAG_FILTER, filters[i]);
                gl.SamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_S, wraps[i]);
                gl.SamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_T, wraps[i]);
            }
        }
        // Even units get the nearest and repeat sampler, odd ones the linear and mirrored one. A
        // bound sampler object overrides the filter and wrap settings of the texture on its unit.
        for (GLint unit = 0; unit < kSamplerUnits; ++unit) gl.BindSampler(GLuint(unit), samplers_[unit % 2]);
    }
    // With row length 7 and alignment 1, an RGBA8 upload steps 28 bytes per row whatever its
    // width, and the skips of 2 rows and 3 pixels make it start 2 * 28 + 3 * 4 = 68 bytes in.
    if (has(Leftover::pixel_store))
        for (int i = 0; i < LooseState::kPixelStoreValues; ++i) gl.PixelStorei(kPixelStoreNames[i], kOddPixelStore[i]);
    if (has(Leftover::pixel_unpack_buffer)) {
        if (unpackBuffer_ == 0) gl.GenBuffers(1, &unpackBuffer_);
        // While a buffer is bound here, GL takes the pixel pointer of an upload as an offset into
        // it, so even a null pointer means "read from the start".
        gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, unpackBuffer_);
        const unsigned char bytes[16] = {};  // smaller than any picture: a plugin's upload from it fails
        gl.BufferData(GL_PIXEL_UNPACK_BUFFER, sizeof bytes, bytes, GL_STATIC_DRAW);
    }
    if (has(Leftover::active_unit)) gl.ActiveTexture(kActiveUnit);
}

void HostLeftovers::takeBack(const GlApi& gl) {
    if (has(Leftover::depth_stencil)) {
        gl.Disable(GL_DEPTH_TEST);
        gl.Disable(GL_STENCIL_TEST);
        gl.StencilFunc(GL_ALWAYS, 0, 0xFF);
        if (attachedTo_ != 0) {
            // The call may have left other framebuffers bound. Both bindings are saved separately,
            // because binding GL_FRAMEBUFFER to detach the renderbuffer replaces the two at once.
            GLint draw = 0, read = 0;
            gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
            gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
            gl.BindFramebuffer(GL_FRAMEBUFFER, attachedTo_);
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
            gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
            gl.BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
            // Keeps a later takeBack from binding this framebuffer again when the apply before it
            // attached nothing.
            attachedTo_ = 0;
        }
    }
    if (has(Leftover::scissor)) gl.Disable(GL_SCISSOR_TEST);
    if (has(Leftover::colour_mask)) gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (has(Leftover::line_polygon_mode)) gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (has(Leftover::samplers))
        for (GLint unit = 0; unit < kSamplerUnits; ++unit) gl.BindSampler(GLuint(unit), 0);
    if (has(Leftover::pixel_store)) {
        // Takes the defaults from the struct the contract check compares against, so the two
        // cannot disagree.
        const LooseState defaults;
        for (int i = 0; i < LooseState::kPixelStoreValues; ++i)
            gl.PixelStorei(kPixelStoreNames[i], defaults.pixelStore[i]);
    }
    if (has(Leftover::pixel_unpack_buffer)) gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    if (has(Leftover::active_unit)) gl.ActiveTexture(GL_TEXTURE0);
}

// Zeroing the names makes a second release harmless and lets a later apply create new objects. Run
// takeBack first: deleting a renderbuffer detaches it only from the framebuffers bound at that
// moment.
void HostLeftovers::release(const GlApi& gl) {
    if (samplers_[0] != 0) gl.DeleteSamplers(2, samplers_);
    samplers_[0] = samplers_[1] = 0;
    if (unpackBuffer_ != 0) gl.DeleteBuffers(1, &unpackBuffer_);
    unpackBuffer_ = 0;
    if (depthStencil_ != 0) gl.DeleteRenderbuffers(1, &depthStencil_);
    depthStencil_ = 0;
}

}  // namespace host
