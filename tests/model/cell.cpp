#include "tests/model/cell.h"

namespace model {

std::array<Vec2, 4> cellTaps(const CellUniforms& u, Vec2 vUV) {
    const Vec2 c = vUV * u.maxUV;                         // 1. cell centre in texture coordinates
    const Vec2 o = u.cellPx / u.inRes * 0.25f * u.maxUV;  // 2. quarter cell, per axis
    // 3. the centres of the four quadrants
    return {c + Vec2(-o.x, -o.y), c + Vec2(o.x, -o.y), c + Vec2(-o.x, o.y), c + Vec2(o.x, o.y)};
}

Vec4 cellFragment(const CellUniforms& u, const TextureRef& input, Vec2 vUV) {
    const std::array<Vec2, 4> t = cellTaps(u, vUV);
    // 4. averaged on all four channels
    const Vec4 s = sample(input, t[0]) + sample(input, t[1]) + sample(input, t[2]) + sample(input, t[3]);
    return s * 0.25f;
}

Image renderCellProgram(const CellUniforms& u, const TextureRef& input, int cols, int rows) {
    return renderTarget(cols, rows, [&](const Fragment& f) { return cellFragment(u, input, f.uv); });
}

}  // namespace model
