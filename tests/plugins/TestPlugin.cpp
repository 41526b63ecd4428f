/*
 * Implements an effect whose GL work is minimal and whose hooks count their calls. The constructor
 * registers the parameters, and renderFrame reads them back through the testplugin indices, so the
 * order of registration has to match those constants. buildPrograms fills the four GL handles,
 * releaseGL deletes and zeroes them, and renderFrame either just clears the target or also binds
 * those objects to leave the context dirty.
 */
#include "tests/plugins/TestPlugin.h"

#include <GL/glew.h>

#include "tests/plugins/TestPluginApi.h"

namespace {

const fx::PluginDescriptor kTestDescriptor = {
    "FXTS", "Fx Test Plugin", "Fx Test Plugin", "fx-test-plugin", "0.1.0", 0, "Framework test effect",
};

GLuint compileTrivialProgram() {
    static const char* kVs = "#version 410 core\nvoid main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
    static const char* kFs = "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    GLuint vs = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(vs, 1, &kVs, nullptr);
    glCompileShader(vs);
    GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(fs, 1, &kFs, nullptr);
    glCompileShader(fs);
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // The shaders are still attached, so GL only flags them here and frees them with the program;
    // releaseGL therefore needs to delete the program alone.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

}  // namespace

bool TestPlugin::buildFails = false;

TestPlugin::TestPlugin() : fx::FxPlugin(kTestDescriptor) {
    addFloatParam("Amount", 0.5f, 0.0f, 1.0f, "Main");
    addFloatParam("Size", 24.0f, 4.0f, 64.0f, "Main");
    addOptionParam("Shape", {"Square", "Round", "Diamond", "Plus"}, 2, "Main");
    addColorParam("Tint", 1.0f, 0.5f, 0.25f, "Color");

    // A text and an integer parameter, registered through the layer directly: the framework's
    // registration calls have no such kinds, but its registry must handle them.
    uint32_t label = static_cast<uint32_t>(addValueSlot(FF_TYPE_TEXT, 0.0f));
    SetTextParamInfo(label, "Label", FF_TYPE_TEXT, "hello");
    textValues[label] = "hello";  // the value already present when the host applies the default
    uint32_t steps = static_cast<uint32_t>(addValueSlot(FF_TYPE_INTEGER, 3.0f));
    SetParamInfo(steps, "Steps", FF_TYPE_INTEGER, 3.0f);
    SetParamRange(steps, 0.0f, 10.0f);

    addFloatParam("Dirty State", 0.0f, 0.0f, 1.0f, "Debug");
}

bool TestPlugin::buildPrograms() {
    ++builds;
    // The attempt is already counted, and no GL object exists yet, so a failed build leaves the
    // handles unchanged.
    if (buildFails) return false;
    program = compileTrivialProgram();
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The null pointer allocates storage without filling it, which is enough for a framebuffer
    // attachment.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glGenBuffers(1, &buffer);
    // Bindings are left as they are: the framework resets them after the hook.
    return true;
}

void TestPlugin::releaseGL() {
    ++releases;
    if (program != 0) glDeleteProgram(program);
    if (texture != 0) glDeleteTextures(1, &texture);
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    if (buffer != 0) glDeleteBuffers(1, &buffer);
    // Zero marks a handle as not created, so a repeated call, or one after a failed first build,
    // raises the counter but deletes nothing.
    program = texture = framebuffer = buffer = 0;
}

void TestPlugin::renderFrame() {
    ++renders;
    float amount = valueAt(testplugin::kAmount);
    // Colour is premultiplied by the amount, which is also the alpha: the defaults, tint 1, 0.5,
    // 0.25 and amount 0.5, clear to 0.5, 0.25, 0.125, 0.5.
    glClearColor(valueAt(testplugin::kTint) * amount, valueAt(testplugin::kTint + 1) * amount,
                 valueAt(testplugin::kTint + 2) * amount, amount);
    glClear(GL_COLOR_BUFFER_BIT);

    // Runs after the clear, because the framebuffer bound below would otherwise receive it.
    if (valueAt(testplugin::kDirty) > 0.5f) {
        // Leave behind every binding the framework promises to reset.
        for (int unit = 0; unit < 8; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, texture);
        }
        // The loop ends on unit 7; unit 5 is likewise not the default active unit.
        glActiveTexture(GL_TEXTURE5);
        glUseProgram(program);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        // While an unpack buffer is bound, GL takes the pointer of a texture upload as an offset
        // into it.
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquation(GL_MAX);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(1, 1, 2, 2);
    }
}

void TestPlugin::textParameterChanged(uint32_t) { ++textChanges; }
