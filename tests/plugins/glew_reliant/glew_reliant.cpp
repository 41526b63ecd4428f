// A module built the way Linux FFGL effects commonly are: it links the system's shared GLEW and
// never calls glewInit, so every GL call past OpenGL 1.1 goes through GLEW's entry-point table,
// which only its host fills (by initialising that same GLEW library in the current context).
// Without it, instantiate (18) calls through a null pointer and the process crashes.
//
// The effect: one input, output = the input with red and blue swapped (alpha kept), drawn into
// the host framebuffer with a full-viewport triangle. No parameters. The context is left as the
// host handed it (program, vertex array, texture binding and active unit restored to the defaults).
#include "ffgl/FFGLExport.h"
#include "ffgl/FFGLTypes.h"

#include <GL/glew.h>

#include <new>

namespace {

FFPluginInfo gInfo = {2, 1, {'G', 'L', 'W', 'R'}, "GLEW Reliant", FF_EFFECT};
FFPluginExtendedInfo gExtended = {1, 0,      "Swaps red and blue; relies on its host for GLEW", "Glintary tests",
                                  0, nullptr};

const char* const kVertex = R"(#version 410 core
out vec2 uv;
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1));
    uv = corner * 0.5;
    gl_Position = vec4(corner - 1.0, 0.0, 1.0);
}
)";

// uv covers the used part of the input: scaled by used / allocated size.
const char* const kFragment = R"(#version 410 core
in vec2 uv;
uniform sampler2D inputTexture;
uniform vec2 usedFraction;
out vec4 colour;
void main() {
    colour = texture(inputTexture, uv * usedFraction).bgra;
}
)";

struct Instance {
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLint usedFractionLocation = -1;
};

GLuint compile(GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);  // through GLEW's table: null unless the host initialised GLEW
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

FFMixed instantiate(const FFGLViewport* viewport) {
    if (viewport == nullptr) return ffUInt(FF_FAIL);
    auto* instance = new (std::nothrow) Instance();
    if (instance == nullptr) return ffUInt(FF_FAIL);
    GLuint vertex = compile(GL_VERTEX_SHADER, kVertex);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragment);
    instance->program = glCreateProgram();
    glAttachShader(instance->program, vertex);
    glAttachShader(instance->program, fragment);
    glLinkProgram(instance->program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(instance->program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        glDeleteProgram(instance->program);
        delete instance;
        return ffUInt(FF_FAIL);
    }
    glUseProgram(instance->program);
    glUniform1i(glGetUniformLocation(instance->program, "inputTexture"), 0);
    instance->usedFractionLocation = glGetUniformLocation(instance->program, "usedFraction");
    glUseProgram(0);  // the host's default back
    glGenVertexArrays(1, &instance->vertexArray);
    return ffPointer(instance);
}

FFMixed process(Instance* instance, const FFGLFrame* frame) {
    if (frame == nullptr || frame->numInputTextures < 1 || frame->inputTextures == nullptr ||
        frame->inputTextures[0] == nullptr)
        return ffUInt(FF_FAIL);
    const FFGLTexture& input = *frame->inputTextures[0];
    if (input.HardwareWidth == 0 || input.HardwareHeight == 0) return ffUInt(FF_FAIL);
    // The host has bound its framebuffer and set the viewport; the draw covers that viewport. What
    // a host may leave set besides is put to the defaults, which the host gets back as they are.
    glDisable(GL_RASTERIZER_DISCARD);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_COLOR_LOGIC_OP);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBindSampler(0, 0);
    glUseProgram(instance->program);
    glUniform2f(instance->usedFractionLocation, float(input.Width) / float(input.HardwareWidth),
                float(input.Height) / float(input.HardwareHeight));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, input.Handle);
    glBindVertexArray(instance->vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);             // the host's defaults back: no vertex array,
    glBindTexture(GL_TEXTURE_2D, 0);  // no texture on unit 0,
    glUseProgram(0);                  // no program
    return ffUInt(FF_SUCCESS);
}

FFMixed deinstantiate(Instance* instance) {
    glDeleteVertexArrays(1, &instance->vertexArray);
    glDeleteProgram(instance->program);
    delete instance;
    return ffUInt(FF_SUCCESS);
}

}  // namespace

FF_EXPORT FFMixed FF_CALL plugMain(uint32_t code, FFMixed input, void* instanceHandle) {
    auto* instance = static_cast<Instance*>(instanceHandle);
    switch (code) {
    case FF_GET_INFO: return ffPointer(&gInfo);
    case FF_GET_EXTENDED_INFO: return ffPointer(&gExtended);
    case FF_INITIALISE_V2:
    case FF_DEINITIALISE: return ffUInt(FF_SUCCESS);
    case FF_GET_PLUGIN_CAPS:
        if (input.UIntValue == FF_CAP_MINIMUM_INPUT_FRAMES || input.UIntValue == FF_CAP_MAXIMUM_INPUT_FRAMES)
            return ffUInt(1);
        return ffUInt(FF_FALSE);
    case FF_GET_NUM_PARAMETERS: return ffUInt(0);
    case FF_INSTANTIATE_GL: return instantiate(static_cast<const FFGLViewport*>(input.PointerValue));
    case FF_PROCESS_OPENGL:
        return instance ? process(instance, static_cast<const FFGLFrame*>(input.PointerValue)) : ffUInt(FF_FAIL);
    case FF_DEINSTANTIATE_GL: return instance ? deinstantiate(instance) : ffUInt(FF_FAIL);
    case FF_RESIZE:
    case FF_CONNECT:
    case FF_DISCONNECT: return ffUInt(instance ? FF_SUCCESS : FF_FAIL);
    default: return ffUInt(FF_FAIL);
    }
}
