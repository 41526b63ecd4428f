// A mixer of two inputs: left of a split column the output is input 0, from it on input 1, texel
// for texel (texelFetch at the output pixel, clamped to each input's used size). Premultiplied
// input passes through unchanged, so a test compares the output with the inputs exactly.
#include <GL/glew.h>

#include <cmath>
#include <new>

#include "ffgl/FFGLPlugin.h"
#include "ffgl/FFGLPluginInfo.h"
#include "framework/GlLoader.h"
#include "framework/GlState.h"
#include "gl/ShaderProgram.h"
#include "gl/TextureUnits.h"

namespace {

constexpr uint32_t kSplit = 0;

const char* const kVertex = R"(#version 410 core
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1));
    gl_Position = vec4(corner - 1.0, 0.0, 1.0);
}
)";

// origin: the viewport's lower-left corner, so the pixel is counted within the viewport.
const char* const kFragment = R"(#version 410 core
uniform sampler2D input0;
uniform sampler2D input1;
uniform ivec2 size0;
uniform ivec2 size1;
uniform ivec2 origin;
uniform int splitColumn;
out vec4 colour;
void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy) - origin;
    if (pixel.x < splitColumn)
        colour = texelFetch(input0, clamp(pixel, ivec2(0), size0 - 1), 0);
    else
        colour = texelFetch(input1, clamp(pixel, ivec2(0), size1 - 1), 0);
}
)";

const char* const kUniforms[] = {"input0", "input1", "size0", "size1", "origin", "splitColumn"};

// An input the mixer can read: present, with a used area.
bool usable(const FFGLTexture* texture) { return texture != nullptr && texture->Width > 0 && texture->Height > 0; }

class TestMixer : public CFFGLPlugin {
public:
    TestMixer() : CFFGLPlugin(false) {
        SetMinInputs(2);
        SetMaxInputs(2);
        SetParamInfo(kSplit, "Split", FF_TYPE_STANDARD, 0.5f);
    }

    FFResult InitGL(const FFGLViewport* viewport) override {
        CFFGLPlugin::InitGL(viewport);
        if (!fx::loadGlEntryPoints()) return FF_FAIL;
        if (!program_.build(kVertex, kFragment, "host_test_mixer")) return FF_FAIL;
        for (const char* name : kUniforms)
            if (!program_.requireUniform(name)) return FF_FAIL;
        fx::createVertexArray(vertexArray_);
        return FF_SUCCESS;
    }

    FFResult DeInitGL() override {
        program_.release();
        fx::deleteVertexArray(vertexArray_);
        return FF_SUCCESS;
    }

    FFResult SetFloatParameter(uint32_t index, float value) override {
        if (index != kSplit) return FF_FAIL;
        split_ = value;
        return FF_SUCCESS;
    }

    float GetFloatParameter(uint32_t index) override { return index == kSplit ? split_ : 0.0f; }

    FFResult ProcessOpenGL(const FFGLFrame* frame) override {
        if (frame == nullptr || frame->numInputTextures < 2 || frame->inputTextures == nullptr) return FF_FAIL;
        const FFGLTexture* inputs[2] = {frame->inputTextures[0], frame->inputTextures[1]};
        if (!usable(inputs[0]) || !usable(inputs[1]) || program_.id == 0) return FF_FAIL;
        fx::prepareDrawState();
        glUseProgram(program_.id);
        for (GLuint i = 0; i < 2; ++i) {
            program_.bindTexture(i == 0 ? "input0" : "input1", i, inputs[i]->Handle);
            glUniform2i(program_.uniformLocation(i == 0 ? "size0" : "size1"), GLint(inputs[i]->Width),
                        GLint(inputs[i]->Height));
        }
        glUniform2i(program_.uniformLocation("origin"), GLint(currentViewport.x), GLint(currentViewport.y));
        glUniform1i(program_.uniformLocation("splitColumn"), splitColumn());
        glBindVertexArray(vertexArray_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);  // the host's defaults back: no vertex array, program or textures
        glUseProgram(0);
        fx::unbindTexture(1);
        fx::unbindTexture(0);
        return FF_SUCCESS;
    }

private:
    // round(Split * width), Split limited to 0..1 (NaN as 0).
    GLint splitColumn() const {
        const float split = split_ > 0.0f ? (split_ < 1.0f ? split_ : 1.0f) : 0.0f;
        return static_cast<GLint>(std::lround(split * float(currentViewport.width)));
    }

    fx::ShaderProgram program_;
    uint32_t vertexArray_ = 0;
    float split_ = 0.5f;
};

FFResult createTestMixer(CFFGLPlugin** instance) {
    if (instance == nullptr) return FF_FAIL;
    *instance = new (std::nothrow) TestMixer();
    return *instance != nullptr ? FF_SUCCESS : FF_FAIL;
}

const CFFGLPluginInfo kRegistration(createTestMixer, "HTMX", "Test Mixer", 2, 1, 1, 0, FF_MIXER,
                                    "Input 0 left of the split, input 1 from it on", "Glintary host-kind test module");

}  // namespace
