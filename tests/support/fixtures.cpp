/*
 * Draws repeatable test pictures from a seed. Each fixture builds its own generator, so its pixels
 * depend on the arguments alone and not on which fixtures ran before. The sequence of draws is
 * part of the result: an added, dropped or reordered draw changes the values after it.
 */
#include "tests/support/fixtures.h"

#include <cmath>

namespace progtest {

uint64_t Random::next() {
    // The state moves by a fixed step and the mixing below works on a copy, so the n-th value
    // depends only on the seed and n.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float Random::uniform(float lo, float hi) {
    // Dropping 11 bits leaves 53, which a double holds exactly; the divisor is 2^53.
    const double u = static_cast<double>(next() >> 11) / 9007199254740992.0;  // [0, 1)
    return static_cast<float>(lo + (hi - lo) * u);
}

model::Image noiseImage(int width, int height, uint64_t seed, float lo, float hi, float alphaLo, float alphaHi) {
    Random random(seed);
    model::Image image(width, height);
    for (model::Vec4& t : image.texels) {
        t.x = random.uniform(lo, hi);
        t.y = random.uniform(lo, hi);
        t.z = random.uniform(lo, hi);
        // Equal alpha bounds take no draw, so an opaque picture uses three draws per texel and one
        // with varying alpha uses four. The same seed therefore gives different colours in the two
        // cases.
        t.w = alphaLo == alphaHi ? alphaLo : random.uniform(alphaLo, alphaHi);
    }
    return image;
}

model::Image cellMapFixture(int cols, int rows, uint64_t seed, CellMapKind kind) {
    Random random(seed);
    model::Image cells(cols, rows);
    const model::Vec4 uniformColour(0.55f, 0.62f, 0.4f, 1.0f);
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            model::Vec4 c;
            if (kind == CellMapKind::Uniform) {
                c = uniformColour;
            } else if (kind == CellMapKind::BrightBorder && (i == 0 || j == 0 || i == cols - 1 || j == rows - 1)) {
                c = model::Vec4(random.uniform(0.85f, 0.95f), random.uniform(0.88f, 0.95f), random.uniform(0.8f, 1.0f),
                                1.0f);
            } else if (random.uniform(0.0f, 1.0f) < 0.25f) {
                c = model::Vec4(random.uniform(0.0f, 0.06f), random.uniform(0.0f, 0.06f), random.uniform(0.0f, 0.06f),
                                1.0f);
            } else {
                // A grey level with a random tint, so luma covers 0..1 and hues vary.
                const float level = random.uniform(0.05f, 1.0f);
                c.x = level * random.uniform(0.6f, 1.0f);
                c.y = level * random.uniform(0.6f, 1.0f);
                c.z = level * random.uniform(0.3f, 1.0f);
                c.w = 1.0f;
            }
            cells.at(i, j) = c;
        }
    }
    return model::quantizeRgba8(cells);
}

bool centresClearOfEdges(int size, float cell, float margin) {
    for (int x = 0; x < size; ++x) {
        // The pixel centre in cell units; whole numbers are cell edges. With cell 2 the centres
        // fall at 0.25, 0.75, 1.25 and so on, each 0.25 from an edge, so a margin of 0.2 passes
        // and 0.3 fails.
        const float f = (static_cast<float>(x) + 0.5f) / cell;
        if (std::fabs(f - std::round(f)) < margin) return false;
    }
    return true;
}

}  // namespace progtest
