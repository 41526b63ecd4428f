/*
 * Plays the host around the tests: one HostState owns the headless context, the host's GL table
 * and a small framebuffer, and the functions here move model images into textures and back out of
 * framebuffers through that table. openContext must have succeeded before an upload, a read-back
 * or a hand-back, since these use gHost without checking it. closeContext undoes it all while the
 * context still exists.
 */
#include "tests/programs/host_gl.h"

#include <cmath>
#include <memory>

#include "host/gl_api.h"
#include "host/gl_objects.h"
#include "host/gl_state_validator.h"
#include "host/platform.h"

namespace progtest {
namespace {

constexpr int kHostWidth = 8, kHostHeight = 8;

// Members are destroyed in reverse order, so the framebuffer and the table go before the context
// they depend on.
struct HostState {
    std::unique_ptr<host::GlContext> context;
    host::GlApi gl;
    host::HostFramebuffer framebuffer;
};

HostState* gHost = nullptr;

GLenum internalFormat(Format format) {
    switch (format) {
    case Format::Rgba8: return GL_RGBA8;
    case Format::Rgba16F: return GL_RGBA16F;
    case Format::Rgba32F: return GL_RGBA32F;
    }
    return GL_RGBA8;
}

}  // namespace

std::string openContext() {
    if (gHost) return "";
    // Held locally until every step has worked: an early return destroys what was built so far and
    // leaves gHost null, so contextOpen() stays false.
    auto state = std::make_unique<HostState>();
    std::string error;
    state->context = host::GlContext::createHeadless(&error);
    if (!state->context) return error;
    if (!state->gl.load(*state->context, &error)) return error;
    if (!loadToolkitEntryPoints()) return "the toolkit's GL entry points did not load";
    if (!state->framebuffer.create(state->gl, kHostWidth, kHostHeight, GL_RGBA8, &error)) return error;
    // Must come before the hand-back call, which reads gHost. That call is made for the binding
    // and viewport it sets; its list of violations is dropped.
    gHost = state.release();
    handBackAndCheckContract();
    return "";
}

void closeContext() {
    if (!gHost) return;
    // The toolkit's vertex array has to go first, while its context is still alive.
    releaseSharedVertexArray();
    gHost->gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gHost->framebuffer.release();
    delete gHost;
    gHost = nullptr;
}

bool contextOpen() { return gHost != nullptr; }

unsigned uploadTexture(const model::Image& image, Format format, bool linear, bool repeat) {
    const host::GlApi& gl = gHost->gl;
    const size_t n = image.texels.size();
    // Both buffers are declared outside the branches because data points into one of them until
    // TexImage2D has read it.
    std::vector<unsigned char> bytes;
    std::vector<float> floats;
    const void* data = nullptr;
    GLenum type = GL_FLOAT;
    if (format == Format::Rgba8) {
        bytes.resize(n * 4);
        for (size_t i = 0; i < n; ++i) {
            const model::Vec4& t = image.texels[i];
            const float c[4] = {t.x, t.y, t.z, t.w};
            // Clamp, scale, round: 0.5 becomes 127.5 and is stored as 128, 1.7 is clamped and
            // stored as 255, and NaN becomes 0 because fmax returns its other argument.
            for (int k = 0; k < 4; ++k)
                bytes[i * 4 + k] =
                    static_cast<unsigned char>(std::lround(std::fmin(std::fmax(c[k], 0.0f), 1.0f) * 255.0f));
        }
        data = bytes.data();
        type = GL_UNSIGNED_BYTE;
    } else {
        floats.resize(n * 4);
        for (size_t i = 0; i < n; ++i) {
            const model::Vec4& t = image.texels[i];
            floats[i * 4 + 0] = t.x;
            floats[i * 4 + 1] = t.y;
            floats[i * 4 + 2] = t.z;
            floats[i * 4 + 3] = t.w;
        }
        data = floats.data();
    }
    GLuint texture = 0;
    gl.GenTextures(1, &texture);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    GLint unpack = 4;
    gl.GetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    // The rows are tightly packed. An alignment of 8 left by other code would make GL expect 136
    // bytes for a 33-texel Rgba8 row that has only 132. The old value is put back after the
    // upload.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat(format)), image.width, image.height, 0, GL_RGBA,
                  type, data);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

void deleteTexture(unsigned texture) {
    // Zero is what an empty ScopedTexture holds; returning here also avoids touching gHost.
    if (texture == 0) return;
    GLuint t = texture;
    gHost->gl.DeleteTextures(1, &t);
}

model::Image readFramebuffer(unsigned framebuffer, int width, int height) {
    const host::GlApi& gl = gHost->gl;
    std::vector<float> data(size_t(width) * size_t(height) * 4);
    // Only the read binding is saved, changed and restored, so the draw framebuffer stays as the
    // caller left it.
    GLint read = 0;
    gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    GLint pack = 4;
    gl.GetIntegerv(GL_PACK_ALIGNMENT, &pack);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, data.data());
    gl.PixelStorei(GL_PACK_ALIGNMENT, pack);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    model::Image image(width, height);
    for (size_t i = 0; i < image.texels.size(); ++i)
        image.texels[i] = model::Vec4(data[i * 4], data[i * 4 + 1], data[i * 4 + 2], data[i * 4 + 3]);
    return image;
}

std::vector<std::string> handBackAndCheckContract() {
    const host::GlApi& gl = gHost->gl;
    // GL_FRAMEBUFFER sets the draw and read bindings together. Since binding and viewport are set
    // here, the check cannot tell how the draw sequence left those two; it is the rest of the
    // state that is being tested.
    gl.BindFramebuffer(GL_FRAMEBUFFER, gHost->framebuffer.fbo());
    gl.Viewport(0, 0, kHostWidth, kHostHeight);
    host::ExpectedHostState expected;
    expected.framebuffer = gHost->framebuffer.fbo();
    expected.viewport[2] = kHostWidth;
    expected.viewport[3] = kHostHeight;
    return host::checkContextContract(gl, expected);
}

}  // namespace progtest
