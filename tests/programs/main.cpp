// One headless context for the whole run: created before the first test, destroyed after the last.
#include <gtest/gtest.h>

#include "tests/programs/host_gl.h"

namespace {

class ContextEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const std::string error = progtest::openContext();
        ASSERT_TRUE(error.empty()) << error;
    }
    void TearDown() override { progtest::closeContext(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ContextEnvironment);  // owned by GoogleTest
    return RUN_ALL_TESTS();
}
