// Base of every GL toolkit test. The context is the test program's one headless context
// (tests/support/gl_context.h), with the entry points loaded by GLEW, the toolkit's loader.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace gltest {

// Loads the GL entry points through GLEW into the current context: empty, or why it failed.
std::string loadGlew();

// Fails early without a context, starts with an empty log and no pending GL error, and ends by
// checking that the test left no GL error behind.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // False when the context is missing; SetUp has then failed the test.
    static bool haveContext();
};

}  // namespace gltest
