#include "tests/gl/EglContext.h"

#include <GL/glew.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace gltest {

namespace {

// The one context of the test process. Test-only: the plugin itself keeps no such state.
struct EglState {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    std::string failure = "environment not set up";
};

EglState& state() {
    static EglState instance;
    return instance;
}

std::string createContext(EglState& egl) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        return "eglGetPlatformDisplayEXT is missing";
    }
    egl.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (egl.display == EGL_NO_DISPLAY) {
        return "no surfaceless EGL display";
    }
    if (eglInitialize(egl.display, nullptr, nullptr) != EGL_TRUE) {
        return "eglInitialize failed";
    }
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        return "eglBindAPI(EGL_OPENGL_API) failed";
    }
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION, 4,
        EGL_CONTEXT_MINOR_VERSION, 1,
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
        EGL_NONE,
    };
    // No config and no surface: all rendering goes to framebuffer objects.
    egl.context = eglCreateContext(egl.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (egl.context == EGL_NO_CONTEXT) {
        return "eglCreateContext for OpenGL 4.1 core failed";
    }
    if (eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl.context) != EGL_TRUE) {
        return "eglMakeCurrent failed";
    }

    // Debian's GLEW is built for GLX: under EGL glewInit reports GLEW_ERROR_NO_GLX_DISPLAY after
    // it has loaded every entry point, which is accepted here.
    glewExperimental = GL_TRUE;
    GLenum loaded = glewInit();
    if (loaded != GLEW_OK && loaded != GLEW_ERROR_NO_GLX_DISPLAY) {
        return "glewInit failed with " + std::to_string(loaded);
    }
    if (glCreateShader == nullptr || glGenFramebuffers == nullptr) {
        return "GL entry points were not loaded";
    }
    glGetError();  // glewInit's probing may leave an error behind
    return "";
}

}  // namespace

void EglContextEnvironment::SetUp() {
    state().failure = createContext(state());
}

void EglContextEnvironment::TearDown() {
    EglState& egl = state();
    if (egl.display != EGL_NO_DISPLAY && egl.context != EGL_NO_CONTEXT) {
        eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(egl.display, egl.context);
    }
    // The display stays initialised until the process ends: after eglTerminate the driver leaves
    // small allocations behind that LeakSanitizer reports with no usable stack, so no suppression
    // limited to the driver's libraries could name them.
    egl = EglState{};
}

const std::string& EglContextEnvironment::failure() {
    return state().failure;
}

}  // namespace gltest

#include "tests/gl/LogCapture.h"

namespace gltest {

bool GlTest::haveContext() {
    return EglContextEnvironment::failure().empty();
}

void GlTest::SetUp() {
    if (!haveContext()) {
        GTEST_FAIL() << "no GL context: " << EglContextEnvironment::failure();
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    clearLog();
}

void GlTest::TearDown() {
    if (!haveContext()) {
        return;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the test left a GL error";
}

}  // namespace gltest
