// Glintary: turns the input picture into a grid of glittering, palette-coloured dots with
// sparkles, rim light, bloom, light rays and a halo.
#pragma once

#include <cstdint>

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

    // FFGL indices handed out by the registry, in declaration order. Colour controls keep the
    // index of their red entry; green and blue follow.
    struct Params {
        int32_t dotSize, dotShape, gap, brightness, contrast, threshold, darkDots;
        int32_t palette, colorA, colorB, hueShift;
        int32_t sparkles, sparkleSize, twinkleSpeed, sparkleColor;
        int32_t bloom, rimLight, rimColor, lightRays, raysX, raysY, haloRing, haloSize, haloY;
        int32_t mixOriginal, alpha;
    };
    const Params& params() const { return params_; }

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

    Params params_{};
};
