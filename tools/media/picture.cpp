/*
 * Moves pictures between files and memory as 8-bit RGBA through the stb libraries, and builds the
 * two test pictures. Loading bounds the file's size and the picture's sides before any pixel is
 * decoded. Writing picks the format from the name, encodes the whole file in memory and only then
 * hands the bytes to the file writer. File functions report failure as false with a one-line
 * message in *error.
 */
#include "media/picture.h"
#include "common/picture_limits.h"
#include "common/read_file.h"
#include "common/replace_file.h"
#include "media/media_kind.h"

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

constexpr int kMaxSide = kMaxPictureSide;
// A compressed picture of the largest size is far smaller than its pixels; this bounds what is read.
constexpr std::size_t kMaxPictureBytes = std::size_t(kMaxSide) * kMaxSide * 4 + (std::size_t(1) << 20);
constexpr int kJpegQuality = 95;

}  // namespace

bool loadPicture(const std::string& path, Picture* picture, std::string* error) {
    std::string bytes, why;
    if (!readFileWhole(path, kMaxPictureBytes, &bytes, &why)) {
        *error = "cannot read '" + path + "': " + why;
        return false;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    // The cast fits as long as at most kMaxPictureBytes were read: with sides of 16384 that is
    // 2^30 + 2^20 bytes, below the 2^31 - 1 an int holds. A larger side limit would break this.
    const int size = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // Only the header is parsed here, so a small file that claims huge sides is refused before stb
    // allocates pixels for it.
    if (!stbi_info_from_memory(data, size, &width, &height, &channels)) {
        *error = "cannot read '" + path + "': not a PNG or JPEG picture";
        return false;
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        *error = "cannot read '" + path + "': " + std::to_string(width) + "x" + std::to_string(height) +
                 " is outside 1x1 to 16384x16384";
        return false;
    }
    // The 4 makes stb deliver RGBA whatever the file holds, so a picture without alpha comes out
    // opaque.
    unsigned char* pixels = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
    if (pixels == nullptr) {
        *error = "cannot read '" + path + "': " + stbi_failure_reason();
        return false;
    }
    // The picture is filled only once decoding has succeeded, so a failed load leaves the caller's
    // picture as it was. The pixels are copied because stb's buffer has to go back through
    // stbi_image_free.
    picture->width = width;
    picture->height = height;
    picture->rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return true;
}

bool pictureFormatOf(const std::string& path, PictureFormat* format, std::string* error) {
    const std::string ext = extensionOf(path);
    if (ext == "png") {
        *format = PictureFormat::Png;
        return true;
    }
    if (ext == "jpg" || ext == "jpeg") {
        *format = PictureFormat::Jpeg;
        return true;
    }
    *error = "cannot write '" + path + "': a picture is written as PNG (.png) or JPEG (.jpg, .jpeg)";
    return false;
}

bool checkPictureOutput(const std::string& path, std::string* error) {
    PictureFormat format{};
    if (!pictureFormatOf(path, &format, error)) return false;
    OutputPlace place;
    std::string why;
    // Only whether a place is found counts here; the place itself is dropped.
    if (findOutputPlace(path, &place, &why)) return true;
    *error = "cannot write '" + path + "': " + why;
    return false;
}

bool encodePicture(const Picture& picture, PictureFormat format, std::string* bytes) {
    bytes->clear();
    // stb hands over the encoded file in pieces. A lambda without captures converts to the C
    // callback stb takes, so the string travels as the context pointer.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (format == PictureFormat::Png)
        return stbi_write_png_to_func(append, bytes, picture.width, picture.height, 4, picture.rgba.data(),
                                      picture.width * 4) != 0;
    // JPEG has no alpha: the picture over black, as a video frame is.
    std::vector<uint8_t> rgb(static_cast<std::size_t>(picture.width) * picture.height * 3);
    // Adding 127 rounds the division to the nearest value: 200 at alpha 128 is 25600, and 25727 /
    // 255 gives 100. At alpha 255 the colour is unchanged.
    for (std::size_t i = 0, o = 0; o < rgb.size(); i += 4, o += 3)
        for (int c = 0; c < 3; ++c)
            rgb[o + c] = static_cast<uint8_t>((picture.rgba[i + c] * picture.rgba[i + 3] + 127) / 255);
    return stbi_write_jpg_to_func(append, bytes, picture.width, picture.height, 3, rgb.data(), kJpegQuality) != 0;
}

bool writePicture(const std::string& path, const Picture& picture, std::string* error) {
    PictureFormat format{};
    if (!pictureFormatOf(path, &format, error)) return false;
    std::string bytes, why;
    if (!encodePicture(picture, format, &bytes)) {
        *error = "cannot write '" + path + "': the picture could not be encoded";
        return false;
    }
    if (writeFileWhole(path, bytes, &why)) return true;
    *error = "cannot write '" + path + "': " + why;
    return false;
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
    // A pixel 10, 20, 30, 40 arrives here as 40, 30, 20, 10. The three swaps make it 10, 30, 20,
    // 40, then 10, 20, 30, 40, then 30, 20, 10, 40.
    for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
        std::swap(p.rgba[i], p.rgba[i + 3]);  // RGBA again, then red and blue swapped
        std::swap(p.rgba[i + 1], p.rgba[i + 2]);
        std::swap(p.rgba[i], p.rgba[i + 2]);
    }
    return p;
}

}  // namespace tools
