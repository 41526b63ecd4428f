#include "media/picture.h"
#include "common/replace_file.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

namespace tools {

namespace {

constexpr int kMaxSide = 16384;  // beyond any GL texture limit a host offers

}  // namespace

bool loadPicture(const std::string& path, Picture* picture, std::string* error) {
    int width = 0, height = 0, channels = 0;
    if (!stbi_info(path.c_str(), &width, &height, &channels)) {
        FILE* probe = std::fopen(path.c_str(), "rb");
        if (probe == nullptr) {
            *error = "cannot read '" + path + "': " + std::strerror(errno);
        } else {
            std::fclose(probe);
            *error = "cannot read '" + path + "': not a PNG or JPEG picture";
        }
        return false;
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        *error = "cannot read '" + path + "': " + std::to_string(width) + "x" + std::to_string(height) +
                 " is outside 1x1 to 16384x16384";
        return false;
    }
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (data == nullptr) {
        *error = "cannot read '" + path + "': " + stbi_failure_reason();
        return false;
    }
    picture->width = width;
    picture->height = height;
    picture->rgba.assign(data, data + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(data);
    return true;
}

bool writePng(const std::string& path, const Picture& picture, std::string* error) {
    const std::string temporary = path + ".partial-" + std::to_string(getpid());
    if (!stbi_write_png(temporary.c_str(), picture.width, picture.height, 4, picture.rgba.data(), picture.width * 4)) {
        std::remove(temporary.c_str());
        FILE* probe = std::fopen(temporary.c_str(), "wb");
        *error = "cannot write '" + path + "': " + (probe == nullptr ? std::strerror(errno) : "PNG encoding failed");
        if (probe != nullptr) {
            std::fclose(probe);
            std::remove(temporary.c_str());
        }
        return false;
    }
    std::string why;
    if (!replaceFile(temporary, path, &why)) {
        *error = "cannot write '" + path + "': " + why;
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

Picture makeTestPicture(int width, int height) {
    Picture p;
    p.width = width;
    p.height = height;
    p.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const uint8_t bars[6][3] = {{235, 40, 40},  {245, 200, 30}, {40, 200, 70},
                                {30, 190, 230}, {60, 70, 235},  {220, 60, 200}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
            uint8_t* px = p.pixel(x, y);
            float r, g, b;
            if (v < 0.34f) {  // colour bars with hard edges
                const uint8_t* bar = bars[std::min(5, static_cast<int>(u * 6.0f))];
                r = bar[0] / 255.0f, g = bar[1] / 255.0f, b = bar[2] / 255.0f;
            } else if (v < 0.67f) {  // a hue sweep across, fading to black downwards
                const float fade = 1.0f - (v - 0.34f) / 0.33f;
                r = fade * (0.5f + 0.5f * std::cos(6.2831853f * (u + 0.0f)));
                g = fade * (0.5f + 0.5f * std::cos(6.2831853f * (u - 0.333f)));
                b = fade * (0.5f + 0.5f * std::cos(6.2831853f * (u - 0.667f)));
            } else {  // grey ramp with a bright disc and a dark square on it
                const float grey = u;
                r = g = b = grey;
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
            px[3] = static_cast<uint8_t>(std::lround(std::clamp((corner - 0.12f) / 0.1f, 0.0f, 1.0f) * 255.0f));
            if (px[3] == 0) px[0] = px[1] = px[2] = 0;
        }
    }
    return p;
}

}  // namespace tools
