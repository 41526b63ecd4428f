/*
 * Gives tests a headless GL context, a minimal linked program and a way to run shell commands. The
 * fixture creates the context before loading the GL functions through it. Text meant as one shell
 * argument goes through shellQuote before it joins the line given to run.
 */
#include "test_support.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace host_test {

void GlTest::SetUp() {
    std::string error;
    context = host::GlContext::createHeadless(&error);
    ASSERT_TRUE(context) << error;
    ASSERT_TRUE(gl.load(*context, &error)) << error;
}

void GlTest::TearDown() { context.reset(); }

GLuint makeTrivialProgram(const host::GlApi& gl) {
    const char* source = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    GLuint shader = gl.CreateShader(GL_VERTEX_SHADER);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLuint program = gl.CreateProgram();
    gl.AttachShader(program, shader);
    gl.LinkProgram(program);
    // While attached, the shader is only flagged for deletion; it goes when the program does.
    gl.DeleteShader(shader);
    GLint linked = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        gl.DeleteProgram(program);
        return 0;
    }
    return program;
}

std::string shellQuote(const std::string& text) {
    std::string out = "'";
    // A quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

RunResult run(const std::string& commandLine) {
    char errPath[] = "/tmp/host_tests_stderr_XXXXXX";
    const int fd = mkstemp(errPath);
    if (fd >= 0) close(fd);
    RunResult result;
    // Stderr goes to a file, so only one pipe needs draining.
    FILE* pipe = popen((commandLine + " 2>" + errPath).c_str(), "r");
    if (!pipe) return result;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) result.out.append(buf, n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errPath);
    std::stringstream ss;
    ss << err.rdbuf();
    result.err = ss.str();
    unlink(errPath);
    return result;
}

}  // namespace host_test
