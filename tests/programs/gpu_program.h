// The GL side of the program tests that goes through the toolkit (fx::ShaderProgram,
// fx::RenderTarget, fx::unbindTexture) and therefore through GLEW. This header includes no GL
// header, so it can sit next to the host's GlApi (host_gl.h) in one test file.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

namespace progtest {

enum class Format { Rgba8, Rgba16F, Rgba32F };
const char* formatName(Format format);

// Loads the toolkit's GL entry points for the current context (once per process).
bool loadToolkitEntryPoints();

// A program assembled like the effect does it: vertex stage fx::kFullscreenVS, fragment source
// glintary::kVersionLine + fx::kGlslLibrary + body (tests/support/program_sources.h).
class GpuProgram {
public:
    GpuProgram();
    ~GpuProgram();
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    // False when compiling or linking failed; the log lines are in lastLogLines().
    bool build(const char* fragmentBody, const char* name);
    void release();

    void use();  // glUseProgram
    bool hasUniform(const char* name);
    // Each setter requires the uniform to exist (a test that sets a uniform the program lacks is
    // testing nothing): it fails the current test otherwise.
    void set(const char* name, float x);
    void set(const char* name, float x, float y);
    void set(const char* name, float x, float y, float z);
    void setInt(const char* name, int x);
    void setInt(const char* name, int x, int y);
    // ShaderProgram::bindTexture: texture on `unit`, sampler `name` pointed at it, unit 0 active.
    void bindTexture(const char* name, unsigned unit, unsigned texture);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// An off-screen target of the toolkit (fx::RenderTarget), GL_CLAMP_TO_EDGE. Released when it goes
// out of scope (context still current).
class GpuTarget {
public:
    GpuTarget();
    ~GpuTarget();
    GpuTarget(const GpuTarget&) = delete;
    GpuTarget& operator=(const GpuTarget&) = delete;

    bool ensure(int width, int height, Format format, bool linear);  // RenderTarget::ensure: true when usable
    void release();
    void bind();  // RenderTarget::bind: its framebuffer, viewport over the whole texture
    unsigned framebuffer() const;
    unsigned texture() const;
    int width() const;
    int height() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One pass as the effect's off-screen passes do it: binds the target (its viewport), sets "uRes"
// of the program in use to the target's size when the program has it, binds the shared vertex array and draws the
// 3-vertex fullscreen triangle.
void drawPass(GpuProgram& program, GpuTarget& target);

// The caller's clean-up after a draw sequence: fx::unbindTexture on `units` in the given order,
// program 0, vertex array 0. The framebuffer is the host's business (host_gl.h).
void unbindAfterSequence(std::initializer_list<unsigned> units);

// Deletes the shared vertex array (at the end of the run, context current).
void releaseSharedVertexArray();

// Log lines written through fx::logf since the last clear (compile and link errors).
std::string loggedText();
void clearLog();

}  // namespace progtest
