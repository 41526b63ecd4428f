/*
 * Puts the toolkit's shader program and render target behind two classes that keep every GL type
 * in this file, and draws fullscreen passes with them. A caller builds a program, makes it current
 * with use(), sets uniforms and textures, then hands it to drawPass with a target. The order
 * matters: the setters write to whichever program is current, and drawPass does not call use()
 * itself. The passes share one vertex array, which appears with the first draw and lives until it
 * is released explicitly.
 */
#include "tests/programs/gpu_program.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

#include "framework/GlLoader.h"
#include "gl/RenderTarget.h"
#include "gl/ShaderProgram.h"
#include "gl/TextureUnits.h"
#include "shaders/FrameworkShaders.h"
#include "shaders/GlintaryShaders.h"
#include "tests/support/program_sources.h"

namespace progtest {
namespace {

GLuint gVertexArray = 0;

// Generated on first use because glGenVertexArrays needs a current context and loaded entry
// points, which static initialisation would not have.
GLuint sharedVertexArray() {
    if (gVertexArray == 0) glGenVertexArrays(1, &gVertexArray);
    return gVertexArray;
}

GLenum glFormat(Format format) {
    switch (format) {
    case Format::Rgba8: return GL_RGBA8;
    case Format::Rgba16F: return GL_RGBA16F;
    case Format::Rgba32F: return GL_RGBA32F;
    }
    return GL_RGBA8;
}

}  // namespace

const char* formatName(Format format) {
    switch (format) {
    case Format::Rgba8: return "RGBA8";
    case Format::Rgba16F: return "RGBA16F";
    case Format::Rgba32F: return "RGBA32F";
    }
    return "?";
}

bool loadToolkitEntryPoints() { return fx::loadGlEntryPoints(); }

// ---- GpuProgram ----

struct GpuProgram::Impl {
    fx::ShaderProgram program;
    // glUniform* silently ignores location -1, so a misspelt name would otherwise go unnoticed.
    // The failure is non-fatal: the caller gets the negative location back and the test runs on.
    GLint require(const char* name) {
        GLint location = program.uniformLocation(name);
        if (location < 0) ADD_FAILURE() << "program " << program.name << " has no active uniform " << name;
        return location;
    }
};

GpuProgram::GpuProgram() : impl_(new Impl) {}
// Defaulted here, where Impl is complete, because unique_ptr needs the whole type to delete it.
// Unlike ~GpuTarget it does not call release(); ProgramSuite does that before deleting its
// program.
GpuProgram::~GpuProgram() = default;

bool GpuProgram::build(const char* fragmentBody, const char* name) {
    // A named string, so that the pointer from c_str() stays valid throughout the build call.
    const std::string fragment = test_support::fragmentSource(fragmentBody);
    return impl_->program.build(fx::kFullscreenVS, fragment.c_str(), name);
}

void GpuProgram::release() { impl_->program.release(); }
void GpuProgram::use() { glUseProgram(impl_->program.id); }
bool GpuProgram::hasUniform(const char* name) { return impl_->program.uniformLocation(name) >= 0; }

void GpuProgram::set(const char* name, float x) {
    GLint l = impl_->require(name);
    if (l >= 0) glUniform1f(l, x);
}
void GpuProgram::set(const char* name, float x, float y) {
    GLint l = impl_->require(name);
    if (l >= 0) glUniform2f(l, x, y);
}
void GpuProgram::set(const char* name, float x, float y, float z) {
    GLint l = impl_->require(name);
    if (l >= 0) glUniform3f(l, x, y, z);
}
void GpuProgram::setInt(const char* name, int x) {
    GLint l = impl_->require(name);
    if (l >= 0) glUniform1i(l, x);
}
void GpuProgram::setInt(const char* name, int x, int y) {
    GLint l = impl_->require(name);
    if (l >= 0) glUniform2i(l, x, y);
}
void GpuProgram::bindTexture(const char* name, unsigned unit, unsigned texture) {
    // Called only for the failure it records; the bind below goes ahead either way.
    impl_->require(name);
    impl_->program.bindTexture(name, unit, texture);
}

// ---- GpuTarget ----

struct GpuTarget::Impl {
    fx::RenderTarget target;
};

GpuTarget::GpuTarget() : impl_(new Impl) {}
GpuTarget::~GpuTarget() { impl_->target.release(); }

bool GpuTarget::ensure(int width, int height, Format format, bool linear) {
    return impl_->target.ensure(width, height, glFormat(format), linear ? GL_LINEAR : GL_NEAREST, GL_CLAMP_TO_EDGE);
}
void GpuTarget::release() { impl_->target.release(); }
void GpuTarget::bind() { impl_->target.bind(); }
unsigned GpuTarget::framebuffer() const { return impl_->target.fbo; }
unsigned GpuTarget::texture() const { return impl_->target.texture.id; }
int GpuTarget::width() const { return impl_->target.texture.width; }
int GpuTarget::height() const { return impl_->target.texture.height; }

// ---- passes ----

void drawPass(GpuProgram& program, GpuTarget& target) {
    target.bind();
    // Like the effect: only when the linked program uses it (a body that reads no vPix leaves the
    // vertex stage's uRes inactive).
    if (program.hasUniform("uRes"))
        program.set("uRes", static_cast<float>(target.width()), static_cast<float>(target.height()));
    glBindVertexArray(sharedVertexArray());
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void unbindAfterSequence(std::initializer_list<unsigned> units) {
    for (unsigned unit : units) fx::unbindTexture(unit);
    glUseProgram(0);
    glBindVertexArray(0);
}

void releaseSharedVertexArray() {
    if (gVertexArray != 0) glDeleteVertexArrays(1, &gVertexArray);
    // Back to 0, so a second call does nothing and a later draw generates a fresh array instead of
    // using a deleted name.
    gVertexArray = 0;
}

}  // namespace progtest
