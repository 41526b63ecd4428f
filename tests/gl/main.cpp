/*
 * Runs the GL tests with a context environment registered before RUN_ALL_TESTS, which sets it up
 * before the first test.
 */
#include <gtest/gtest.h>

#include "tests/gl/GlTest.h"
#include "tests/support/gl_context.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Owned and deleted by GoogleTest.
    ::testing::AddGlobalTestEnvironment(new test_support::GlContextEnvironment(gltest::loadGlew));
    return RUN_ALL_TESTS();
}
