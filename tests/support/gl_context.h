// Headless OpenGL contexts for the tests, all made by the host library (host/platform.h: EGL on
// Mesa's surfaceless platform under Linux), so the tests run on the context a host gives a plugin.
// No GL header here: test programs that call GL through GLEW include this one, and those on the
// host's GL table include gl_context_test.h.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace test_support {

// One context for a whole test program: created and made current before the first test, destroyed
// after the last. `loadEntryPoints` runs once it is current, for a test program that calls GL
// through its own loader; it answers empty, or why it failed. A failure is kept for the tests to
// report (failure()) instead of crashing the program.
class GlContextEnvironment : public ::testing::Environment {
public:
    explicit GlContextEnvironment(std::function<std::string()> loadEntryPoints = {});
    void SetUp() override;
    void TearDown() override;

    // Empty when the context is current and its entry points are loaded, otherwise the reason.
    static const std::string& failure();

private:
    std::function<std::string()> loadEntryPoints_;
};

}  // namespace test_support
