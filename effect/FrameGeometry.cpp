#include "effect/FrameGeometry.h"

#include <cmath>

namespace glintary {

namespace {

constexpr int32_t kMaxCells = 4096;  // the cell map's limit per axis
constexpr int32_t kMaxGlowWidth = 480;
constexpr int32_t kMinGlowSide = 8;

int32_t clampCells(float count) {
    // Truncation after the ceiling; a NaN or huge quotient lands on the limits.
    if (!(count >= 1.0f)) return 1;
    if (count >= static_cast<float>(kMaxCells)) return kMaxCells;
    return static_cast<int32_t>(count);
}

}  // namespace

float cellSize(float dotSize, int32_t outputHeight) {
    float c = dotSize * static_cast<float>(outputHeight);
    return c > 2.0f ? c : 2.0f;  // also catches NaN
}

GridSize cellGrid(int32_t outputWidth, int32_t outputHeight, float c) {
    return GridSize{clampCells(std::ceil(static_cast<float>(outputWidth) / c)),
                    clampCells(std::ceil(static_cast<float>(outputHeight) / c))};
}

GridSize glowSize(int32_t outputWidth, int32_t outputHeight) {
    int32_t gw = outputWidth >= 1920 ? kMaxGlowWidth : (outputWidth < 36 ? kMinGlowSide : outputWidth / 4);
    double proportional = static_cast<double>(outputHeight) * gw / static_cast<double>(outputWidth);
    int32_t gh = static_cast<int32_t>(std::round(proportional));  // halves away from zero
    return GridSize{gw, gh < kMinGlowSide ? kMinGlowSide : gh};
}

int32_t optionToInt(float value) {
    float limited = std::fmin(std::fmax(value, -100000000.0f), 100000000.0f);
    return static_cast<int32_t>(std::round(limited));
}

float uniformTime(double seconds) { return static_cast<float>(std::fmod(seconds, 1000.0)); }

}  // namespace glintary
