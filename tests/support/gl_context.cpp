/*
 * Holds the GL context that a whole test program shares, together with a text saying why it is
 * unusable. SetUp creates the context before it runs the loader, and an empty text is the only
 * sign that both steps succeeded.
 */
#include "tests/support/gl_context.h"

#include <memory>
#include <utility>

#include "host/platform.h"
#include "tests/support/gl_context_test.h"

namespace test_support {

namespace {

// The test program's one shared context. Test-only: the plugin itself keeps no such state.
struct SharedContext {
    std::unique_ptr<host::GlContext> context;
    // Starts non-empty so that a query before SetUp reports a failure and not a usable context.
    std::string failure = "environment not set up";
};

SharedContext& shared() {
    static SharedContext instance;
    return instance;
}

}  // namespace

GlContextEnvironment::GlContextEnvironment(std::function<std::string()> loadEntryPoints)
    : loadEntryPoints_(std::move(loadEntryPoints)) {}

void GlContextEnvironment::SetUp() {
    SharedContext& state = shared();
    std::string error;
    state.context = host::GlContext::createHeadless(&error);
    if (!state.context) {
        // The fallback keeps the text non-empty, since an empty one would read as success.
        state.failure = error.empty() ? "no headless GL context" : error;
        return;
    }
    // Calling an empty std::function throws, so a missing loader is treated as one that succeeded.
    state.failure = loadEntryPoints_ ? loadEntryPoints_() : "";
}

void GlContextEnvironment::TearDown() {
    shared().context.reset();
    shared().failure = "environment torn down";
}

const std::string& GlContextEnvironment::failure() { return shared().failure; }

void GlContextTest::SetUp() {
    std::string error;
    context = host::GlContext::createHeadless(&error);
    ASSERT_TRUE(context) << error;
    ASSERT_TRUE(gl.load(*context, &error)) << error;
}

void GlContextTest::TearDown() { context.reset(); }

}  // namespace test_support
