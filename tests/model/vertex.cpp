#include "tests/model/vertex.h"

namespace model {

Fragment fragmentAt(int x, int y, int W, int H) {
    Fragment f;
    const float cx = static_cast<float>(x) + 0.5f;  // pixel centre, columns from the left
    const float cy = static_cast<float>(y) + 0.5f;  // pixel centre, GL rows from the bottom
    f.uv = Vec2(cx / static_cast<float>(W), cy / static_cast<float>(H));
    f.pix = Vec2(cx, static_cast<float>(H) - cy);  // flip to y down
    return f;
}

Image renderTarget(int W, int H, const std::function<Vec4(const Fragment&)>& shade) {
    Image out(W, H);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) out.at(x, y) = shade(fragmentAt(x, y, W, H));
    }
    return out;
}

}  // namespace model
