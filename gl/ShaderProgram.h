// One linked GL program (vertex + fragment stage) with a cache of its uniform locations.
#pragma once

#include <GL/glew.h>

#include <string>
#include <unordered_map>

namespace fx {

// Compiles one shader stage from a single zero-terminated source text. On a compile error it
// writes the info log to the host log under the program `name` and the stage label ("vs" for
// the vertex stage, "fs" otherwise) and sets `ok` to false; it never sets `ok` to true. The
// shader handle is returned in every case and belongs to the caller, who deletes it.
GLuint compileShader(GLenum stage, const char* source, const char* name, bool& ok);

// A program object plus what the plugin needs to use it every frame. Constructing or
// destroying one makes no GL call: the owner calls build() and release() while its context is
// current.
struct ShaderProgram {
    GLuint id = 0;                                    // linked program, 0 when there is none
    std::string name;                                 // label for log lines, overwritten by every build
    bool failed = false;                              // the last build produced no linked program
    std::unordered_map<std::string, GLint> uniforms;  // name -> location, -1 cached as well

    // Releases any existing program, then compiles both stages and links them. Returns true
    // when a linked program now sits in `id`. A null `name` is stored as the empty text.
    bool build(const char* vertexSource, const char* fragmentSource, const char* name);

    // Deletes the program (when there is one) and empties the uniform cache. `name` and
    // `failed` keep their values.
    void release();

    // Looks the uniform `name` up now, right after a link, so frames answer from the cache alone.
    // A linked program without it is an error, logged once per link since a value sent to it
    // would silently never arrive; -1 is cached as for any missing name. Returns true when the
    // program has it; false without a log line when there is no program.
    bool requireUniform(const char* name);

    // Location of the uniform `name`, or -1 when there is no program or no such active
    // uniform. GL is asked at most once per name between two releases.
    GLint uniformLocation(const char* name);

    // Binds `texture` to GL_TEXTURE_2D on unit `unit` and points the sampler `name` of this
    // program (which must be the program in use) at that unit. Unit 0 is active afterwards.
    void bindTexture(const char* name, GLuint unit, GLuint texture);
};

}  // namespace fx
