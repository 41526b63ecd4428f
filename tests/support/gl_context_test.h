// The one fixture of the GL tests: a fresh headless context for each test, from the host library
// (host/platform.h: EGL on Mesa's surfaceless platform under Linux), so every test runs on the
// kind of context a host gives a plugin and no test sees another's objects or state. No GL header
// here: tests that call GL through GLEW include this one too (GLEW's header and the host's cannot
// meet in one file); tests on the host's table include host/gl_api.h.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace host {
class GlContext;
struct GlApi;
}  // namespace host

namespace test_support {

// Current for the whole test, with the host's GL table loaded. Each test starts with no pending GL
// error and fails when it leaves one behind; the context-contract checks stay with the tests, which
// know the state a host expects back.
class GlContextTest : public ::testing::Test {
protected:
    GlContextTest();
    ~GlContextTest() override;
    void SetUp() override;
    void TearDown() override;

    // For code under test that calls GL through a loader of its own (GLEW, the framework's): runs
    // once the context is current and answers empty, or why the entry points did not load.
    virtual std::string loadEntryPoints() { return ""; }

    // Null when SetUp failed (no context, or its entry points did not load): clean-up then skips GL.
    std::unique_ptr<host::GlContext> context;

private:
    std::unique_ptr<host::GlApi> table_;

protected:
    host::GlApi& gl;  // the host's GL table for the context
};

}  // namespace test_support
