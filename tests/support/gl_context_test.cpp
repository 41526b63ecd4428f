#include "tests/support/gl_context_test.h"

#include "host/gl_api.h"
#include "host/platform.h"

namespace test_support {

GlContextTest::GlContextTest() : table_(std::make_unique<host::GlApi>()), gl(*table_) {}

GlContextTest::~GlContextTest() = default;

void GlContextTest::SetUp() {
    std::string error;
    context = host::GlContext::createHeadless(&error);
    ASSERT_TRUE(context) << (error.empty() ? "no headless GL context" : error);
    ASSERT_TRUE(gl.load(*context, &error)) << error;
    const std::string loaderFailure = loadEntryPoints();
    if (!loaderFailure.empty()) {
        context.reset();  // so that no clean-up calls through entry points that are not there
        GTEST_FAIL() << "GL entry points: " << loaderFailure;
    }
    // A loader's probing may leave errors behind (one per flag); the test's own are what counts.
    for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i) {
    }
}

void GlContextTest::TearDown() {
    if (!context) return;
    // A test may have made another context current; the check is about this one.
    if (context->makeCurrent()) {
        EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR)) << "the test left a GL error";
    }
    context.reset();
}

}  // namespace test_support
