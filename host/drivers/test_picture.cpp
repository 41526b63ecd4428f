/*
 * A fixed picture is computed pixel by pixel from formulas and, for GL, turned upside down and
 * uploaded. drawTestPicture works in coordinates from 0 to 1, so the layout scales with the size,
 * and horizontal distances are multiplied by width / height where a shape must keep its
 * proportions. makeTestPicture reverses the rows and hands them to an InputTexture with a separate
 * allocated size.
 */
#include "host/drivers/test_picture.h"

#include <algorithm>
#include <cmath>

namespace host::drivers {

std::vector<uint8_t> drawTestPicture(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const uint8_t bars[6][3] = {{235, 40, 40},  {245, 200, 30}, {40, 200, 70},
                                {30, 190, 230}, {60, 70, 235},  {220, 60, 200}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Sampled at the pixel centre: four columns give u = 0.125, 0.375, 0.625 and 0.875.
            const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
            uint8_t* px = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            float r, g, b;
            if (v < 0.34f) {  // colour bars with hard edges
                // u = 0.5 selects bar 3. The minimum keeps the index inside the table should u
                // round up to 1.
                const uint8_t* bar = bars[std::min(5, static_cast<int>(u * 6.0f))];
                r = bar[0] / 255.0f, g = bar[1] / 255.0f, b = bar[2] / 255.0f;
            } else if (v < 0.67f) {  // a hue sweep across, fading to black downwards
                // Falls from 1 at v = 0.34 to 0 at v = 0.67, so the sweep starts at full
                // brightness and ends in black.
                const float fade = 1.0f - (v - 0.34f) / 0.33f;
                // The three cosines are a third of a turn apart: red peaks at u = 0, green near
                // one third and blue near two thirds.
                r = fade * (0.5f + 0.5f * std::cos(6.2831853f * (u + 0.0f)));
                g = fade * (0.5f + 0.5f * std::cos(6.2831853f * (u - 0.333f)));
                b = fade * (0.5f + 0.5f * std::cos(6.2831853f * (u - 0.667f)));
            } else {  // grey ramp with a bright disc and a dark square on it
                const float grey = u;
                r = g = b = grey;
                // Measured in picture heights on both axes, so the disc stays round: at 160x90 its
                // radius is 9 pixels.
                const float dx = (u - 0.3f) * w / h, dy = v - 0.83f;
                if (dx * dx + dy * dy < 0.1f * 0.1f) r = g = b = 1.0f;
                if (std::fabs(u - 0.7f) * w / h < 0.08f && std::fabs(v - 0.83f) < 0.08f) r = g = b = 0.05f;
            }
            px[0] = static_cast<uint8_t>(std::lround(std::clamp(r, 0.0f, 1.0f) * 255.0f));
            px[1] = static_cast<uint8_t>(std::lround(std::clamp(g, 0.0f, 1.0f) * 255.0f));
            px[2] = static_cast<uint8_t>(std::lround(std::clamp(b, 0.0f, 1.0f) * 255.0f));
            // The top-right corner fades out to fully transparent.
            const float cx = (1.0f - u) * w / h, cy = v;
            const float corner = std::sqrt(cx * cx + cy * cy);
            // Alpha is 0 up to a distance of 0.12 heights from the corner and full from 0.22 on;
            // at 0.17 it is about half.
            px[3] = static_cast<uint8_t>(std::lround(std::clamp((corner - 0.12f) / 0.1f, 0.0f, 1.0f) * 255.0f));
            // Partly transparent pixels keep their full colour, as straight alpha requires; only
            // fully transparent ones turn black.
            if (px[3] == 0) px[0] = px[1] = px[2] = 0;
        }
    }
    return rgba;
}

InputTexture makeTestPicture(const GlApi& gl, int width, int height, int allocatedWidth, int allocatedHeight) {
    const std::vector<uint8_t> topFirst = drawTestPicture(width, height);
    std::vector<uint8_t> bottomFirst(topFirst.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Row 0 of the drawn picture becomes the last row, since GL counts rows from the bottom.
    for (int y = 0; y < height; ++y) std::copy_n(&topFirst[y * row], row, &bottomFirst[(height - 1 - y) * row]);
    InputTexture picture;
    picture.create(gl, width, height, allocatedWidth, allocatedHeight, GL_RGBA8, bottomFirst.data());
    return picture;
}

}  // namespace host::drivers
