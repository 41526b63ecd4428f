// fx::unbindTexture on a real context.
#include "gl/TextureUnits.h"

#include "tests/gl/GlTest.h"

#include <gtest/gtest.h>

namespace {

class TextureUnitsTest : public gltest::GlTest, public ::testing::WithParamInterface<GLuint> {};

TEST_P(TextureUnitsTest, LeavesUnitEmptyAndUnitZeroActive) {
    GLuint unit = GetParam();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Unit 5 is outside the tested range 0 to 3, so the check below passes only if unbindTexture
    // itself switches to unit 0.
    glActiveTexture(GL_TEXTURE5);  // whatever was active before

    fx::unbindTexture(unit);

    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    // The binding query answers for the active unit, so the tested unit is selected again first.
    glActiveTexture(GL_TEXTURE0 + unit);
    // Starts at -1 so that a query that writes nothing cannot pass for an empty unit.
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &texture);
}

INSTANTIATE_TEST_SUITE_P(Units, TextureUnitsTest, ::testing::Values(0u, 1u, 2u, 3u));

}  // namespace
