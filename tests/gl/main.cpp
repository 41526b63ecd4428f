#include "tests/gl/EglContext.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Owned and deleted by GoogleTest.
    ::testing::AddGlobalTestEnvironment(new gltest::EglContextEnvironment);
    return RUN_ALL_TESTS();
}
