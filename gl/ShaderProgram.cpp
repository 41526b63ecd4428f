#include "gl/ShaderProgram.h"

#include "log/Log.h"

namespace fx {

namespace {

// GL writes at most this many bytes of an info log, terminating zero included.
constexpr GLsizei kInfoLogBytes = 4096;

const char* stageLabel(GLenum stage) { return stage == GL_VERTEX_SHADER ? "vs" : "fs"; }

}  // namespace

GLuint compileShader(GLenum stage, const char* source, const char* name, bool& ok) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);  // one string, zero-terminated: no lengths
    glCompileShader(shader);

    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != 0) {
        return shader;
    }

    // Starts empty so that a log GL leaves untouched reads as "".
    char log[kInfoLogBytes] = {};
    glGetShaderInfoLog(shader, kInfoLogBytes, nullptr, log);
    logf("Ovrin shader '%s' (%s) compile failed: %s", name, stageLabel(stage), log);
    ok = false;
    return shader;
}

bool ShaderProgram::build(const char* vertexSource, const char* fragmentSource, const char* programName) {
    // The old program goes first, so a failed rebuild leaves nothing stale behind.
    release();
    name = programName != nullptr ? programName : "";

    bool ok = true;
    // Both stages are compiled even when the first fails, so each failure gets its log line.
    GLuint vertexShader = compileShader(GL_VERTEX_SHADER, vertexSource, name.c_str(), ok);
    GLuint fragmentShader = compileShader(GL_FRAGMENT_SHADER, fragmentSource, name.c_str(), ok);

    bool linked = false;
    if (ok) {
        id = glCreateProgram();
        glAttachShader(id, vertexShader);
        glAttachShader(id, fragmentShader);
        glLinkProgram(id);

        GLint status = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &status);
        if (status != 0) {
            // The linked program keeps its code; the shader objects are no longer needed.
            glDetachShader(id, vertexShader);
            glDetachShader(id, fragmentShader);
            linked = true;
        } else {
            char log[kInfoLogBytes] = {};
            glGetProgramInfoLog(id, kInfoLogBytes, nullptr, log);
            logf("Ovrin program '%s' link failed: %s", name.c_str(), log);
            glDeleteProgram(id);
            id = 0;
        }
    }
    failed = !linked;

    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    return linked;
}

void ShaderProgram::release() {
    if (id != 0) {
        glDeleteProgram(id);
    }
    id = 0;
    // Cached locations belong to the deleted program.
    uniforms.clear();
}

GLint ShaderProgram::uniformLocation(const char* uniformName) {
    if (id == 0) {
        return -1;
    }
    std::string key(uniformName);
    auto cached = uniforms.find(key);
    if (cached != uniforms.end()) {
        return cached->second;
    }
    // Missing names are cached as -1 too, so GL is asked once per name.
    GLint location = glGetUniformLocation(id, uniformName);
    uniforms.emplace(std::move(key), location);
    return location;
}

bool ShaderProgram::requireUniform(const char* uniformName) {
    if (id == 0) return false;
    auto cached = uniforms.find(uniformName);
    if (cached != uniforms.end()) return cached->second >= 0;  // already looked up, and reported, since the link
    const GLint location = uniformLocation(uniformName);
    if (location < 0) logf("Ovrin program '%s' has no uniform '%s'", name.c_str(), uniformName);
    return location >= 0;
}

void ShaderProgram::bindTexture(const char* samplerName, GLuint unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint location = uniformLocation(samplerName);
    if (location >= 0) {
        glUniform1i(location, static_cast<GLint>(unit));  // goes to the program in use
    }
    // Unit 0 is the active unit everyone else expects.
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace fx
