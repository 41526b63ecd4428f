#include "tests/gl/GlTest.h"

#include <GL/glew.h>

#include "tests/gl/LogCapture.h"

namespace gltest {

std::string loadGlew() {
    // Debian's GLEW is built for GLX: under EGL glewInit reports GLEW_ERROR_NO_GLX_DISPLAY after
    // it has loaded every entry point, which is accepted here.
    glewExperimental = GL_TRUE;
    const GLenum loaded = glewInit();
    if (loaded != GLEW_OK && loaded != GLEW_ERROR_NO_GLX_DISPLAY) {
        return "glewInit failed with " + std::to_string(loaded);
    }
    if (glCreateShader == nullptr || glGenFramebuffers == nullptr) {
        return "GL entry points were not loaded";
    }
    return "";
}

void GlTest::SetUp() {
    GlContextTest::SetUp();
    clearLog();
}

}  // namespace gltest
