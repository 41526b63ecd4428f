// The census that soak and fuzz runs rely on to say "no GL object of the plugin is left": it must
// see every kind of object a plugin creates, forget what was deleted, and find names above its
// scan limit.
#include <gtest/gtest.h>

#include "host/drivers/gl_object_census.h"
#include "host/gl_api.h"
#include "host/platform.h"
#include "tests/support/gl_context_test.h"

namespace {

using host::drivers::GlObjectCensus;
using host::drivers::GlObjectScanner;
using host::drivers::newObjects;

class GlObjectCensusTest : public test_support::GlContextTest {
protected:
    // The scanner has a GL table of its own.
    std::string loadEntryPoints() override {
        std::string error;
        if (scanner.load(*context, &error)) return "";
        return error.empty() ? "the census scanner did not load" : error;
    }

    // One object of every kind the host's GlApi can make; textures, framebuffers, buffers and
    // vertex arrays exist as objects only once bound.
    struct Objects {
        GLuint texture = 0, framebuffer = 0, buffer = 0, vertexArray = 0, shader = 0, program = 0;
    };
    Objects makeOneOfEach() {
        Objects o;
        gl.GenTextures(1, &o.texture);
        gl.BindTexture(GL_TEXTURE_2D, o.texture);
        gl.BindTexture(GL_TEXTURE_2D, 0);
        gl.GenFramebuffers(1, &o.framebuffer);
        gl.BindFramebuffer(GL_FRAMEBUFFER, o.framebuffer);
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.GenBuffers(1, &o.buffer);
        gl.BindBuffer(GL_ARRAY_BUFFER, o.buffer);
        gl.BindBuffer(GL_ARRAY_BUFFER, 0);
        gl.GenVertexArrays(1, &o.vertexArray);
        gl.BindVertexArray(o.vertexArray);
        gl.BindVertexArray(0);
        o.shader = gl.CreateShader(GL_VERTEX_SHADER);
        o.program = gl.CreateProgram();
        return o;
    }
    void deleteAll(Objects& o) {
        gl.DeleteTextures(1, &o.texture);
        gl.DeleteFramebuffers(1, &o.framebuffer);
        gl.DeleteBuffers(1, &o.buffer);
        gl.DeleteVertexArrays(1, &o.vertexArray);
        gl.DeleteShader(o.shader);
        gl.DeleteProgram(o.program);
    }

    GlObjectScanner scanner;
};

TEST_F(GlObjectCensusTest, SeesEveryKindCreatedAndNothingOnceDeleted) {
    const GlObjectCensus before = scanner.take();
    Objects o = makeOneOfEach();
    const GlObjectCensus added = newObjects(before, scanner.take());
    EXPECT_EQ(added.textures, std::vector<GLuint>{o.texture});
    EXPECT_EQ(added.framebuffers, std::vector<GLuint>{o.framebuffer});
    EXPECT_EQ(added.buffers, std::vector<GLuint>{o.buffer});
    EXPECT_EQ(added.vertexArrays, std::vector<GLuint>{o.vertexArray});
    EXPECT_EQ(added.shaders, std::vector<GLuint>{o.shader});
    EXPECT_EQ(added.programs, std::vector<GLuint>{o.program});
    EXPECT_EQ(added.total(), 6u) << added.describe();

    deleteAll(o);
    const GlObjectCensus left = newObjects(before, scanner.take());
    EXPECT_EQ(left.total(), 0u) << left.describe();
    EXPECT_EQ(left.describe(), "none");
}

TEST_F(GlObjectCensusTest, FindsNamesAboveTheScanLimit) {
    const GlObjectCensus before = scanner.take(1);
    std::vector<GLuint> textures(12);
    gl.GenTextures(static_cast<GLsizei>(textures.size()), textures.data());
    for (GLuint t : textures) gl.BindTexture(GL_TEXTURE_2D, t);
    gl.BindTexture(GL_TEXTURE_2D, 0);

    const GlObjectCensus added = newObjects(before, scanner.take(1));
    EXPECT_EQ(added.textures, textures) << "the probe name lies above every live texture";
    gl.DeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    EXPECT_EQ(newObjects(before, scanner.take(1)).total(), 0u);
}

}  // namespace
