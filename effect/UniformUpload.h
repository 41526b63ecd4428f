// Typed uniform uploads for the program in use: each looks the name up (from the program's
// cache) and sets the value only when the linked program really has that uniform.
#pragma once

#include <GL/glew.h>

#include <cstdint>

#include "gl/ShaderProgram.h"

namespace glintary {

inline void setUniform(fx::ShaderProgram& program, const char* name, float x) {
    GLint location = program.uniformLocation(name);
    if (location >= 0) glUniform1f(location, x);
}

inline void setUniform(fx::ShaderProgram& program, const char* name, float x, float y) {
    GLint location = program.uniformLocation(name);
    if (location >= 0) glUniform2f(location, x, y);
}

inline void setUniform(fx::ShaderProgram& program, const char* name, float x, float y, float z) {
    GLint location = program.uniformLocation(name);
    if (location >= 0) glUniform3f(location, x, y, z);
}

inline void setUniform(fx::ShaderProgram& program, const char* name, int32_t x) {
    GLint location = program.uniformLocation(name);
    if (location >= 0) glUniform1i(location, x);
}

inline void setUniform(fx::ShaderProgram& program, const char* name, int32_t x, int32_t y) {
    GLint location = program.uniformLocation(name);
    if (location >= 0) glUniform2i(location, x, y);
}

}  // namespace glintary
