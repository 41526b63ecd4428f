// The glow passes: a four-pass bloom blur of the input's bright parts and, when "Light Rays" is
// on, a radial smear of the bloom towards the rays centre. Both run at the reduced glow size, at
// most 480 pixels wide, so their cost stays flat on large outputs.
#include <GL/glew.h>

#include <cstddef>

#include "effect/FrameGeometry.h"
#include "effect/Glintary.h"
#include "effect/UniformUpload.h"

namespace {

constexpr float kBrightPassThreshold = 0.68f;
constexpr float kNoThreshold = -1.0f;
constexpr float kRaysLength = 0.85f;
constexpr std::size_t kRaysX = glintary::controlRow("Rays X");
constexpr std::size_t kRaysY = glintary::controlRow("Rays Y");

}  // namespace

using glintary::setUniform;

void Glintary::renderGlow(bool withRays) {
    const glintary::GridSize glow = glintary::glowSize(outputWidth, outputHeight);
    const float gw = static_cast<float>(glow.cols);
    const float gh = static_cast<float>(glow.rows);

    // A target that cannot be completed (a size past the driver's limit) is logged and released
    // by ensure. Its passes are skipped rather than drawn with framebuffer 0 bound, which is the
    // host's window or, in a context without one, no framebuffer at all (a GL error for the host).
    // The final composite then samples texture 0 (black): the frame completes without that layer,
    // and the next frame tries again.
    const bool scratchUsable = bloomScratch.ensure(glow.cols, glow.rows, GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE);
    const bool bloomUsable = bloomTarget.ensure(glow.cols, glow.rows, GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE);
    if (scratchUsable && bloomUsable) {
        glUseProgram(blurProgram.id);
        setUniform(blurProgram, "uRes", gw, gh);

        struct BlurPass {
            fx::RenderTarget& target;
            GLuint source;
            float srcScaleX, srcScaleY;  // used fraction of the source
            float dirX, dirY;
            bool setsThreshold;
            float threshold;
        };
        // Horizontal with the bright-pass, vertical without, then both again at twice the step.
        // Pass 1 reads only the used part of the input (a host may hand it in a larger
        // allocation); the glow targets are used whole.
        const BlurPass passes[] = {
            {bloomScratch, inputTexture, inputMaxU, inputMaxV, 1.0f / gw, 0.0f, true, kBrightPassThreshold},
            {bloomTarget, bloomScratch.texture.id, 1.0f, 1.0f, 0.0f, 1.0f / gh, true, kNoThreshold},
            {bloomScratch, bloomTarget.texture.id, 1.0f, 1.0f, 2.0f / gw, 0.0f, false, 0.0f},
            {bloomTarget, bloomScratch.texture.id, 1.0f, 1.0f, 0.0f, 2.0f / gh, false, 0.0f},
        };
        for (const BlurPass& pass : passes) {
            pass.target.bind();
            blurProgram.bindTexture("uSrc", 0, pass.source);
            setUniform(blurProgram, "uSrcScale", pass.srcScaleX, pass.srcScaleY);
            setUniform(blurProgram, "uDir", pass.dirX, pass.dirY);
            if (pass.setsThreshold) setUniform(blurProgram, "uThresh", pass.threshold);
            glDrawArrays(GL_TRIANGLES, 0, 3);  // the cell pass left the shared vertex array bound
        }
    } else {
        bloomScratch.release();  // no bloom from an earlier frame either: without both there is none
        bloomTarget.release();
    }

    if (!withRays) return;
    const bool raysUsable = raysTarget.ensure(glow.cols, glow.rows, GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE);
    if (!raysUsable) return;
    raysTarget.bind();
    glUseProgram(raysProgram.id);
    setUniform(raysProgram, "uRes", gw, gh);
    raysProgram.bindTexture("uSrc", 0, bloomTarget.texture.id);
    // "Rays Y" counts from the top; texture coordinates count upwards.
    setUniform(raysProgram, "uCenter", controlValue(kRaysX), 1.0f - controlValue(kRaysY));
    setUniform(raysProgram, "uLen", kRaysLength);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}
