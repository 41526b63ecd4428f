// A fresh headless context for each test, from the host library like every test context
// (gl_context.h), with the host's GL table loaded.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "host/gl_api.h"
#include "host/platform.h"

namespace test_support {

// Current for the whole test, with the host's GL table loaded.
class GlContextTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<host::GlContext> context;
    host::GlApi gl;
};

}  // namespace test_support
