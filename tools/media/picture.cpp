/*
 * Loads, saves and generates RGBA pictures, with stb doing the PNG and JPEG work. Loading checks
 * the size in the header before it decodes, and fills the caller's picture only once decoding has
 * succeeded. Saving goes through a temporary file that is removed again on failure.
 */
#include "media/picture.h"
#include "common/replace_file.h"

#include "host/drivers/test_picture.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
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
        // stbi_info fails alike for a file that won't open and for one it can't parse; opening the
        // file here tells the two apart and gives errno for the message.
        FILE* probe = std::fopen(path.c_str(), "rb");
        if (probe == nullptr) {
            *error = "cannot read '" + path + "': " + std::strerror(errno);
        } else {
            std::fclose(probe);
            *error = "cannot read '" + path + "': not a PNG or JPEG picture";
        }
        return false;
    }
    // Checked before decoding, so an oversized picture is refused before its pixels are allocated.
    // At the limit the pixels take 16384 * 16384 * 4 = 2^30 bytes.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        *error = "cannot read '" + path + "': " + std::to_string(width) + "x" + std::to_string(height) +
                 " is outside 1x1 to 16384x16384";
        return false;
    }
    // The final 4 makes stb deliver RGBA whatever the file holds; channels still receives the
    // file's own count.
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
    // The process id keeps two programs that write the same path from sharing a temporary file.
    const std::string temporary = path + ".partial-" + std::to_string(getpid());
    if (!stbi_write_png(temporary.c_str(), picture.width, picture.height, 4, picture.rgba.data(), picture.width * 4)) {
        std::remove(temporary.c_str());
        // stb reports only that it failed, so reopening the file shows whether the system refuses
        // the write. The attempt itself creates an empty file, which is removed below.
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
    p.rgba = host::drivers::drawTestPicture(width, height);
    return p;
}

Picture makeTurnedTestPicture(int width, int height) {
    Picture p = makeTestPicture(width, height);
    std::reverse(p.rgba.begin(), p.rgba.end());  // half a turn, each pixel now ABGR
    // A pixel 10, 20, 30, 255 arrives here as 255, 30, 20, 10; the first two swaps restore it and
    // the third gives 30, 20, 10, 255.
    for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
        std::swap(p.rgba[i], p.rgba[i + 3]);  // RGBA again, then red and blue swapped
        std::swap(p.rgba[i + 1], p.rgba[i + 2]);
        std::swap(p.rgba[i], p.rgba[i + 2]);
    }
    return p;
}

}  // namespace tools
