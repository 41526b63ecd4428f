// Base of every GL toolkit test: the tests' one GL fixture (tests/support/gl_context_test.h), with
// the entry points loaded by GLEW, the toolkit's loader.
#pragma once

#include <string>

#include "tests/support/gl_context_test.h"

namespace gltest {

// Loads the GL entry points through GLEW into the current context: empty, or why it failed.
std::string loadGlew();

// The shared fixture with GLEW loaded and an empty log at the start of each test.
class GlTest : public test_support::GlContextTest {
protected:
    void SetUp() override;
    std::string loadEntryPoints() override { return loadGlew(); }

    // False when SetUp failed; the test has then failed and clean-up must not call GL.
    bool haveContext() const { return context != nullptr; }
};

}  // namespace gltest
