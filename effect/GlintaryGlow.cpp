// The glow passes: a four-pass bloom blur of the input's bright parts and, when "Light Rays" is
// on, a radial smear of the bloom towards the rays centre. Both run at the reduced glow size, at
// most 480 pixels wide, so their cost stays flat on large outputs.
#include <GL/glew.h>

#include "effect/FrameGeometry.h"
#include "effect/Glintary.h"
#include "effect/UniformUpload.h"

namespace {

constexpr float kBrightPassThreshold = 0.68f;
constexpr float kNoThreshold = -1.0f;
constexpr float kRaysLength = 0.85f;

}  // namespace

using glintary::setUniform;

void Glintary::renderGlow(bool withRays) {
    const glintary::GridSize glow = glintary::glowSize(outputWidth, outputHeight);
    const float gw = static_cast<float>(glow.cols);
    const float gh = static_cast<float>(glow.rows);

    // A target that cannot be completed is released by ensure: its passes then draw nothing and
    // its readers sample texture 0 (black), so the frame completes without that layer.
    bloomScratch.ensure(glow.cols, glow.rows, GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE);
    bloomTarget.ensure(glow.cols, glow.rows, GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE);

    glUseProgram(blurProgram.id);
    setUniform(blurProgram, "uRes", gw, gh);

    struct BlurPass {
        fx::RenderTarget& target;
        GLuint source;
        float dirX, dirY;
        bool setsThreshold;
        float threshold;
    };
    // Horizontal with the bright-pass, vertical without, then both again at twice the step.
    // Pass 1 reads the whole input texture, not only its used part.
    const BlurPass passes[] = {
        {bloomScratch, inputTexture, 1.0f / gw, 0.0f, true, kBrightPassThreshold},
        {bloomTarget, bloomScratch.texture.id, 0.0f, 1.0f / gh, true, kNoThreshold},
        {bloomScratch, bloomTarget.texture.id, 2.0f / gw, 0.0f, false, 0.0f},
        {bloomTarget, bloomScratch.texture.id, 0.0f, 2.0f / gh, false, 0.0f},
    };
    for (const BlurPass& pass : passes) {
        pass.target.bind();
        blurProgram.bindTexture("uSrc", 0, pass.source);
        setUniform(blurProgram, "uDir", pass.dirX, pass.dirY);
        if (pass.setsThreshold) setUniform(blurProgram, "uThresh", pass.threshold);
        glDrawArrays(GL_TRIANGLES, 0, 3);  // the cell pass left the shared vertex array bound
    }

    if (!withRays) return;
    raysTarget.ensure(glow.cols, glow.rows, GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE);
    raysTarget.bind();
    glUseProgram(raysProgram.id);
    setUniform(raysProgram, "uRes", gw, gh);
    raysProgram.bindTexture("uSrc", 0, bloomTarget.texture.id);
    // "Rays Y" counts from the top; texture coordinates count upwards.
    setUniform(raysProgram, "uCenter", valueAt(params_.raysX), 1.0f - valueAt(params_.raysY));
    setUniform(raysProgram, "uLen", kRaysLength);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}
