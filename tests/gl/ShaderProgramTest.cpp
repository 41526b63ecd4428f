// fx::compileShader and fx::ShaderProgram on a real context: building, failure logging,
// releasing, the uniform cache and sampler binding.
#include "gl/ShaderProgram.h"

#include "shaders/FrameworkShaders.h"
#include "tests/gl/GlCallRecorder.h"
#include "tests/gl/GlTest.h"
#include "tests/gl/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gltest::GlCallRecorder;
using gltest::loggedLines;

// Feeds small GLSL sources to fx::compileShader and fx::ShaderProgram and checks the object's
// fields, the host log and the GL calls made. The sources supply a working pair, one syntax error
// per stage and a fragment stage that fails only at link time. Build compiles both stages, links
// when both succeed and replaces whatever the object held; uniform lookups then go through a map
// from name to location that is emptied with the program. Exact log counts depend on an empty log,
// so tests that count lines after an earlier build clear it first.
const char* const kGoodVS = R"(#version 410 core
out vec2 vUV;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUV = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Both uniforms contribute to the output, so the compiler has to keep them. The lookup and sampler
// tests need uColor and uTex to have real locations.
const char* const kGoodFS = R"(#version 410 core
uniform vec4 uColor;
uniform sampler2D uTex;
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = uColor + texture(uTex, vUV); }
)";

// The semicolon after vec4(1.0) is left out, and the fragment source below lacks an expression.
// Both are syntax errors, so they fail at compile time and never reach the linker.
const char* const kBrokenVS = "#version 410 core\nvoid main() { gl_Position = vec4(1.0) }\n";
const char* const kBrokenFS = "#version 410 core\nout vec4 fragColor;\nvoid main() { fragColor = ; }\n";

// Compiles on its own, but its input vUV has no matching vertex output: the vertex stage writes
// a vec2 under that name. (Mesa links a fragment input that no stage writes at all.)
const char* const kUnmatchedInputFS = R"(#version 410 core
in vec3 vUV;
out vec4 fragColor;
void main() { fragColor = vec4(vUV, 1.0); }
)";

// A text shorter than the prefix compares as unequal; starting at position 0, compare cannot
// throw. So a truncated log line fails the check instead of ending the test with an exception.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

class ShaderProgramTest : public gltest::GlTest {
protected:
    // GL only marks a program for deletion while it is in use. Going back to program 0 after the
    // release lets it really go, which matters for the sampler test, where the program is made
    // current.
    void TearDown() override {
        if (haveContext()) {
            program.release();
            glUseProgram(0);
        }
        GlTest::TearDown();
    }

    fx::ShaderProgram program;
};

TEST_F(ShaderProgramTest, NewObjectIsEmpty) {
    fx::ShaderProgram fresh;
    EXPECT_EQ(fresh.id, 0u);
    EXPECT_TRUE(fresh.name.empty());
    // An id of 0 does not tell an object that was never built from one whose build failed; this
    // flag does.
    EXPECT_FALSE(fresh.failed);
    EXPECT_TRUE(fresh.uniforms.empty());
}

TEST_F(ShaderProgramTest, CompileShaderReturnsHandleAndLeavesOkAlone) {
    // The caller sets the flag to true before the first stage. Since compileShader only lowers it,
    // one flag can collect the result of several stages.
    bool ok = true;
    GLuint shader = fx::compileShader(GL_VERTEX_SHADER, kGoodVS, "probe", ok);
    EXPECT_NE(shader, 0u);
    EXPECT_TRUE(ok);
    glDeleteShader(shader);

    // A failing stage still returns its handle; ok is only ever lowered.
    shader = fx::compileShader(GL_FRAGMENT_SHADER, kBrokenFS, "probe", ok);
    EXPECT_NE(shader, 0u);
    EXPECT_FALSE(ok);
    // The caller owns the handle even when compilation failed, so it has to be deleted on this
    // path too.
    glDeleteShader(shader);
    shader = fx::compileShader(GL_VERTEX_SHADER, kGoodVS, "probe", ok);
    // A good stage after a bad one does not raise the flag again; otherwise a broken first stage
    // would be forgotten by the time the second had compiled.
    EXPECT_FALSE(ok);
    glDeleteShader(shader);
    // Three compiles, one line: only the failing stage logs. Its tag follows the shader type, fs
    // for a fragment shader.
    ASSERT_EQ(loggedLines().size(), 1u);
    EXPECT_TRUE(startsWith(loggedLines()[0], "Ovrin shader 'probe' (fs) compile failed: ")) << loggedLines()[0];
}

TEST_F(ShaderProgramTest, BuildLinksAndDetachesShaders) {
    GlCallRecorder recorder;
    ASSERT_TRUE(program.build(kGoodVS, kGoodFS, "good"));
    EXPECT_NE(program.id, 0u);
    EXPECT_EQ(program.name, "good");
    EXPECT_FALSE(program.failed);
    EXPECT_TRUE(loggedLines().empty());

    GLint attached = -1;
    glGetProgramiv(program.id, GL_ATTACHED_SHADERS, &attached);
    // GL keeps a deleted shader alive for as long as it is attached to a program. Detaching both
    // as well as deleting them is what frees the shader objects while the program lives on.
    EXPECT_EQ(attached, 0);
    EXPECT_EQ(recorder.count("glDetachShader"), 2);
    EXPECT_EQ(recorder.count("glDeleteShader"), 2);
}

// Which stage is broken, and the log lines and calls that follow.
struct CompileFailureCase {
    const char* label;
    // The vertex and fragment sources are given to build as they are; the broken one decides which
    // stage tags are expected below.
    const char* vertex;
    const char* fragment;
    std::vector<std::string> stagesLogged;  // in order
};

void PrintTo(const CompileFailureCase& c, std::ostream* out) { *out << c.label; }

class CompileFailureTest : public ShaderProgramTest, public ::testing::WithParamInterface<CompileFailureCase> {};

TEST_P(CompileFailureTest, LogsEachFailingStageAndCreatesNoProgram) {
    const CompileFailureCase& c = GetParam();
    GlCallRecorder recorder;
    EXPECT_FALSE(program.build(c.vertex, c.fragment, "broken"));
    EXPECT_EQ(program.id, 0u);
    EXPECT_TRUE(program.failed);

    // ASSERT rather than EXPECT, because the loop indexes the log by the expected stages and would
    // read past its end if a line were missing.
    ASSERT_EQ(loggedLines().size(), c.stagesLogged.size());
    // In the case with two broken stages the lines must come as vs, then fs. A failing vertex
    // stage therefore does not stop the fragment stage from being compiled and reported in the
    // same build.
    for (size_t i = 0; i < c.stagesLogged.size(); ++i) {
        std::string prefix = "Ovrin shader 'broken' (" + c.stagesLogged[i] + ") compile failed: ";
        EXPECT_TRUE(startsWith(loggedLines()[i], prefix)) << loggedLines()[i];
        // A line that ends right after the prefix would pass the check above, so it must also be
        // longer than the prefix.
        EXPECT_GT(loggedLines()[i].size(), prefix.size()) << "the GL info log is missing";
    }
    // Both stages are compiled, no link is attempted, both shader objects are deleted.
    EXPECT_EQ(recorder.count("glCompileShader"), 2);
    EXPECT_EQ(recorder.count("glCreateProgram"), 0);
    EXPECT_EQ(recorder.count("glLinkProgram"), 0);
    EXPECT_EQ(recorder.count("glDeleteShader"), 2);
}

INSTANTIATE_TEST_SUITE_P(Stages, CompileFailureTest,
                         ::testing::Values(CompileFailureCase{"vertex", kBrokenVS, kGoodFS, {"vs"}},
                                           CompileFailureCase{"fragment", kGoodVS, kBrokenFS, {"fs"}},
                                           CompileFailureCase{"both", kBrokenVS, kBrokenFS, {"vs", "fs"}}),
                         [](const ::testing::TestParamInfo<CompileFailureCase>& info) { return info.param.label; });

TEST_F(ShaderProgramTest, LinkFailureIsLoggedAndDeletesTheProgram) {
    GlCallRecorder recorder;
    // Each stage is valid alone; the vec3 input against the vec2 output of the same name shows up
    // only when they are linked. The single log line below therefore names the program and not a
    // stage.
    EXPECT_FALSE(program.build(kGoodVS, kUnmatchedInputFS, "unlinked"));
    EXPECT_EQ(program.id, 0u);
    EXPECT_TRUE(program.failed);
    ASSERT_EQ(loggedLines().size(), 1u);
    EXPECT_TRUE(startsWith(loggedLines()[0], "Ovrin program 'unlinked' link failed: ")) << loggedLines()[0];
    EXPECT_EQ(recorder.count("glLinkProgram"), 1);
    EXPECT_EQ(recorder.count("glDeleteProgram"), 1);
    // No explicit detach is needed on this path: deleting a program detaches its shaders, and the
    // two deleted shader objects can then go as well.
    EXPECT_EQ(recorder.count("glDetachShader"), 0);
    EXPECT_EQ(recorder.count("glDeleteShader"), 2);
}

TEST_F(ShaderProgramTest, RebuildDeletesTheOldProgramFirst) {
    ASSERT_TRUE(program.build(kGoodVS, kGoodFS, "first"));
    GLuint old = program.id;
    // Puts an entry in the cache, so that finding the map empty after the failed rebuild proves it
    // was cleared.
    program.uniformLocation("uColor");
    ASSERT_FALSE(program.uniforms.empty());

    {
        GlCallRecorder recorder;
        EXPECT_FALSE(program.build(kBrokenVS, kGoodFS, "second"));
        ASSERT_FALSE(recorder.calls().empty());
        // The old program goes before the new sources are compiled. A caller cannot keep drawing
        // with the old one when a rebuild fails and has to check the result.
        EXPECT_EQ(recorder.calls().front(), "glDeleteProgram");
    }
    // The failed rebuild leaves an empty object, not the old program.
    EXPECT_EQ(glIsProgram(old), GL_FALSE);
    EXPECT_EQ(program.id, 0u);
    EXPECT_TRUE(program.failed);
    EXPECT_EQ(program.name, "second");
    EXPECT_TRUE(program.uniforms.empty());

    ASSERT_TRUE(program.build(kGoodVS, kGoodFS, "third"));
    // The flag describes the latest build, so a success clears what the failed one set.
    EXPECT_FALSE(program.failed);
}

TEST_F(ShaderProgramTest, BuildWithoutNameStoresEmptyName) {
    // A leftover name makes the check meaningful: a null name must overwrite it with an empty
    // string, not leave it as it was.
    program.name = "stale";
    ASSERT_TRUE(program.build(kGoodVS, kGoodFS, nullptr));
    EXPECT_EQ(program.name, "");
}

TEST_F(ShaderProgramTest, ReleaseKeepsNameAndFailedAndIsFreeWhenEmpty) {
    EXPECT_FALSE(program.build(kBrokenVS, kGoodFS, "kept"));
    {
        GlCallRecorder recorder;
        // The failed build has already left id at 0, so neither call has anything to delete and GL
        // is not touched.
        program.release();
        program.release();
        EXPECT_TRUE(recorder.calls().empty());
    }
    EXPECT_EQ(program.name, "kept");
    EXPECT_TRUE(program.failed);

    ASSERT_TRUE(program.build(kGoodVS, kGoodFS, "linked"));
    GLuint id = program.id;
    program.release();
    EXPECT_EQ(program.id, 0u);
    EXPECT_EQ(glIsProgram(id), GL_FALSE);
    // Release does not write this flag: it stayed true after the failed build above and stays
    // false here. It tells how the last build went, not whether a program exists now.
    EXPECT_FALSE(program.failed);
    EXPECT_EQ(program.name, "linked");
}

TEST_F(ShaderProgramTest, UniformLookupsAskGlOncePerName) {
    ASSERT_TRUE(program.build(kGoodVS, kGoodFS, "cache"));
    GlCallRecorder recorder;
    GLint color = program.uniformLocation("uColor");
    EXPECT_GE(color, 0);
    EXPECT_EQ(program.uniformLocation("uColor"), color);
    EXPECT_EQ(program.uniformLocation("uMissing"), -1);
    EXPECT_EQ(program.uniformLocation("uMissing"), -1);
    // Names are compared exactly.
    EXPECT_EQ(program.uniformLocation("ucolor"), -1);
    // Five lookups of three different names give three GL calls. The -1 for uMissing is cached
    // like a real location, so a missing uniform does not cost a query each time it is set.
    EXPECT_EQ(recorder.count("glGetUniformLocation"), 3);

    ASSERT_EQ(program.uniforms.size(), 3u);
    EXPECT_EQ(program.uniforms.at("uColor"), color);
    EXPECT_EQ(program.uniforms.at("uMissing"), -1);
    EXPECT_EQ(program.uniforms.at("ucolor"), -1);

    // Cached entries are answered as stored, without asking GL.
    program.uniforms["uPlanted"] = 42;
    // GL never handed out 42 for this name, so the answer can only come from the map. Because
    // entries are not checked again, they have to be dropped whenever the program changes.
    EXPECT_EQ(program.uniformLocation("uPlanted"), 42);
    EXPECT_EQ(recorder.count("glGetUniformLocation"), 3);
}

TEST_F(ShaderProgramTest, UniformLookupWithoutProgramIsMinusOneAndCachesNothing) {
    GlCallRecorder recorder;
    EXPECT_EQ(program.uniformLocation("uColor"), -1);
    // The -1 given without a program is not stored. Kept in the map, it could later answer for a
    // program that does have the uniform.
    EXPECT_TRUE(program.uniforms.empty());

    ASSERT_TRUE(program.build(kGoodVS, kGoodFS, "released"));
    program.uniformLocation("uColor");
    program.release();
    EXPECT_TRUE(program.uniforms.empty());
    EXPECT_EQ(program.uniformLocation("uColor"), -1);
    EXPECT_TRUE(program.uniforms.empty());

    // After the next build GL is asked afresh.
    ASSERT_TRUE(program.build(kGoodVS, kGoodFS, "rebuilt"));
    // The recorder has been running since the start of the test and has already counted the lookup
    // on the earlier program, so only the increase is compared.
    int before = recorder.count("glGetUniformLocation");
    EXPECT_GE(program.uniformLocation("uColor"), 0);
    EXPECT_EQ(recorder.count("glGetUniformLocation"), before + 1);
}

// Declares uUnused but never reads it: the compiler drops it, so the linked program lacks it.
const char* const kUnusedUniformFS = R"(#version 410 core
uniform vec4 uColor;
uniform vec4 uUnused;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

struct RequiredUniformCase {
    const char* label;
    const char* fragment;
    const char* uniform;
    // The expected result of requireUniform, and also whether uniformLocation finds a location of
    // 0 or more afterwards.
    bool present;
};
void PrintTo(const RequiredUniformCase& c, std::ostream* out) { *out << c.label; }

class RequiredUniform : public ShaderProgramTest, public ::testing::WithParamInterface<RequiredUniformCase> {};

// A required uniform is looked up once at link time; one the program lacks is logged once per
// link as an error, and frames afterwards answer from the cache without asking GL.
TEST_P(RequiredUniform, IsLookedUpOnceAndLoggedWhenMissing) {
    const RequiredUniformCase& c = GetParam();
    // The same object is linked twice. If the second build kept the cached -1 from the first, the
    // missing uniform would not be reported again and the log check would fail in the second pass.
    for (const char* link : {"first", "second"}) {
        SCOPED_TRACE(link);
        gltest::clearLog();
        ASSERT_TRUE(program.build(kGoodVS, c.fragment, "probe"));
        // Created after the build, so that only the lookups made by this test are counted.
        GlCallRecorder recorder;
        EXPECT_EQ(program.requireUniform(c.uniform), c.present);
        // The repeat is answered from the cache and must not log again: one line is expected for
        // both calls together.
        EXPECT_EQ(program.requireUniform(c.uniform), c.present);
        EXPECT_EQ(recorder.count("glGetUniformLocation"), 1);
        // Shares its cache with requireUniform, so the count of GL queries stays at 1 here as
        // well.
        EXPECT_EQ(program.uniformLocation(c.uniform) >= 0, c.present);
        EXPECT_EQ(recorder.count("glGetUniformLocation"), 1);
        if (c.present) {
            EXPECT_TRUE(loggedLines().empty());
        } else {
            ASSERT_EQ(loggedLines().size(), 1u);
            EXPECT_EQ(loggedLines()[0], std::string("Ovrin program 'probe' has no uniform '") + c.uniform + "'");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ShaderProgramTest, RequiredUniform,
                         ::testing::Values(RequiredUniformCase{"present", kGoodFS, "uColor", true},
                                           RequiredUniformCase{"absent_from_the_source", kGoodFS, "uRenamed", false},
                                           RequiredUniformCase{"declared_but_unused", kUnusedUniformFS, "uUnused",
                                                               false}),
                         [](const ::testing::TestParamInfo<RequiredUniformCase>& info) { return info.param.label; });

TEST_F(ShaderProgramTest, RequireUniformWithoutProgramLogsNothing) {
    EXPECT_FALSE(program.build(kBrokenVS, kGoodFS, "broken"));
    // Removes the line of the failed compile, so that anything found below was written by
    // requireUniform.
    gltest::clearLog();
    GlCallRecorder recorder;
    EXPECT_FALSE(program.requireUniform("uColor"));
    EXPECT_TRUE(recorder.calls().empty());
    EXPECT_TRUE(loggedLines().empty()) << "the failed build has its own line";
    EXPECT_TRUE(program.uniforms.empty());
}

// GL_TEXTURE_BINDING_2D answers for the active unit only, so the helper switches to the wanted
// one. It puts the former unit back, or the checks on the active unit that follow it would see the
// helper's choice instead of bindTexture's.
GLint boundTexture2D(GLuint unit) {
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0 + unit);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTexture(static_cast<GLenum>(active));
    return bound;
}

TEST_F(ShaderProgramTest, BindTextureSetsSamplerAndLeavesUnitZeroActive) {
    ASSERT_TRUE(program.build(kGoodVS, kGoodFS, "sampler"));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glUniform1i writes to the program in use, so the program is made current before bindTexture
    // sets the sampler.
    glUseProgram(program.id);

    // Known sampler: bound on its unit, the uniform holds the unit index.
    program.bindTexture("uTex", 2, texture);
    EXPECT_EQ(boundTexture2D(2), static_cast<GLint>(texture));
    GLint unitValue = -1;
    glGetUniformiv(program.id, program.uniformLocation("uTex"), &unitValue);
    // A sampler uniform holds the plain unit index: 2, not GL_TEXTURE2 and not the texture's name.
    EXPECT_EQ(unitValue, 2);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);

    // Unknown sampler: still bound on the requested unit, unit 0 active, no uniform call.
    {
        GlCallRecorder recorder;
        program.bindTexture("uNoSuchSampler", 3, texture);
        EXPECT_EQ(recorder.count("glUniform1i"), 0);
    }
    EXPECT_EQ(boundTexture2D(3), static_cast<GLint>(texture));
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);

    // Texture 0 unbinds the unit.
    program.bindTexture("uTex", 2, 0);
    // Unit 2 held the texture from the first step, so the 0 read here shows a real change.
    EXPECT_EQ(boundTexture2D(2), 0);

    // The step with the unknown sampler left the texture on unit 3. It is unbound there, and unit
    // 0 is made active again before the name is deleted.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &texture);
}

}  // namespace
