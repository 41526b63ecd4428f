/*
 * Owns the GL objects a host draws into and feeds from: a framebuffer with one color texture, and
 * an input texture whose picture may fill only part of its storage. Both are set up by create,
 * which first releases earlier objects, checks its arguments and remembers the GlApi by pointer,
 * so that table must outlive them. Creation, reading and release need the owning context to be
 * current. Framebuffer bindings, the clear color and pixel alignment are put back after use, while
 * texture creation leaves unit 0 active with no 2D texture bound.
 */
#include "host/gl_objects.h"

#include <utility>

namespace host {
namespace {

// Float formats take float pixels from the host (half floats are converted by GL on upload).
bool supportedFormat(GLenum format) { return format == GL_RGBA8 || format == GL_RGBA16F || format == GL_RGBA32F; }
// Describes the pixels in host memory, not GL's storage: GL_RGBA16F is also passed as 32-bit
// floats, hence 4 * 4 = 16 bytes per pixel below although GL stores 8.
GLenum pixelType(GLenum format) { return format == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT; }
size_t bytesPerPixel(GLenum format) { return format == GL_RGBA8 ? 4 : 16; }

// Always returns false, so callers can report and leave in one statement; a null error just drops
// the text.
bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// Restores the draw and read framebuffer bindings on scope exit.
class FramebufferBindingGuard {
public:
    // Draw and read bindings are saved separately, because binding GL_FRAMEBUFFER replaces both
    // and they may have differed.
    explicit FramebufferBindingGuard(const GlApi& gl) : gl_(gl) {
        gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
        gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
    }
    ~FramebufferBindingGuard() {
        gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_));
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_));
    }

private:
    const GlApi& gl_;
    GLint draw_ = 0, read_ = 0;
};

// Creates a 2D texture on unit 0 with the given storage content and sampling, leaving unit 0
// active with no texture bound.
GLuint makeTexture(const GlApi& gl, int width, int height, GLenum format, const void* content, GLenum filter,
                   GLenum wrap) {
    GLuint texture = 0;
    gl.GenTextures(1, &texture);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    // Level 0 is the only level given storage; a null content allocates it with undefined texels.
    gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, GL_RGBA, pixelType(format), content);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));
    // Tells GL that the chain ends at level 0, so the texture is complete even with a mipmapping
    // filter.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

}  // namespace

// ---- HostFramebuffer ----

HostFramebuffer::HostFramebuffer(HostFramebuffer&& other) noexcept { *this = std::move(other); }

HostFramebuffer& HostFramebuffer::operator=(HostFramebuffer&& other) noexcept {
    if (this != &other) {
        gl_ = other.gl_;
        fbo_ = std::exchange(other.fbo_, 0);
        texture_ = std::exchange(other.texture_, 0);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        format_ = other.format_;
    }
    return *this;
}

// On failure the object is left empty, since anything it held before is released even when the new
// arguments are rejected.
bool HostFramebuffer::create(const GlApi& gl, int width, int height, GLenum internalFormat, std::string* error) {
    release();
    if (width <= 0 || height <= 0) return fail(error, "host framebuffer needs a positive size");
    if (!supportedFormat(internalFormat))
        return fail(error, "host framebuffer format must be GL_RGBA8, GL_RGBA16F or GL_RGBA32F");
    gl_ = &gl;
    width_ = width;
    height_ = height;
    format_ = internalFormat;
    texture_ = makeTexture(gl, width, height, internalFormat, nullptr, GL_NEAREST, GL_CLAMP_TO_EDGE);

    // Declared before the first bind so that every return below restores the caller's bindings.
    FramebufferBindingGuard guard(gl);
    gl.GenFramebuffers(1, &fbo_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        // The texture was allocated without content, so it is cleared to transparent black. The
        // clear color is global GL state and is saved around this.
        GLfloat clear[4];
        gl.GetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        gl.ClearColor(0, 0, 0, 0);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.ClearColor(clear[0], clear[1], clear[2], clear[3]);
        return true;
    }
    // Runs while the new framebuffer is still bound. GL then reverts that binding to 0, and the
    // guard puts the caller's bindings back afterwards.
    release();
    return fail(error, "host framebuffer incomplete: status " + glEnumName(status));
}

// Stands for the context's own framebuffer: fbo_ and texture_ stay 0, so reads bind framebuffer 0
// and release deletes nothing. The size is taken as given, and must be updated by another call
// when the window changes.
void HostFramebuffer::wrapDefault(const GlApi& gl, int width, int height) {
    release();
    gl_ = &gl;
    width_ = width;
    height_ = height;
    format_ = GL_RGBA8;
}

// Can be called repeatedly: gl_ is used only when a handle is nonzero. The zero size afterwards
// makes the read functions return empty vectors.
void HostFramebuffer::release() {
    if (fbo_) gl_->DeleteFramebuffers(1, &fbo_);
    if (texture_) gl_->DeleteTextures(1, &texture_);
    fbo_ = texture_ = 0;
    width_ = height_ = 0;
}

// Needs a non-null gl_ and room for width * height * 4 components of the given type; both callers
// ensure this. Rows arrive bottom first, as GL orders them.
void HostFramebuffer::read(GLenum type, void* out) const {
    FramebufferBindingGuard guard(*gl_);
    gl_->BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    GLint packAlignment = 4;
    gl_->GetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // Rows must be packed without gaps to fit the vectors. With an alignment of 8, a row of 3
    // RGBA8 pixels (12 bytes) would take 16 and the read would run past the end.
    gl_->PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_->ReadPixels(0, 0, width_, height_, GL_RGBA, type, out);
    gl_->PixelStorei(GL_PACK_ALIGNMENT, packAlignment);
}

std::vector<uint8_t> HostFramebuffer::readRgba8() const {
    std::vector<uint8_t> pixels(size_t(width_) * size_t(height_) * 4);
    if (gl_ && !pixels.empty()) read(GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::vector<float> HostFramebuffer::readRgbaF() const {
    std::vector<float> pixels(size_t(width_) * size_t(height_) * 4);
    if (gl_ && !pixels.empty()) read(GL_FLOAT, pixels.data());
    return pixels;
}

// ---- InputTexture ----

InputTexture::InputTexture(InputTexture&& other) noexcept { *this = std::move(other); }

InputTexture& InputTexture::operator=(InputTexture&& other) noexcept {
    if (this != &other) {
        gl_ = other.gl_;
        texture_ = std::exchange(other.texture_, 0);
        usedWidth_ = other.usedWidth_;
        usedHeight_ = other.usedHeight_;
        allocWidth_ = other.allocWidth_;
        allocHeight_ = other.allocHeight_;
    }
    return *this;
}

// The picture occupies the corner at texel (0, 0), and its pixels must be tightly packed rows of
// usedWidth. Null pixels leave the whole texture zero.
bool InputTexture::create(const GlApi& gl, int usedWidth, int usedHeight, int allocWidth, int allocHeight,
                          GLenum internalFormat, const void* pixels, GLenum filter, GLenum wrap, std::string* error) {
    release();
    if (usedWidth <= 0 || usedHeight <= 0 || usedWidth > allocWidth || usedHeight > allocHeight)
        return fail(error, "input texture needs 0 < used size <= allocated size");
    if (!supportedFormat(internalFormat))
        return fail(error, "input texture format must be GL_RGBA8, GL_RGBA16F or GL_RGBA32F");
    gl_ = &gl;
    usedWidth_ = usedWidth;
    usedHeight_ = usedHeight;
    allocWidth_ = allocWidth;
    allocHeight_ = allocHeight;

    // Zeroed storage, so the unused part of the allocation is defined, then the picture.
    const std::vector<uint8_t> zeros(size_t(allocWidth) * size_t(allocHeight) * bytesPerPixel(internalFormat));
    texture_ = makeTexture(gl, allocWidth, allocHeight, internalFormat, zeros.data(), filter, wrap);
    if (pixels) {
        GLint unpackAlignment = 4;
        gl.GetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
        // The caller's rows have no padding, whatever alignment was set before; the old value is
        // restored after the upload.
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // makeTexture left the texture unbound but unit 0 active, so this binds on unit 0 again.
        gl.BindTexture(GL_TEXTURE_2D, texture_);
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, usedWidth, usedHeight, GL_RGBA, pixelType(internalFormat), pixels);
        gl.BindTexture(GL_TEXTURE_2D, 0);
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    }
    return true;
}

void InputTexture::release() {
    if (texture_) gl_->DeleteTextures(1, &texture_);
    texture_ = 0;
}

// The used size comes first, then the allocated size. The handle is only lent: the record becomes
// stale once this texture is released or created anew.
FFGLTexture InputTexture::record() const {
    return FFGLTexture{uint32_t(usedWidth_), uint32_t(usedHeight_), uint32_t(allocWidth_), uint32_t(allocHeight_),
                       texture_};
}

}  // namespace host
