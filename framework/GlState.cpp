#include "framework/GlState.h"

#include <GL/glew.h>

#include "ffgl/FFGLPassState.h"
#include "gl/TextureUnits.h"

namespace fx {

void createVertexArray(uint32_t& handle) {
    if (handle != 0) return;
    GLuint name = 0;
    glGenVertexArrays(1, &name);  // an empty object: no attributes, no buffers, nothing bound
    handle = name;
}

void deleteVertexArray(uint32_t& handle) {
    if (handle != 0) {
        GLuint name = handle;
        glDeleteVertexArrays(1, &name);
    }
    handle = 0;
}

void resetGlState(uint32_t framebuffer, const FFGLViewport& viewport) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);  // the host's own target, draw and read
    glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y), static_cast<GLsizei>(viewport.width),
               static_cast<GLsizei>(viewport.height));
    glUseProgram(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    for (int unit = 7; unit >= 0; --unit) {  // downwards, so unit 0 ends up active anyway
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_BLEND);  // the host expects blending off with the default function and equation
    glBlendFunc(GL_ONE, GL_ZERO);
    glBlendEquation(GL_FUNC_ADD);
    glDisable(GL_CULL_FACE);  // the contract's too: a host that entered with it on still gets it back off
}

void prepareDrawState() {
    // Each state of the table at its default, set without asking first: a query stalls a real GPU.
    // The table says why each matters (a host's scissor box cuts every pass, its depth-stencil
    // attachment hides it, line mode outlines the triangle, and so on).
    for (const ffgl::PassState& row : ffgl::kPassStates) {
        switch (row.setter) {
        case ffgl::PassStateSetter::Capability:
            row.standard != 0 ? glEnable(static_cast<GLenum>(row.state)) : glDisable(static_cast<GLenum>(row.state));
            break;
        case ffgl::PassStateSetter::ColourMask:
            glColorMask((row.standard & 1u) ? GL_TRUE : GL_FALSE, (row.standard & 2u) ? GL_TRUE : GL_FALSE,
                        (row.standard & 4u) ? GL_TRUE : GL_FALSE, (row.standard & 8u) ? GL_TRUE : GL_FALSE);
            break;
        case ffgl::PassStateSetter::PolygonMode:
            glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(row.standard));
            break;
        case ffgl::PassStateSetter::SamplerBinding: unbindSamplers(ffgl::kPassSamplerUnits); break;
        }
    }
}

}  // namespace fx
