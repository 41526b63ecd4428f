// GlContext on Linux: an EGL OpenGL 4.1 core context on Mesa's surfaceless platform, made current
// without any surface. Falls back to the default display and to a 1x1 pbuffer where the
// surfaceless or config-less extensions are missing. A context with a default framebuffer gets a
// pbuffer surface of the wanted size, which the surfaceless platform provides too.
#include "host/platform.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

namespace host {
namespace {

// Matches whole names in a space-separated list. A plain substring search would also accept a
// longer name that merely contains this one, so both neighbours of a hit must be a space or an end
// of the list. A null list, which eglQueryString returns on failure, counts as having no
// extensions.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[n] == '\0' || p[n] == ' ';
        if (startOk && endOk) return true;
    }
    return false;
}

// eglGetError reports on the latest EGL call of this thread and resets the error, so this must run
// straight after the failed call, before any clean-up through EGL.
std::string eglErrorText(const char* what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04X)", what, static_cast<unsigned>(eglGetError()));
    return buf;
}

// Owns the context and the surface, if there is one, and destroys both; the display is only
// borrowed. The surface may be EGL_NO_SURFACE, in which case the context is made current without
// one.
class EglContext final : public GlContext {
public:
    EglContext(EGLDisplay display, EGLContext context, EGLSurface surface)
        : display_(display), context_(context), surface_(surface) {}

    ~EglContext() override {
        // The display is shared by every context of the process, so it is not terminated here.
        if (eglGetCurrentContext() == context_)
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        // Comes after the release above because EGL puts off destroying a surface or context that
        // is still current.
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        eglDestroyContext(display_, context_);
    }

    bool makeCurrent() override {
        // Skips a needless switch. The surface is compared too, as the same context may be current
        // with another one.
        if (eglGetCurrentContext() == context_ && eglGetCurrentSurface(EGL_DRAW) == surface_) return true;
        return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
    }

    // For a name the driver does not support, EGL may still return a non-null pointer, so the
    // result alone does not prove that a function exists.
    void* procAddress(const char* name) override { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

private:
    EGLDisplay display_;
    EGLContext context_;
    EGLSurface surface_;
};

EGLDisplay openDisplay() {
    // Client extensions are asked for without a display, because they decide how the display is
    // opened. An EGL that lacks such a query returns null, which leads to the default display
    // below.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (d != EGL_NO_DISPLAY) return d;
        }
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

// A context with a pbuffer of width x height when width > 0, otherwise without a surface where the
// driver allows it.
std::unique_ptr<GlContext> GlContext::createOnPlatform(int width, int height, std::string* error) {
    // A width of 0 or less asks for a headless context, and the height is then ignored. The size
    // is checked only when a surface is wanted.
    const bool wantSurface = width > 0;
    auto fail = [&](const std::string& text) -> std::unique_ptr<GlContext> {
        if (error)
            *error = (wantSurface ? "cannot create an OpenGL 4.1 context with a " + std::to_string(width) + "x" +
                                        std::to_string(height) + " default framebuffer: "
                                  : std::string("cannot create a headless OpenGL 4.1 context: ")) +
                     text;
        return nullptr;
    };
    if (wantSurface && height <= 0) return fail("the size must be positive");

    EGLDisplay display = openDisplay();
    if (display == EGL_NO_DISPLAY) return fail("no EGL display");
    // Initializing a display that is already initialized is harmless in EGL, so each new context
    // can go through here.
    if (!eglInitialize(display, nullptr, nullptr)) return fail(eglErrorText("eglInitialize"));
    // EGL's current API is OpenGL ES until told otherwise, and eglCreateContext follows it. The
    // setting belongs to the calling thread.
    if (!eglBindAPI(EGL_OPENGL_API)) return fail(eglErrorText("eglBindAPI(EGL_OPENGL_API)"));

    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    const bool configless = hasExtension(extensions, "EGL_KHR_no_config_context") ||
                            hasExtension(extensions, "EGL_MESA_configless_context");
    const bool surfaceless = hasExtension(extensions, "EGL_KHR_surfaceless_context");

    EGLConfig config = EGL_NO_CONFIG_KHR;
    // A context without a config works only if it will never need a pbuffer, so a wanted surface
    // or either missing extension forces a real config.
    if (wantSurface || !configless || !surfaceless) {
        const EGLint wanted[] = {EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT,
                                 EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_ALPHA_SIZE,
                                 8,
                                 EGL_NONE};
        EGLint count = 0;
        // eglChooseConfig can succeed and still find nothing, so the count is tested as well. EGL
        // has no error to report in that case, hence the fixed text.
        if (!eglChooseConfig(display, wanted, &config, 1, &count) || count < 1)
            return fail("no EGL config for OpenGL with pbuffers");
    }

    // Name and value pairs ended by EGL_NONE. The driver may return a later version that is
    // compatible with 4.1 core.
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           4,       EGL_CONTEXT_MINOR_VERSION, 1, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) return fail(eglErrorText("eglCreateContext (OpenGL 4.1 core)"));

    EGLSurface surface = EGL_NO_SURFACE;
    // A headless request gets a 1x1 pbuffer when the driver cannot make a context current without
    // a surface. Its size does not matter to code that draws into its own framebuffers.
    if (wantSurface || !surfaceless) {
        const EGLint size[] = {EGL_WIDTH, wantSurface ? width : 1, EGL_HEIGHT, wantSurface ? height : 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, size);
        if (surface == EGL_NO_SURFACE) {
            // The text is built before the context is destroyed, since that call would replace the
            // error code.
            std::string text = eglErrorText("eglCreatePbufferSurface");
            eglDestroyContext(display, context);
            return fail(text);
        }
    }

    // From here the object owns both handles, so a failed makeCurrent frees them on return. The
    // error text is built before that destructor runs and so still describes eglMakeCurrent.
    auto result = std::make_unique<EglContext>(display, context, surface);
    if (!result->makeCurrent()) return fail(eglErrorText("eglMakeCurrent"));
    return result;
}

}  // namespace host
