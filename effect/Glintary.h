// Glintary: turns the input picture into a grid of glittering, palette-coloured dots with
// sparkles, rim light, bloom, light rays and a halo.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "effect/GlintaryParameters.h"
#include "framework/FxPlugin.h"
#include "gl/RenderTarget.h"
#include "gl/ShaderProgram.h"

class Glintary : public fx::FxPlugin {
public:
    Glintary();
    ~Glintary() override;

    bool buildPrograms() override;
    void releaseGL() override;
    void renderFrame() override;

    // FFGL index the registry handed out for the control in row `row` of glintary::kControls
    // (for a colour, the index of its red entry; green and blue follow).
    int32_t parameterIndexOf(std::size_t row) const { return indices_[row]; }

    // Programs and targets, visible to in-process tests that read back what a frame left there.
    fx::ShaderProgram cellProgram;
    fx::ShaderProgram blurProgram;
    fx::ShaderProgram raysProgram;
    fx::ShaderProgram finalProgram;
    fx::RenderTarget cellMap;
    fx::RenderTarget bloomScratch;
    fx::RenderTarget bloomTarget;
    fx::RenderTarget raysTarget;

private:
    // Blurs the input's bright parts into the bloom target and, when `withRays`, smears the
    // result into the rays target; both at the reduced glow size.
    void renderGlow(bool withRays);
    void runCellPass(float cellSize, int32_t cols, int32_t rows);
    void runFinalComposite(float cellSize, int32_t cols, int32_t rows, bool glowRan, bool raysRan);
    // Fills the programs' uniform caches with every uniform a frame sets, logging any a linked
    // program lacks, so no frame asks GL for a location.
    void lookUpFrameUniforms();
    // Hands every control whose feed is a whole final-program uniform to that uniform.
    void setControlUniforms();

    // The value of the control in `row`; `component` 1 and 2 are a colour's green and blue.
    float controlValue(std::size_t row, int32_t component = 0) const { return valueAt(indices_[row] + component); }

    std::array<int32_t, glintary::kControlCount> indices_{};
};
