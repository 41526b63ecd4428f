#include "bench/passthrough/Passthrough.h"

#include <GL/glew.h>

#include "gl/TextureUnits.h"
#include "shaders/FrameworkShaders.h"

namespace {

const fx::PluginDescriptor kDescriptor = {
    "PSTH", "Passthrough", "Passthrough", "passthrough", "1.0.0", 0, "Copies its input",
};

// The used part of the input, stretched over the output.
const char* const kCopyFS = R"(#version 410 core
uniform sampler2D uIn;
uniform vec2 uMaxUV;
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = texture(uIn, vUV * uMaxUV); }
)";

}  // namespace

Passthrough::Passthrough() : fx::FxPlugin(kDescriptor) {}

bool Passthrough::buildPrograms() { return copy_.build(fx::kFullscreenVS, kCopyFS, "passthrough-copy"); }

void Passthrough::releaseGL() { copy_.release(); }

void Passthrough::renderFrame() {
    if (inputTexture == 0) return;
    glUseProgram(copy_.id);
    copy_.bindTexture("uIn", 0, inputTexture);
    const GLint maxUV = copy_.uniformLocation("uMaxUV");
    if (maxUV >= 0) glUniform2f(maxUV, inputMaxU, inputMaxV);
    drawFullscreen(copy_);  // the framework's draw: output size to "uRes", the shared vertex array
    fx::unbindTexture(0);
    glUseProgram(0);
}
