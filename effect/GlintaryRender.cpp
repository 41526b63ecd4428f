// One Glintary frame: the cell pass averages the input into the cell map, the glow passes (when
// "Bloom" or "Light Rays" is on) make the bloom and rays layers, and the final composite draws
// the dots over the host's framebuffer. No blending anywhere: every pass replaces its target.
#include <GL/glew.h>

#include <cmath>
#include <cstddef>

#include "effect/FrameGeometry.h"
#include "effect/Glintary.h"
#include "effect/UniformUpload.h"
#include "gl/TextureUnits.h"

using glintary::setUniform;

namespace {

// The final program's float parameters reach it limited to +-1e6: far beyond every declared range
// (the widest is 0 to 5), so a value sent in range arrives unchanged, yet automation gone wrong
// (the registry has already turned NaN and the infinities into 0, but 1e30 or the float limit come
// as they are) cannot push the products of its formulas past the float range, where the mix with
// the source turns inf - inf into NaN and hands the host NaN and infinite pixels.
constexpr float kValueBand = 1.0e6f;

float withinBand(float value) { return std::fmin(std::fmax(value, -kValueBand), kValueBand); }

// The controls a frame reads itself; the others reach the final program through the table.
constexpr std::size_t kDotSize = glintary::controlRow("Dot Size");
constexpr std::size_t kBloom = glintary::controlRow("Bloom");
constexpr std::size_t kLightRays = glintary::controlRow("Light Rays");
constexpr std::size_t kHaloSize = glintary::controlRow("Halo Size");
constexpr std::size_t kHaloY = glintary::controlRow("Halo Y");

}  // namespace

void Glintary::renderFrame() {
    if (inputTexture == 0) return;  // nothing to show; the host's framebuffer keeps its content

    const float c = glintary::cellSize(controlValue(kDotSize), outputHeight);
    const glintary::GridSize grid = glintary::cellGrid(outputWidth, outputHeight, c);
    const bool cellMapUsable = cellMap.ensure(grid.cols, grid.rows, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE);
    if (!cellMapUsable) return;  // logged and released; the host's framebuffer keeps its content

    runCellPass(c, grid.cols, grid.rows);

    const bool glowRan = controlValue(kBloom) > 0.0f || controlValue(kLightRays) > 0.0f;
    const bool raysRan = glowRan && controlValue(kLightRays) > 0.0f;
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
    setControlUniforms();
    setUniform(finalProgram, "uHaloP", 0.5f, withinBand(controlValue(kHaloY)),
               withinBand(controlValue(kHaloSize)));  // centred horizontally
    setUniform(finalProgram, "uTime", glintary::uniformTime(time));

    drawFullscreen(finalProgram);

    for (GLuint unit : {3u, 2u, 1u, 0u}) fx::unbindTexture(unit);
    glUseProgram(0);
}

void Glintary::setControlUniforms() {
    for (std::size_t row = 0; row < glintary::kControlCount; ++row) {
        const glintary::Control& control = glintary::kControls[row];
        if (control.feed != glintary::Feed::FinalUniform) continue;
        switch (control.kind) {
        case glintary::ControlKind::Float:
            setUniform(finalProgram, control.uniform, withinBand(controlValue(row)));
            break;
        case glintary::ControlKind::Option:
            setUniform(finalProgram, control.uniform, glintary::optionToInt(controlValue(row)));
            break;
        case glintary::ControlKind::Color:
            setUniform(finalProgram, control.uniform, withinBand(controlValue(row, 0)),
                       withinBand(controlValue(row, 1)), withinBand(controlValue(row, 2)));
            break;
        }
    }
}
