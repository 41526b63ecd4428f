// The cell program "glintary-cell": averages the input over each dot cell.
#pragma once

#include <array>

#include "tests/model/sampling.h"
#include "tests/model/vertex.h"

namespace model {

struct CellUniforms {
    Vec2 maxUV{1.0f, 1.0f};   // uMaxUV: used fraction of the input texture per axis
    Vec2 inRes{1.0f, 1.0f};   // uInRes: input picture size in pixels (each at least 1)
    Vec2 cellPx{1.0f, 1.0f};  // uCellPx: one cell's size in input pixels
};

// One fragment: four taps at the centres of the cell's quadrants, averaged (alpha too).
//   c = vUV * uMaxUV                          cell centre in input-texture coordinates
//   o = uCellPx / uInRes * 0.25 * uMaxUV      a quarter of the cell, per axis
//   out = (tap(c-o.x,c-o.y) + tap(c+o.x,c-o.y) + tap(c-o.x,c+o.y) + tap(c+o.x,c+o.y)) * 0.25
Vec4 cellFragment(const CellUniforms& u, const TextureRef& input, Vec2 vUV);

// The four texture coordinates the fragment at vUV samples, in the order they are summed.
std::array<Vec2, 4> cellTaps(const CellUniforms& u, Vec2 vUV);

// The whole cell map target, cols x rows, as the program writes it (float, before the RGBA8
// storage; the pipeline quantises it).
Image renderCellProgram(const CellUniforms& u, const TextureRef& input, int cols, int rows);

}  // namespace model
