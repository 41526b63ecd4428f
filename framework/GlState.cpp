#include "framework/GlState.h"

#include <GL/glew.h>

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
}

void prepareDrawState() {
    glDisable(GL_SCISSOR_TEST);  // a host's scissor box would cut every pass, clears included
    glDisable(GL_DEPTH_TEST);    // the host framebuffer may carry a depth-stencil attachment
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);  // alpha is part of every premultiplied result
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);        // the fullscreen triangle must cover, not outline
    unbindSamplers(8);                                // the units resetGlState looks after
}

}  // namespace fx
