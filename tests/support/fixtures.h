// Deterministic pictures for the program tests.
#pragma once

#include <cstdint>

#include "tests/model/sampling.h"

namespace progtest {

// A small deterministic generator (splitmix64), so every run draws the same pictures.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next();
    float uniform(float lo, float hi);  // in [lo, hi)

private:
    uint64_t state_;
};

// Every texel drawn independently: colour channels in [lo, hi), alpha in [alphaLo, alphaHi).
// Neighbouring texels differ by a sizeable amount on average, so a tap that lands on the wrong
// spot, or a weight that is wrong, shows in the result.
model::Image noiseImage(int width, int height, uint64_t seed, float lo, float hi, float alphaLo = 1.0f,
                        float alphaHi = 1.0f);

// Kinds of cell maps for the final composite.
enum class CellMapKind {
    Mixed,         // random colours: a quarter of the cells dark (luma below 0.06), the rest spread
                   // over the whole range, so dots, thresholds and rim edges all occur
    BrightBorder,  // as Mixed, but the outermost ring of cells is bright (luma near 0.9)
    Uniform,       // one colour everywhere: no luminance edge anywhere
};

// A cell map of cols x rows texels as the cell pass stores it: RGBA8 values k / 255 (through the
// model's quantiser).
model::Image cellMapFixture(int cols, int rows, uint64_t seed, CellMapKind kind);

// True when no pixel centre of a size-wide axis lies within `margin` cell units of a cell edge
// for cells of `cell` pixels: the cell a centre belongs to is then not decided by the last bit
// of the division (a geometry tie, which no model can predict).
bool centresClearOfEdges(int size, float cell, float margin);

}  // namespace progtest
