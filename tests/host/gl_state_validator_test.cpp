// The context-contract validator: every listed piece of state, dirtied alone, gives exactly one
// violation naming it; a clean context gives none; the check leaves the state as it found it.
#include "tests/support/gl_context_test.h"

#include "host/gl_api.h"
#include "host/platform.h"

#include "host/gl_objects.h"
#include "host/gl_state_validator.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using host::GlApi;

// Compiles and links a vertex-only program (enough for glUseProgram); 0 on failure.
GLuint makeTrivialProgram(const GlApi& gl) {
    const char* source = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    // A failed compile is not queried separately: it makes the link fail, so the link status below
    // covers both.
    GLuint shader = gl.CreateShader(GL_VERTEX_SHADER);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLuint program = gl.CreateProgram();
    gl.AttachShader(program, shader);
    gl.LinkProgram(program);
    // The shader is still attached, so GL only marks it for deletion and frees it together with
    // the program.
    gl.DeleteShader(shader);
    GLint linked = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        gl.DeleteProgram(program);
        return 0;
    }
    return program;
}

// Everything the validator looks at, read without changing anything except (temporarily) the
// active unit.
std::vector<GLint> snapshot(const GlApi& gl) {
    // The values are appended in a fixed order, so two snapshots can be compared as plain vectors.
    // On one context both have the same length: 2 values, 11 per texture unit, 16 bindings and
    // blend settings, 4 for the viewport and 2 switches.
    std::vector<GLint> s;
    auto get = [&](GLenum name, int n = 1) {
        // GL_VIEWPORT writes four integers, so the buffer has room for four whatever is asked; n
        // says how many of them are kept.
        GLint v[4] = {0, 0, 0, 0};
        gl.GetIntegerv(name, v);
        s.insert(s.end(), v, v + n);
    };
    get(GL_CURRENT_PROGRAM);
    get(GL_ACTIVE_TEXTURE);
    // Read before the loop below moves the active unit, so that it can be put back afterwards.
    GLint active = 0, units = 0;
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &active);
    gl.GetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    const GLenum textureQueries[] = {GL_TEXTURE_BINDING_1D,
                                     GL_TEXTURE_BINDING_2D,
                                     GL_TEXTURE_BINDING_3D,
                                     GL_TEXTURE_BINDING_1D_ARRAY,
                                     GL_TEXTURE_BINDING_2D_ARRAY,
                                     GL_TEXTURE_BINDING_RECTANGLE,
                                     GL_TEXTURE_BINDING_CUBE_MAP,
                                     GL_TEXTURE_BINDING_CUBE_MAP_ARRAY,
                                     GL_TEXTURE_BINDING_BUFFER,
                                     GL_TEXTURE_BINDING_2D_MULTISAMPLE,
                                     GL_TEXTURE_BINDING_2D_MULTISAMPLE_ARRAY};
    // Texture binding queries answer for the active unit only, so each unit has to be made active
    // in turn.
    for (GLint u = 0; u < units; ++u) {
        gl.ActiveTexture(GLenum(GL_TEXTURE0 + u));
        for (GLenum q : textureQueries) get(q);
    }
    // Without this the last unit would stay active, and the check that follows a snapshot would
    // see a state the test never set up.
    gl.ActiveTexture(GLenum(active));
    for (GLenum q : {GL_ARRAY_BUFFER_BINDING, GL_ELEMENT_ARRAY_BUFFER_BINDING, GL_PIXEL_PACK_BUFFER_BINDING,
                     GL_PIXEL_UNPACK_BUFFER_BINDING, GL_UNIFORM_BUFFER_BINDING, GL_DRAW_INDIRECT_BUFFER_BINDING,
                     GL_TRANSFORM_FEEDBACK_BUFFER_BINDING, GL_VERTEX_ARRAY_BINDING, GL_BLEND_EQUATION_RGB,
                     GL_BLEND_EQUATION_ALPHA, GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA,
                     GL_BLEND_DST_ALPHA, GL_DRAW_FRAMEBUFFER_BINDING, GL_READ_FRAMEBUFFER_BINDING})
        get(q);
    get(GL_VIEWPORT, 4);
    s.push_back(gl.IsEnabled(GL_BLEND));
    s.push_back(gl.IsEnabled(GL_CULL_FACE));
    return s;
}

// One way to dirty an otherwise clean context, together with the report it must cause. The list in
// cases() supplies these to the parameterised test, which runs dirty once on a fresh fixture.
struct DirtyCase {
    // Becomes part of the gtest test name, so it must be unique in the list and hold only letters,
    // digits and underscores. The test also compares it with "PendingError".
    const char* name;
    std::function<void(const GlApi&)> dirty;
    const char* expected;  // a fragment of the one violation line
};

// Returns a name that has no target yet: the first glBindTexture fixes the texture's type. Each
// case therefore needs a name of its own, since binding one to a second target is a GL error.
GLuint newTexture(const GlApi& gl) {
    GLuint t = 0;
    gl.GenTextures(1, &t);
    return t;
}

GLuint newBuffer(const GlApi& gl) {
    GLuint b = 0;
    gl.GenBuffers(1, &b);
    return b;
}

// Binds a new texture to `target` on `unit`, then makes unit 0 active again.
DirtyCase textureCase(const char* name, int unit, GLenum target, const char* expected) {
    // The lambda copies its captures because it is stored in the static case list and runs long
    // after this call has returned.
    return {name,
            [=](const GlApi& gl) {
                gl.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
                gl.BindTexture(target, newTexture(gl));
                // Leaving the unit active would add a second violation, about the active texture
                // unit, to the one about the binding.
                gl.ActiveTexture(GL_TEXTURE0);
            },
            expected};
}

// Buffer bindings do not depend on the active texture unit, so unlike textureCase there is nothing
// to put back after the bind.
DirtyCase bufferCase(const char* name, GLenum target, const char* expected) {
    return {name, [=](const GlApi& gl) { gl.BindBuffer(target, newBuffer(gl)); }, expected};
}

// The list is built on the first call and shared afterwards. Each entry must change exactly one
// piece of state; where a GL call sets several values at once, such as glBlendFuncSeparate, the
// others are passed at the values the contract expects.
const std::vector<DirtyCase>& cases() {
    static const std::vector<DirtyCase> all = {
        textureCase("Texture2DOnUnit5", 5, GL_TEXTURE_2D, "bound to GL_TEXTURE_2D on unit 5"),
        textureCase("Texture1DOnUnit0", 0, GL_TEXTURE_1D, "bound to GL_TEXTURE_1D on unit 0"),
        textureCase("Texture3DOnUnit1", 1, GL_TEXTURE_3D, "bound to GL_TEXTURE_3D on unit 1"),
        textureCase("Texture1DArrayOnUnit2", 2, GL_TEXTURE_1D_ARRAY, "bound to GL_TEXTURE_1D_ARRAY on unit 2"),
        textureCase("Texture2DArrayOnUnit3", 3, GL_TEXTURE_2D_ARRAY, "bound to GL_TEXTURE_2D_ARRAY on unit 3"),
        textureCase("TextureRectangleOnUnit4", 4, GL_TEXTURE_RECTANGLE, "bound to GL_TEXTURE_RECTANGLE on unit 4"),
        textureCase("TextureCubeMapOnUnit6", 6, GL_TEXTURE_CUBE_MAP, "bound to GL_TEXTURE_CUBE_MAP on unit 6"),
        textureCase("TextureCubeMapArrayOnUnit7", 7, GL_TEXTURE_CUBE_MAP_ARRAY,
                    "bound to GL_TEXTURE_CUBE_MAP_ARRAY on unit 7"),
        textureCase("TextureBufferOnUnit8", 8, GL_TEXTURE_BUFFER, "bound to GL_TEXTURE_BUFFER on unit 8"),
        textureCase("Texture2DMultisampleOnUnit9", 9, GL_TEXTURE_2D_MULTISAMPLE,
                    "bound to GL_TEXTURE_2D_MULTISAMPLE on unit 9"),
        textureCase("Texture2DMultisampleArrayOnUnit10", 10, GL_TEXTURE_2D_MULTISAMPLE_ARRAY,
                    "bound to GL_TEXTURE_2D_MULTISAMPLE_ARRAY on unit 10"),
        {"TextureOnLastUnit",
         [](const GlApi& gl) {
             // The number of units depends on the driver, so the last one is worked out at run
             // time: with 96 units it is unit 95. The expected text therefore stops before the
             // number. This case shows that the validator scans right up to the limit.
             GLint units = 0;
             gl.GetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
             gl.ActiveTexture(GLenum(GL_TEXTURE0 + units - 1));
             gl.BindTexture(GL_TEXTURE_2D, newTexture(gl));
             gl.ActiveTexture(GL_TEXTURE0);
         },
         "bound to GL_TEXTURE_2D on unit "},
        {"ActiveUnit3", [](const GlApi& gl) { gl.ActiveTexture(GL_TEXTURE3); }, "active texture unit is GL_TEXTURE3"},
        {"ProgramInUse", [](const GlApi& gl) { gl.UseProgram(makeTrivialProgram(gl)); }, "current program"},
        {"VertexArrayBound",
         [](const GlApi& gl) {
             // The generated name becomes a real vertex array on its first bind; the contract
             // expects none to be bound.
             GLuint vao = 0;
             gl.GenVertexArrays(1, &vao);
             gl.BindVertexArray(vao);
         },
         "vertex array binding"},
        {"BlendEnabled", [](const GlApi& gl) { gl.Enable(GL_BLEND); }, "GL_BLEND is enabled"},
        {"BlendSrcRgb", [](const GlApi& gl) { gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ZERO, GL_ONE, GL_ZERO); },
         "blend source factor (rgb) is GL_SRC_ALPHA"},
        {"BlendDstRgb", [](const GlApi& gl) { gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO); },
         "blend destination factor (rgb) is GL_ONE_MINUS_SRC_ALPHA"},
        {"BlendSrcAlpha", [](const GlApi& gl) { gl.BlendFuncSeparate(GL_ONE, GL_ZERO, GL_DST_ALPHA, GL_ZERO); },
         "blend source factor (alpha) is GL_DST_ALPHA"},
        {"BlendDstAlpha", [](const GlApi& gl) { gl.BlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ONE); },
         "blend destination factor (alpha) is GL_ONE"},
        {"BlendEquationRgb", [](const GlApi& gl) { gl.BlendEquationSeparate(GL_FUNC_SUBTRACT, GL_FUNC_ADD); },
         "blend equation (rgb) is GL_FUNC_SUBTRACT"},
        {"BlendEquationAlpha", [](const GlApi& gl) { gl.BlendEquationSeparate(GL_FUNC_ADD, GL_MAX); },
         "blend equation (alpha) is GL_MAX"},
        {"CullFaceEnabled", [](const GlApi& gl) { gl.Enable(GL_CULL_FACE); }, "GL_CULL_FACE is enabled"},
        bufferCase("ArrayBuffer", GL_ARRAY_BUFFER, "bound to GL_ARRAY_BUFFER"),
        bufferCase("ElementArrayBuffer", GL_ELEMENT_ARRAY_BUFFER, "bound to GL_ELEMENT_ARRAY_BUFFER"),
        bufferCase("PixelPackBuffer", GL_PIXEL_PACK_BUFFER, "bound to GL_PIXEL_PACK_BUFFER"),
        bufferCase("PixelUnpackBuffer", GL_PIXEL_UNPACK_BUFFER, "bound to GL_PIXEL_UNPACK_BUFFER"),
        bufferCase("UniformBuffer", GL_UNIFORM_BUFFER, "bound to GL_UNIFORM_BUFFER"),
        bufferCase("DrawIndirectBuffer", GL_DRAW_INDIRECT_BUFFER, "bound to GL_DRAW_INDIRECT_BUFFER"),
        bufferCase("TransformFeedbackBuffer", GL_TRANSFORM_FEEDBACK_BUFFER, "bound to GL_TRANSFORM_FEEDBACK_BUFFER"),
        {"OtherDrawFramebuffer",
         [](const GlApi& gl) {
             // Only the draw binding is changed. GL_FRAMEBUFFER would replace the read binding as
             // well and give two violations.
             GLuint fbo = 0;
             gl.GenFramebuffers(1, &fbo);
             gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
         },
         "draw framebuffer binding"},
        {"OtherReadFramebuffer",
         [](const GlApi& gl) {
             // The counterpart of the case above: the draw binding stays on the host's
             // framebuffer, so only the read binding differs.
             GLuint fbo = 0;
             gl.GenFramebuffers(1, &fbo);
             gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
         },
         "read framebuffer binding"},
        {"OtherViewport", [](const GlApi& gl) { gl.Viewport(1, 2, 3, 4); },
         "viewport is (1, 2, 3, 4), expected (0, 0, 16, 8)"},
        {"PendingError", [](const GlApi& gl) { gl.BindTexture(GL_RGBA8, 0); }, "pending GL error: GL_INVALID_ENUM"},
        {"ScissorTest", [](const GlApi& gl) { gl.Enable(GL_SCISSOR_TEST); }, "GL_SCISSOR_TEST is enabled"},
        {"DepthTest", [](const GlApi& gl) { gl.Enable(GL_DEPTH_TEST); }, "GL_DEPTH_TEST is enabled"},
        {"StencilTest", [](const GlApi& gl) { gl.Enable(GL_STENCIL_TEST); }, "GL_STENCIL_TEST is enabled"},
        {"RasterizerDiscard", [](const GlApi& gl) { gl.Enable(GL_RASTERIZER_DISCARD); },
         "GL_RASTERIZER_DISCARD is enabled"},
        {"ColourLogicOp", [](const GlApi& gl) { gl.Enable(GL_COLOR_LOGIC_OP); }, "GL_COLOR_LOGIC_OP is enabled"},
        {"ColourMaskWithoutAlpha", [](const GlApi& gl) { gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE); },
         "colour mask is (true, true, true, false)"},
        {"LinePolygonMode", [](const GlApi& gl) { gl.PolygonMode(GL_FRONT_AND_BACK, GL_LINE); },
         "polygon mode is GL_LINE"},
        {"SamplerOnUnit2",
         [](const GlApi& gl) {
             // glBindSampler takes the plain unit index, not GL_TEXTURE0 plus the index, and
             // leaves the active unit alone, so there is nothing to restore.
             GLuint sampler = 0;
             gl.GenSamplers(1, &sampler);
             gl.BindSampler(2, sampler);
         },
         "bound on unit 2"},
        {"UnpackAlignment", [](const GlApi& gl) { gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1); },
         "GL_UNPACK_ALIGNMENT is 1, expected 4"},
        {"PackRowLength", [](const GlApi& gl) { gl.PixelStorei(GL_PACK_ROW_LENGTH, 5); },
         "GL_PACK_ROW_LENGTH is 5, expected 0"},
    };
    return all;
}

// A context in the host's state: its own framebuffer bound and the viewport on it.
class ValidatorTest : public test_support::GlContextTest, public ::testing::WithParamInterface<DirtyCase> {
protected:
    // Puts the context into the state that `expected` describes, so that a violation seen later
    // comes from what the test did. The base SetUp runs first because the calls after it need its
    // context and gl.
    void SetUp() override {
        GlContextTest::SetUp();
        ASSERT_TRUE(target.create(gl, 16, 8));
        gl.BindFramebuffer(GL_FRAMEBUFFER, target.fbo());
        gl.Viewport(0, 0, 16, 8);
        expected.framebuffer = target.fbo();
        // Only the size is filled in; the origin keeps its initial value, which the OtherViewport
        // case expects to be (0, 0).
        expected.viewport[2] = 16;
        expected.viewport[3] = 8;
        // An error left by the set-up would otherwise be reported as a violation in each test.
        ASSERT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
    }

    host::HostFramebuffer target;
    host::ExpectedHostState expected;
};

TEST_F(ValidatorTest, CleanContextHasNoViolationAndIsUnchanged) {
    // Taken before the check, so the comparison below shows that the validator restored whatever
    // it moved while looking, such as the active unit.
    const std::vector<GLint> before = snapshot(gl);
    EXPECT_EQ(host::checkContextContract(gl, expected), std::vector<std::string>{});
    EXPECT_EQ(snapshot(gl), before);
    EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}

// Runs once per entry of cases(): dirty the context, check it, then make sure that one line came
// back, that it names the right state, and that the check itself changed nothing.
TEST_P(ValidatorTest, OneDirtyPieceGivesExactlyOneViolation) {
    const DirtyCase& c = GetParam();
    c.dirty(gl);
    // glGetError clears the flag it returns. Calling it in the PendingError case would remove the
    // very error the validator is meant to find.
    if (std::string(c.name) != "PendingError") {
        ASSERT_EQ(gl.GetError(), GLenum(GL_NO_ERROR)) << "setting up " << c.name;
    }
    // Taken after dirtying, so the check must keep the dirty state and not tidy it up. The queries
    // are valid calls and do not clear an error that is already pending.
    const std::vector<GLint> before = snapshot(gl);
    const std::vector<std::string> violations = host::checkContextContract(gl, expected);
    // This has to stop the test on a mismatch, because the next line reads the first element.
    ASSERT_EQ(violations.size(), 1u) << ::testing::PrintToString(violations);
    EXPECT_NE(violations[0].find(c.expected), std::string::npos) << violations[0];
    EXPECT_EQ(snapshot(gl), before) << "the check changed the state";
    // For PendingError this also shows that the check used up the error it reported.
    EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Contract, ValidatorTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<DirtyCase>& info) { return std::string(info.param.name); });

// A host may enter a call with such state set itself: left as it was entered, it is no violation;
// put back to the default, neither.
TEST_F(ValidatorTest, LooseStateAsTheHostEnteredOrAtTheDefaultPasses) {
    GLuint sampler = 0;
    gl.GenSamplers(1, &sampler);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Enable(GL_DEPTH_TEST);
    gl.ColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    gl.PolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    gl.BindSampler(0, sampler);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 7);
    // Must come after all the changes above: it records them as the state the host entered with,
    // which makes them acceptable in the check that follows.
    expected.entered = host::readLooseState(gl);
    EXPECT_EQ(host::checkContextContract(gl, expected), std::vector<std::string>{});

    // Only some of the state goes back to its default, while the depth test, polygon mode and row
    // length stay as entered. The check must therefore judge each piece separately and accept a
    // mixture.
    gl.Disable(GL_SCISSOR_TEST);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.BindSampler(0, 0);
    EXPECT_EQ(host::checkContextContract(gl, expected), std::vector<std::string>{});

    // The host entered with 7 and the default is 0, so 9 matches neither and is the one thing
    // reported.
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 9);  // neither the default nor as entered
    const std::vector<std::string> violations = host::checkContextContract(gl, expected);
    ASSERT_EQ(violations.size(), 1u) << ::testing::PrintToString(violations);
    EXPECT_NE(violations[0].find("GL_UNPACK_ROW_LENGTH is 9"), std::string::npos) << violations[0];
    EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}

// Shows that the check goes on after its first finding, and that it works when the active unit is
// not 0.
TEST_F(ValidatorTest, SeveralViolationsAreAllReported) {
    gl.Enable(GL_BLEND);
    gl.Enable(GL_CULL_FACE);
    gl.ActiveTexture(GL_TEXTURE2);
    // Bound while unit 2 is still active, so the unit and the binding count as two violations,
    // whereas textureCase goes back to unit 0 to get just one.
    gl.BindTexture(GL_TEXTURE_2D, newTexture(gl));
    EXPECT_EQ(host::checkContextContract(gl, expected).size(), 4u);  // blend, cull, active unit, texture
    // The check has to look at the other units too, so this confirms that it returns to the unit
    // it found active and not to unit 0.
    GLint active = 0;
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE2);
}

}  // namespace
