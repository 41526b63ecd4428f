// The sizes and integer values a Glintary frame derives from the output size and the parameters.
#pragma once

#include <cstdint>

namespace glintary {

struct GridSize {
    int32_t cols;
    int32_t rows;
};

// Cell size in output pixels: "Dot Size" x output height, at least 2 (also for NaN).
float cellSize(float dotSize, int32_t outputHeight);

// Cells needed to cover the output, ceil(W / c) x ceil(H / c), each clamped to 1..4096.
GridSize cellGrid(int32_t outputWidth, int32_t outputHeight, float cellSize);

// The glow layers' size: a quarter of the output width, at most 480 and at least 8 pixels wide,
// in the output's proportions and at least 8 pixels tall.
GridSize glowSize(int32_t outputWidth, int32_t outputHeight);

// An option value as an integer uniform: limited to +-1e8, rounded half away from zero.
int32_t optionToInt(float value);

// The animation time a frame sends: T modulo 1000 in double precision, then single.
float uniformTime(double seconds);

}  // namespace glintary
