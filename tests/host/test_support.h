// Shared pieces of the host tests.
#pragma once

#include "host/gl_api.h"
#include "host/gl_objects.h"
#include "host/platform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace host_test {

// A fresh headless context with the host's GlApi loaded, current for the whole test.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<host::GlContext> context;
    host::GlApi gl;
};

// Compiles and links a vertex-only program (enough for glUseProgram); 0 on failure.
GLuint makeTrivialProgram(const host::GlApi& gl);

struct RunResult {
    int exitCode = -1;
    std::string out, err;
};
// Runs a command line through /bin/sh and captures stdout, stderr and the exit code.
RunResult run(const std::string& commandLine);
std::string shellQuote(const std::string& text);

}  // namespace host_test
