#include "gl/RenderTarget.h"

#include "log/Log.h"

namespace fx {

PixelTransfer pixelTransferFor(GLenum internalFormat) {
    switch (internalFormat) {
    case GL_R8: return {GL_RED, GL_UNSIGNED_BYTE};
    case GL_RG8: return {GL_RG, GL_UNSIGNED_BYTE};
    case GL_R16F:
    case GL_R32F: return {GL_RED, GL_FLOAT};
    case GL_RG16F:
    case GL_RG32F: return {GL_RG, GL_FLOAT};
    case GL_RGBA16F:
    case GL_RGBA32F: return {GL_RGBA, GL_FLOAT};
    default:  // GL_RGBA8 and anything else
        return {GL_RGBA, GL_UNSIGNED_BYTE};
    }
}

bool Texture::ensure(GLint wantedWidth, GLint wantedHeight, GLenum wantedFormat, GLenum filter, GLenum wrap) {
    GLint w = wantedWidth > 0 ? wantedWidth : 1;
    GLint h = wantedHeight > 0 ? wantedHeight : 1;

    if (id == 0) {
        glGenTextures(1, &id);
    } else if (width == w && height == h && internalFormat == wantedFormat) {
        return false;  // the per-frame common case: no GL call at all
    }

    width = w;
    height = h;
    internalFormat = wantedFormat;
    PixelTransfer transfer = pixelTransferFor(internalFormat);

    glBindTexture(GL_TEXTURE_2D, id);
    // GL refuses a size beyond its limit and keeps the earlier image, so the target would go on
    // rendering at its old size as if the new one had been made. An empty level 0 instead leaves
    // the texture without an image, which the framebuffer check reports, as for a new texture.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const bool fits = width <= maxSize && height <= maxSize;
    // Level 0 only, no data: the target's first pass writes every texel. A host's unpack buffer
    // would turn the null pointer into an offset into it; without one no pixel is transferred, so
    // the pixel-store values do not matter here.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), fits ? width : 0, fits ? height : 0, 0,
                 transfer.format, transfer.type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
    // Magnification has no mipmap modes, so a mipmapped minifier magnifies linearly.
    GLenum magFilter = filter == GL_LINEAR_MIPMAP_LINEAR ? GL_LINEAR : filter;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));
    // Leave no texture of ours bound on the active unit; the old binding is not restored.
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

bool RenderTarget::ensure(GLint wantedWidth, GLint wantedHeight, GLenum wantedFormat, GLenum filter, GLenum wrap) {
    const bool reallocated = texture.ensure(wantedWidth, wantedHeight, wantedFormat, filter, wrap);

    if (fbo == 0) {
        glGenFramebuffers(1, &fbo);
    } else if (!reallocated) {
        return true;  // unchanged: no GL call
    }

    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // Re-attached after every reallocation, although the texture keeps its name.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.id, 0);

    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        // Fresh storage holds garbage: start from transparent black. The framebuffer stays
        // bound and the clear colour stays (0, 0, 0, 0).
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return true;
    }

    logf("Ovrin fbo incomplete 0x%x (%dx%d fmt 0x%x)", static_cast<unsigned>(status), static_cast<int>(texture.width),
         static_cast<int>(texture.height), static_cast<unsigned>(texture.internalFormat));
    // Do not leave a framebuffer bound that is about to be deleted.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    release();
    return false;
}

void RenderTarget::bind() {
    // Binds both draw and read; in the empty state this is framebuffer 0 with a 0x0 viewport,
    // so draws produce no fragments.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, texture.width, texture.height);
}

void RenderTarget::release() {
    if (fbo != 0) {
        glDeleteFramebuffers(1, &fbo);
    }
    fbo = 0;
    if (texture.id != 0) {
        glDeleteTextures(1, &texture.id);
    }
    texture.id = 0;
    texture.width = 0;
    texture.height = 0;
    // internalFormat keeps its value.
}

}  // namespace fx
