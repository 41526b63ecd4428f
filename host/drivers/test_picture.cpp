#include "host/drivers/test_picture.h"

#include <algorithm>
#include <vector>

namespace host::drivers {

InputTexture makeTestPicture(const GlApi& gl, int width, int height, int allocatedWidth, int allocatedHeight) {
    const int cell = std::max(2, std::min(width, height) / 8);  // checker squares
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
            p[1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
            p[2] = ((x / cell + y / cell) % 2) ? 250 : 10;
            p[3] = x < width / 8 ? 0 : 255;
        }
    InputTexture picture;
    picture.create(gl, width, height, allocatedWidth, allocatedHeight, GL_RGBA8, pixels.data());
    return picture;
}

}  // namespace host::drivers
