/*
 * Checks the headless GL context, the shared library loader and the platform helpers. The GL tests
 * take `gl` and `context` from their fixture, while the loader and path tests use plain TEST and
 * need no context.
 */
#include "tests/support/gl_context_test.h"

#include "host/gl_api.h"
#include "host/platform.h"

#include <gtest/gtest.h>

namespace {

using GlTest = test_support::GlContextTest;

TEST_F(GlTest, ContextIsOpenGl41CoreOrLater) {
    GLint major = 0, minor = 0, profile = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    gl.GetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Both numbers fold into one comparison: 4.1 gives 41 and passes, 3.3 gives 33 and fails.
    EXPECT_GE(major * 10 + minor, 41);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlTest, DescriptionNamesVersionAndRenderer) {
    const std::string text = context->description();
    const std::string version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
    const std::string renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
    EXPECT_EQ(text, version + ", " + renderer);
    EXPECT_NE(text.find("Core Profile"), std::string::npos) << text;
}

TEST_F(GlTest, MakeCurrentAgainAfterAnotherContext) {
    std::string error;
    auto other = host::GlContext::createHeadless(&error);
    ASSERT_TRUE(other) << error;
    GLuint texture = 0;
    gl.GenTextures(1, &texture);  // in `other`, now current
    ASSERT_TRUE(context->makeCurrent());
    EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
    // Destroyed while `context` is current. The second makeCurrent then shows that this teardown
    // left `context` usable.
    other.reset();
    ASSERT_TRUE(context->makeCurrent());
    EXPECT_FALSE(context->description().empty());
}

TEST(SharedLibraryTest, MissingFileReportsLoaderMessage) {
    std::string error;
    EXPECT_FALSE(host::SharedLibrary::open("/nonexistent/nothing.so", &error));
    EXPECT_NE(error.find("/nonexistent/nothing.so"), std::string::npos) << error;
}

TEST(PlatformTest, ExecutablePathIsThisTest) {
    const std::string path = host::executablePath();
    // Ties the test to its executable's name: a binary without "host_tests" in its path fails
    // here.
    EXPECT_NE(path.find("host_tests"), std::string::npos) << path;
    EXPECT_STREQ(host::kModuleSuffix, ".so");
}

}  // namespace
