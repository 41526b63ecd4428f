/*
 * Converts between 8-bit pictures and two other pixel layouts, premultiplied float RGBA and packed
 * 32-bit words. The float conversions turn the rows upside down and round to bytes; the word
 * conversions keep the row order and undo each other.
 */
#include "media/picture_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tools {

namespace {

uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

Picture unpremultiply(const std::vector<float>& rgba, int width, int height) {
    Picture out;
    out.width = width;
    out.height = height;
    out.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows are mirrored: with height 3, output row 0 reads source row 2.
            const float* src = &rgba[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4];
            uint8_t* dst = out.pixel(x, y);
            const float alpha = std::clamp(src[3], 0.0f, 1.0f);
            // Written as a negation so that a NaN alpha is skipped too; the pixel keeps the zeros
            // from assign.
            if (!(alpha > 0.0f)) continue;  // fully transparent: black, as PNG readers expect
            // Dividing undoes the premultiplication: colour 0.25 at alpha 0.5 is 0.5, stored as
            // 128. Colour brighter than its alpha clamps to 255.
            for (int c = 0; c < 3; ++c) dst[c] = toByte(src[c] / alpha);
            dst[3] = toByte(alpha);
        }
    }
    return out;
}

Picture overBlack(const std::vector<float>& rgba, int width, int height) {
    Picture out;
    out.width = width;
    out.height = height;
    // Filling with 255 sets every alpha at once; the loop below writes only the three colours.
    out.rgba.assign(static_cast<std::size_t>(width) * height * 4, 255);
    for (int y = 0; y < height; ++y) {
        const float* src = &rgba[static_cast<std::size_t>(height - 1 - y) * width * 4];
        uint8_t* dst = out.pixel(0, y);
        for (int x = 0; x < width; ++x, src += 4, dst += 4)
            for (int c = 0; c < 3; ++c) dst[c] = toByte(src[c]);  // premultiplied colour is the colour over black
    }
    return out;
}

Picture fromPixelWords(const std::vector<uint32_t>& words, int width, int height) {
    Picture out;
    out.width = width;
    out.height = height;
    out.rgba.resize(words.size() * 4);
    // Shifts of 24, 16, 8 and 0 take the bytes from the top, whatever the machine's byte order:
    // 0x11223344 gives 0x11, 0x22, 0x33, 0x44.
    for (std::size_t i = 0; i < words.size(); ++i)
        for (int c = 0; c < 4; ++c) out.rgba[i * 4 + c] = static_cast<uint8_t>(words[i] >> (24 - 8 * c));
    return out;
}

std::vector<uint32_t> pixelWords(const Picture& picture) {
    std::vector<uint32_t> words(picture.rgba.size() / 4);
    // The words start at zero, so each byte can be ORed into its place.
    for (std::size_t i = 0; i < words.size(); ++i)
        for (int c = 0; c < 4; ++c) words[i] |= uint32_t(picture.rgba[i * 4 + c]) << (24 - 8 * c);
    return words;
}

}  // namespace tools
