// One Glintary frame: the cell pass averages the input into the cell map, the glow passes (when
// "Bloom" or "Light Rays" is on) make the bloom and rays layers, and the final composite draws
// the dots over the host's framebuffer. No blending anywhere: every pass replaces its target.
#include <GL/glew.h>

#include <cmath>

#include "effect/FrameGeometry.h"
#include "effect/Glintary.h"
#include "effect/UniformUpload.h"
#include "gl/TextureUnits.h"

using glintary::setUniform;

void Glintary::renderFrame() {
    if (inputTexture == 0) return;  // nothing to show; the host's framebuffer keeps its content

    const float c = glintary::cellSize(valueAt(params_.dotSize), outputHeight);
    const glintary::GridSize grid = glintary::cellGrid(outputWidth, outputHeight, c);
    if (!cellMap.ensure(grid.cols, grid.rows, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE)) return;

    runCellPass(c, grid.cols, grid.rows);

    const bool glowRan = valueAt(params_.bloom) > 0.0f || valueAt(params_.lightRays) > 0.0f;
    const bool raysRan = glowRan && valueAt(params_.lightRays) > 0.0f;
    if (glowRan) renderGlow(raysRan);

    runFinalComposite(c, grid.cols, grid.rows, glowRan, raysRan);
}

void Glintary::runCellPass(float c, int32_t cols, int32_t rows) {
    cellMap.bind();  // its framebuffer, viewport (0, 0, cols, rows)
    glUseProgram(cellProgram.id);
    cellProgram.bindTexture("uIn", 0, inputTexture);
    setUniform(cellProgram, "uMaxUV", inputMaxU, inputMaxV);
    const float inW = static_cast<float>(inputWidth);
    const float inH = static_cast<float>(inputHeight);
    setUniform(cellProgram, "uInRes", inW > 1.0f ? inW : 1.0f, inH > 1.0f ? inH : 1.0f);
    // The cell size in input pixels: the input may differ from the output in size and shape.
    setUniform(cellProgram, "uCellPx", inW * c / static_cast<float>(outputWidth),
            inH * c / static_cast<float>(outputHeight));
    setUniform(cellProgram, "uRes", static_cast<float>(cols), static_cast<float>(rows));
    glBindVertexArray(vertexArray);  // stays bound for the glow passes
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void Glintary::runFinalComposite(float c, int32_t cols, int32_t rows, bool glowRan, bool raysRan) {
    const Params& p = params_;
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer);
    glViewport(0, 0, outputWidth, outputHeight);  // origin 0, 0: the whole host target
    glUseProgram(finalProgram.id);

    finalProgram.bindTexture("uIn", 0, inputTexture);
    finalProgram.bindTexture("uCells", 1, cellMap.texture.id);
    finalProgram.bindTexture("uBloom", 2, glowRan ? bloomTarget.texture.id : 0);
    finalProgram.bindTexture("uRays", 3, raysRan ? raysTarget.texture.id : 0);

    setUniform(finalProgram, "uMaxUV", inputMaxU, inputMaxV);
    setUniform(finalProgram, "uCellPx", c, c);
    setUniform(finalProgram, "uCells_", cols, rows);
    setUniform(finalProgram, "uShape", glintary::optionToInt(valueAt(p.dotShape)));
    setUniform(finalProgram, "uGap", valueAt(p.gap));
    setUniform(finalProgram, "uBright", valueAt(p.brightness));
    setUniform(finalProgram, "uContrast", valueAt(p.contrast));
    setUniform(finalProgram, "uThresh", valueAt(p.threshold));
    setUniform(finalProgram, "uDark", valueAt(p.darkDots));
    setUniform(finalProgram, "uPalette", glintary::optionToInt(valueAt(p.palette)));
    setUniform(finalProgram, "uColA", valueAt(p.colorA), valueAt(p.colorA + 1), valueAt(p.colorA + 2));
    setUniform(finalProgram, "uColB", valueAt(p.colorB), valueAt(p.colorB + 1), valueAt(p.colorB + 2));
    setUniform(finalProgram, "uHue", valueAt(p.hueShift));
    setUniform(finalProgram, "uSparkle", valueAt(p.sparkles));
    setUniform(finalProgram, "uSparkSize", valueAt(p.sparkleSize));
    setUniform(finalProgram, "uTwinkle", valueAt(p.twinkleSpeed));
    setUniform(finalProgram, "uSparkColor", glintary::optionToInt(valueAt(p.sparkleColor)));
    setUniform(finalProgram, "uBloomAmt", valueAt(p.bloom));
    setUniform(finalProgram, "uRim", valueAt(p.rimLight));
    setUniform(finalProgram, "uRimCol", valueAt(p.rimColor), valueAt(p.rimColor + 1), valueAt(p.rimColor + 2));
    setUniform(finalProgram, "uRaysAmt", valueAt(p.lightRays));
    setUniform(finalProgram, "uHalo", valueAt(p.haloRing));
    setUniform(finalProgram, "uHaloP", 0.5f, valueAt(p.haloY), valueAt(p.haloSize));  // centred horizontally
    setUniform(finalProgram, "uMix", valueAt(p.mixOriginal));
    setUniform(finalProgram, "uAlphaMode", glintary::optionToInt(valueAt(p.alpha)));
    setUniform(finalProgram, "uTime", glintary::uniformTime(time));

    drawFullscreen(finalProgram);

    for (GLuint unit : {3u, 2u, 1u, 0u}) fx::unbindTexture(unit);
    glUseProgram(0);
}
