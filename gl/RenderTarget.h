// Off-screen colour targets: a 2D texture sized and formatted on demand, and a framebuffer
// with that texture as its only colour attachment.
#pragma once

#include <GL/glew.h>

namespace fx {

// Pixel format and type handed to glTexImage2D with an empty level-0 allocation.
struct PixelTransfer {
    GLenum format;
    GLenum type;
};

// The pair GL accepts for `internalFormat` (RGBA / unsigned byte for any format not listed).
PixelTransfer pixelTransferFor(GLenum internalFormat);

// A 2D texture with level 0 only. No GL call happens in the constructor or destructor; the
// texture is deleted by the render target that owns it.
struct Texture {
    GLuint id = 0;    // 0 when no texture exists
    GLint width = 0;  // level-0 size, at least 1 once allocated
    GLint height = 0;
    GLenum internalFormat = GL_RGBA8;  // sized format of the last allocation

    // Answers "did it (re)allocate?", NOT "is it usable?" (RenderTarget::ensure answers that):
    // true when it allocated, false when nothing changed, in which case no GL call is made.
    // Creates or re-specifies the texture when its size or internal format differs from the
    // request (sizes below 1 count as 1). Filter and wrap apply only on allocation. Leaves
    // texture 0 bound to GL_TEXTURE_2D on the active unit after an allocation.
    bool ensure(GLint width, GLint height, GLenum internalFormat, GLenum filter, GLenum wrap);
};

// A framebuffer with one colour texture. Either both handles are 0 or both name live objects
// whose framebuffer passed its last completeness check.
struct RenderTarget {
    GLuint fbo = 0;   // 0 when no framebuffer exists
    Texture texture;  // the colour attachment

    // Answers "is it usable?", NOT "did it reallocate?" (Texture::ensure answers that): true
    // when the target can be drawn to, false when its framebuffer is incomplete (logged, torn
    // down). Makes the target the wanted size and format; after a (re)allocation the target is
    // cleared to transparent black and its framebuffer stays bound.
    bool ensure(GLint width, GLint height, GLenum internalFormat, GLenum filter, GLenum wrap);

    // Binds the framebuffer for drawing and reading, with a viewport covering the texture.
    void bind();

    // Deletes the framebuffer and the texture; harmless on an empty target.
    void release();
};

}  // namespace fx
