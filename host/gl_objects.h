// GL objects the host owns: the framebuffer it hands a plugin and the input textures it feeds.
// All need the context current. Every helper leaves the context as the contract wants it: texture
// work happens on unit 0 (made active) and ends with no texture bound, framebuffer bindings are
// restored to what they were. Destructors make no GL call: free the objects with release() while
// the context is current (releasing twice is harmless).
#pragma once

#include "ffgl/FFGLTypes.h"
#include "host/gl_api.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// A framebuffer with one colour texture of the whole size.
class HostFramebuffer {
public:
    HostFramebuffer() = default;
    HostFramebuffer(HostFramebuffer&& other) noexcept;
    HostFramebuffer& operator=(HostFramebuffer&& other) noexcept;
    HostFramebuffer(const HostFramebuffer&) = delete;
    HostFramebuffer& operator=(const HostFramebuffer&) = delete;

    // internalFormat GL_RGBA8, GL_RGBA16F or GL_RGBA32F. The content starts as transparent black.
    // Replaces (releases) whatever this object held. False and *error on failure.
    bool create(const GlApi& gl, int width, int height, GLenum internalFormat = GL_RGBA8, std::string* error = nullptr);
    // Stands for the lower-left width x height of framebuffer 0 of the current context (a window,
    // or GlContext::createWithDefaultFramebuffer's surface), RGBA8: fbo() is 0, reads read that
    // area, and release() frees nothing. Replaces (releases) whatever this object held.
    void wrapDefault(const GlApi& gl, int width, int height);
    void release();

    GLuint fbo() const { return fbo_; }
    GLuint texture() const { return texture_; }
    int width() const { return width_; }
    int height() const { return height_; }
    GLenum internalFormat() const { return format_; }

    // The whole content as RGBA, 4 values per pixel, rows in GL order: the BOTTOM row first.
    // Pixel (x, y) with y counted from the bottom is at index 4 * (y * width + x).
    std::vector<uint8_t> readRgba8() const;
    std::vector<float> readRgbaF() const;

private:
    void read(GLenum type, void* out) const;

    const GlApi* gl_ = nullptr;
    GLuint fbo_ = 0, texture_ = 0;
    int width_ = 0, height_ = 0;
    GLenum format_ = GL_RGBA8;
};

// A 2D input texture whose picture (the used area) fills the lower-left corner of a possibly larger
// allocation, like hosts that round textures up; the rest is transparent black.
class InputTexture {
public:
    InputTexture() = default;
    InputTexture(InputTexture&& other) noexcept;
    InputTexture& operator=(InputTexture&& other) noexcept;
    InputTexture(const InputTexture&) = delete;
    InputTexture& operator=(const InputTexture&) = delete;

    // pixels: usedWidth x usedHeight RGBA pixels, bottom row first, tightly packed, as uint8_t for
    // GL_RGBA8 and float for GL_RGBA16F and GL_RGBA32F (null leaves the used area black too). Needs
    // 0 < used <= allocated. Replaces whatever this object held. False and *error on failure.
    bool create(const GlApi& gl, int usedWidth, int usedHeight, int allocWidth, int allocHeight, GLenum internalFormat,
                const void* pixels, GLenum filter = GL_LINEAR, GLenum wrap = GL_CLAMP_TO_EDGE,
                std::string* error = nullptr);
    void release();

    GLuint handle() const { return texture_; }
    // The FFGL texture record: used size, allocated (hardware) size, handle.
    FFGLTexture record() const;

private:
    const GlApi* gl_ = nullptr;
    GLuint texture_ = 0;
    int usedWidth_ = 0, usedHeight_ = 0, allocWidth_ = 0, allocHeight_ = 0;
};

}  // namespace host
