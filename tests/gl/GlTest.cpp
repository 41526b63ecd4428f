#include "tests/gl/GlTest.h"

#include <GL/glew.h>

#include "tests/gl/LogCapture.h"
#include "tests/support/gl_context.h"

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
    glGetError();  // glewInit's probing may leave an error behind
    return "";
}

bool GlTest::haveContext() { return test_support::GlContextEnvironment::failure().empty(); }

void GlTest::SetUp() {
    if (!haveContext()) {
        GTEST_FAIL() << "no GL context: " << test_support::GlContextEnvironment::failure();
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
