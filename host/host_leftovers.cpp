/*
 * Puts the context into the state an untidy host leaves and clears it up again. apply sets the
 * chosen kinds on the bound framebuffer before a plugin call, and takeBack undoes the same kinds
 * after it. The sampler, buffer and renderbuffer objects are created when first needed and reused
 * by later calls until release, so all three methods need the same context current. The lookup
 * functions tie kinds to the pass-state table through names alone.
 */
#include "host/host_leftovers.h"

#include "host/gl_state_validator.h"

#include "ffgl/FFGLPassState.h"

#include <algorithm>

namespace host {
namespace {

// apply binds and takeBack unbinds over this same range; the text in leftoverDescription spells it
// out as 0-7 and has to follow a change.
constexpr GLint kSamplerUnits = 8;  // the first units, where plugins bind their inputs
constexpr GLenum kActiveUnit = GL_TEXTURE5;
// Far from the defaults (4 and 0s), in the order of kPixelStoreNames: unpack, then pack.
constexpr GLint kOddPixelStore[LooseState::kPixelStoreValues] = {1, 7, 3, 2, 0, 0, 8, 5, 1, 1, 0, 0};

}  // namespace

// Matches by name, not by position, so a row moved in the table still finds its kind. *kind is
// written only on success.
bool leftoverOf(size_t row, Leftover* kind) {
    if (row >= ffgl::kPassStateCount) return false;
    // The table names its rows; each kind that leaves one changed answers to that name.
    static const Leftover kPassKinds[] = {
        Leftover::rasterizer_discard, Leftover::face_culling, Leftover::line_polygon_mode, Leftover::scissor,
        Leftover::stencil_test,       Leftover::depth_test,   Leftover::blending,          Leftover::logic_op,
        Leftover::colour_mask,        Leftover::samplers,
    };
    for (Leftover candidate : kPassKinds)
        if (leftoverName(candidate) == ffgl::kPassStates[row].name) {
            *kind = candidate;
            return true;
        }
    return false;
}

const std::vector<Leftover>& allLeftovers() {
    static const std::vector<Leftover> all = [] {
        std::vector<Leftover> kinds;
        for (size_t row = 0; row < ffgl::kPassStateCount; ++row) {
            Leftover kind;
            if (leftoverOf(row, &kind)) kinds.push_back(kind);
        }
        // These have no table row, so the loop can't find them; another such habit has to be added
        // here by hand.
        kinds.insert(kinds.end(), {Leftover::active_unit, Leftover::pixel_store, Leftover::pixel_unpack_buffer});
        return kinds;
    }();
    return all;
}

// leftoverOf compares the first ten strings with the table's row names: changing one here alone
// makes its row lose its kind and drop out of allLeftovers.
std::string leftoverName(Leftover kind) {
    switch (kind) {
    case Leftover::rasterizer_discard: return "rasterizer-discard";
    case Leftover::face_culling: return "face-culling";
    case Leftover::line_polygon_mode: return "polygon-mode";
    case Leftover::scissor: return "scissor-test";
    case Leftover::stencil_test: return "stencil-test";
    case Leftover::depth_test: return "depth-test";
    case Leftover::blending: return "blending";
    case Leftover::logic_op: return "colour-logic-op";
    case Leftover::colour_mask: return "colour-mask";
    case Leftover::samplers: return "samplers";
    case Leftover::active_unit: return "active-unit";
    case Leftover::pixel_store: return "pixel-store";
    case Leftover::pixel_unpack_buffer: return "pixel-unpack-buffer";
    }
    return "unknown";
}

std::string leftoverDescription(Leftover kind) {
    switch (kind) {
    case Leftover::rasterizer_discard: return "GL_RASTERIZER_DISCARD on";
    case Leftover::face_culling: return "face culling on for front and back faces";
    case Leftover::line_polygon_mode: return "polygon mode GL_LINE";
    case Leftover::scissor: return "a scissor box over a ninth of the output with GL_SCISSOR_TEST on";
    case Leftover::stencil_test: return "a stencil test on against a stencil attachment that fails it";
    case Leftover::depth_test: return "a depth test on against a depth attachment that fails it";
    case Leftover::blending: return "blending on with factors (GL_ZERO, GL_ONE)";
    case Leftover::logic_op: return "the colour logic operation GL_COPY_INVERTED on";
    case Leftover::colour_mask: return "a colour mask with alpha writes off";
    case Leftover::samplers: return "sampler objects bound on units 0-7";
    case Leftover::active_unit: return "GL_TEXTURE5 active";
    case Leftover::pixel_store: return "odd pixel-store values (alignment, row length, skips)";
    case Leftover::pixel_unpack_buffer: return "a buffer bound to GL_PIXEL_UNPACK_BUFFER";
    }
    return "unknown";
}

bool HostLeftovers::has(Leftover kind) const { return std::find(kinds_.begin(), kinds_.end(), kind) != kinds_.end(); }

void HostLeftovers::apply(const GlApi& gl, GLuint framebuffer, int width, int height) {
    // The depth-stencil content first: clearing it must not be cut by the scissor or the masks.
    const bool depth = has(Leftover::depth_test), stencil = has(Leftover::stencil_test);
    // Framebuffer 0 takes no renderbuffer attachments, so there the tests are switched on below
    // without this content.
    if ((depth || stencil) && framebuffer != 0) {
        if (depthStencil_ == 0) gl.GenRenderbuffers(1, &depthStencil_);
        gl.BindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
        // Storage is allocated anew at each call, so it follows the viewport size; the floor of 1
        // keeps a zero or negative size from reaching GL.
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, std::max(width, 1), std::max(height, 1));
        gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
        // Attaches to whatever is bound as the draw framebuffer, so the caller must have bound
        // `framebuffer` already; attachedTo_ tells takeBack where to detach.
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
        attachedTo_ = framebuffer;
        // The host's scene is nearer than anything drawn (depth 0), and its stencil holds 0.
        gl.ClearDepth(0.0);
        // Has to precede the rasterizer discard too, since GL ignores clears while that is on.
        gl.Clear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        gl.ClearDepth(1.0);
    }
    if (depth) {
        gl.Enable(GL_DEPTH_TEST);
        // Against the cleared attachment no depth from 0 to 1 is less than the stored 0, so even a
        // fragment at 0 fails.
        gl.DepthFunc(GL_LESS);
    }
    if (stencil) {
        gl.Enable(GL_STENCIL_TEST);
        // Compares 1 & 0xFF with the stored 0 & 0xFF: 1 is not 0, so fragments fail on the cleared
        // attachment.
        gl.StencilFunc(GL_EQUAL, 1, 0xFF);
    }
    if (has(Leftover::rasterizer_discard)) gl.Enable(GL_RASTERIZER_DISCARD);
    if (has(Leftover::face_culling)) {
        gl.CullFace(GL_FRONT_AND_BACK);
        gl.Enable(GL_CULL_FACE);
    }
    if (has(Leftover::blending)) {
        gl.BlendFunc(GL_ZERO, GL_ONE);
        gl.Enable(GL_BLEND);
    }
    if (has(Leftover::logic_op)) {
        gl.LogicOp(GL_COPY_INVERTED);
        gl.Enable(GL_COLOR_LOGIC_OP);
    }
    if (has(Leftover::scissor)) {
        // A third of each side: 1920 x 1080 gives 640 x 360. Integer division turns a side under 3
        // into 0, which the floor of 1 lifts so the box is never empty.
        gl.Scissor(0, 0, std::max(width / 3, 1), std::max(height / 3, 1));
        gl.Enable(GL_SCISSOR_TEST);
    }
    if (has(Leftover::colour_mask)) gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    if (has(Leftover::line_polygon_mode)) gl.PolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    if (has(Leftover::samplers)) {
        // Both samplers are made in one call, so the first name answers for the pair; later calls
        // skip this and only bind.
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
        // Even units get the nearest, repeating sampler and odd units the linear, mirrored one. A
        // bound sampler overrides the texture's own parameters.
        for (GLint unit = 0; unit < kSamplerUnits; ++unit) gl.BindSampler(GLuint(unit), samplers_[unit % 2]);
    }
    if (has(Leftover::pixel_store))
        for (int i = 0; i < LooseState::kPixelStoreValues; ++i) gl.PixelStorei(kPixelStoreNames[i], kOddPixelStore[i]);
    if (has(Leftover::pixel_unpack_buffer)) {
        if (unpackBuffer_ == 0) gl.GenBuffers(1, &unpackBuffer_);
        gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, unpackBuffer_);
        const unsigned char bytes[16] = {};  // smaller than any picture: a plugin's upload from it fails
        gl.BufferData(GL_PIXEL_UNPACK_BUFFER, sizeof bytes, bytes, GL_STATIC_DRAW);
    }
    if (has(Leftover::active_unit)) gl.ActiveTexture(kActiveUnit);
}

void HostLeftovers::takeBack(const GlApi& gl) {
    // The depth function needs no reset: apply's GL_LESS is the GL default.
    if (has(Leftover::depth_test)) gl.Disable(GL_DEPTH_TEST);
    if (has(Leftover::stencil_test)) {
        gl.Disable(GL_STENCIL_TEST);
        gl.StencilFunc(GL_ALWAYS, 0, 0xFF);
    }
    // Goes by attachedTo_ rather than has(), as apply attaches nothing to framebuffer 0. Binding
    // GL_FRAMEBUFFER replaces both bindings, so draw and read are saved and restored separately,
    // in case the call left them different.
    if (attachedTo_ != 0) {
        GLint draw = 0, read = 0;
        gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
        gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
        gl.BindFramebuffer(GL_FRAMEBUFFER, attachedTo_);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
        attachedTo_ = 0;
    }
    if (has(Leftover::rasterizer_discard)) gl.Disable(GL_RASTERIZER_DISCARD);
    if (has(Leftover::face_culling)) {
        gl.Disable(GL_CULL_FACE);
        gl.CullFace(GL_BACK);
    }
    if (has(Leftover::blending)) {
        gl.Disable(GL_BLEND);
        gl.BlendFunc(GL_ONE, GL_ZERO);
    }
    if (has(Leftover::logic_op)) {
        gl.Disable(GL_COLOR_LOGIC_OP);
        gl.LogicOp(GL_COPY);
    }
    if (has(Leftover::scissor)) gl.Disable(GL_SCISSOR_TEST);
    if (has(Leftover::colour_mask)) gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (has(Leftover::line_polygon_mode)) gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (has(Leftover::samplers))
        for (GLint unit = 0; unit < kSamplerUnits; ++unit) gl.BindSampler(GLuint(unit), 0);
    if (has(Leftover::pixel_store)) {
        // Default-constructed, this holds the GL defaults in the order of kPixelStoreNames: its
        // first value, 4, replaces the 1 that apply set.
        const LooseState defaults;
        for (int i = 0; i < LooseState::kPixelStoreValues; ++i)
            gl.PixelStorei(kPixelStoreNames[i], defaults.pixelStore[i]);
    }
    if (has(Leftover::pixel_unpack_buffer)) gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    if (has(Leftover::active_unit)) gl.ActiveTexture(GL_TEXTURE0);
}

void HostLeftovers::release(const GlApi& gl) {
    // Zeroing the names makes a second release do nothing and lets a later apply create the
    // objects again.
    if (samplers_[0] != 0) gl.DeleteSamplers(2, samplers_);
    samplers_[0] = samplers_[1] = 0;
    if (unpackBuffer_ != 0) gl.DeleteBuffers(1, &unpackBuffer_);
    unpackBuffer_ = 0;
    if (depthStencil_ != 0) gl.DeleteRenderbuffers(1, &depthStencil_);
    depthStencil_ = 0;
}

}  // namespace host
