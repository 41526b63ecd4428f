// Platform-independent parts of the platform interface.
#include "host/platform.h"

#include <GL/glcorearb.h>

namespace host {

// A width of 0 is what asks createOnPlatform for no default framebuffer.
std::unique_ptr<GlContext> GlContext::createHeadless(std::string* error) { return createOnPlatform(0, 0, error); }

std::unique_ptr<GlContext> GlContext::createWithDefaultFramebuffer(int width, int height, std::string* error) {
    // Without this check a width of 0 or less would reach createOnPlatform and give a context
    // without the framebuffer asked for.
    if (width <= 0 || height <= 0) {
        if (error) *error = "cannot create an OpenGL 4.1 context with a default framebuffer: the size must be positive";
        return nullptr;
    }
    return createOnPlatform(width, height, error);
}

std::string GlContext::description() {
    auto getString = reinterpret_cast<PFNGLGETSTRINGPROC>(procAddress("glGetString"));
    if (!getString) return "(glGetString unavailable)";
    auto text = [&](GLenum name) {
        const GLubyte* s = getString(name);
        // glGetString answers null on an error, and a std::string must not be built from null.
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(GL_VERSION) + ", " + text(GL_RENDERER);
}

}  // namespace host
