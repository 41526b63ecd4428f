// A headless OpenGL 4.1 core context for the GL toolkit tests: EGL on Mesa's surfaceless
// platform, no window, nothing drawn to a screen. Rendering goes to framebuffer objects.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace gltest {

// Creates the context and loads the GL entry points before the first test, destroys the context
// after the last one. A failure to create it fails every GL test instead of crashing.
class EglContextEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    // Empty when the context is current and GL is loaded, otherwise the reason why not.
    static const std::string& failure();
};

// Base of every test that needs GL: fails early without a context, starts with an empty log and
// no pending GL error, and ends by checking that the test left no GL error behind.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // False when the context is missing; SetUp has then failed the test.
    static bool haveContext();
};

}  // namespace gltest
