// How the host-kind test modules show what they received: the picture is cut into equal horizontal
// bands, top first, and each band is one opaque colour whose red, green and blue bytes are a 24-bit
// number (red the highest byte). A test reads the number back from the middle pixel of a band of
// the rendered picture, so it compares exactly what the host sent, not a drawing of it.
// Header-only and free of GL and of the host, so modules and tests share it.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace band_code {

constexpr uint32_t kMask = 0xFFFFFF;

// A text as a band number: 32-bit FNV-1a folded to 24 bits.
constexpr uint32_t hashText(std::string_view text) {
    uint32_t h = 2166136261u;
    for (const char c : text) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return (h >> 24) ^ (h & kMask);
}

// A value as a band number: rounded, then wrapped to 24 bits; a negative, NaN or infinite value
// shows 0.
inline uint32_t numberOf(double value) {
    if (!(value >= 0.0) || !std::isfinite(value)) return 0;
    return static_cast<uint32_t>(std::fmod(std::round(value), double(kMask) + 1.0));
}

// A value in 0..1 as one byte, round(value * 255); outside 0..1 it is limited to it, NaN shows 0.
inline uint32_t byteOf(float value) {
    if (!(value > 0.0f)) return 0;
    return value >= 1.0f ? 255u : static_cast<uint32_t>(std::lround(value * 255.0f));
}

// Three values in 0..1 as one number of bytes, the first the highest.
inline uint32_t bytesOf(float high, float middle, float low) {
    return (byteOf(high) << 16) | (byteOf(middle) << 8) | byteOf(low);
}

// A number as the band's colour, each channel 0..1 (exact in any 8-bit or float framebuffer).
struct Colour {
    float r, g, b;
};
constexpr Colour colourOf(uint32_t value) {
    return Colour{static_cast<float>((value >> 16) & 0xFF) / 255.0f, static_cast<float>((value >> 8) & 0xFF) / 255.0f,
                  static_cast<float>(value & 0xFF) / 255.0f};
}

// Band `band` of `bands` as rows [top, bottom) of a picture `height` rows high, top row first.
constexpr int bandTop(int band, int bands, int height) { return band * height / bands; }
constexpr int bandBottom(int band, int bands, int height) { return (band + 1) * height / bands; }

// The number in band `band` of an RGBA8 picture (top row first, 4 bytes a pixel), read at the
// band's middle pixel.
inline uint32_t read(const uint8_t* rgba, int width, int height, int band, int bands) {
    const int y = (bandTop(band, bands, height) + bandBottom(band, bands, height)) / 2;
    const uint8_t* p = rgba + (static_cast<std::size_t>(y) * width + width / 2) * 4;
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
}

// What the clock module shows, band by band.
namespace clock {
constexpr int kBands = 6;
constexpr int kMilliseconds = 0;  // round(time * 1000) of the last time (code 20) received
constexpr int kCentiBpm = 1;      // round(bpm * 100) of the last tempo (code 38)
constexpr int kBarPhase = 2;      // round(bar phase * 10000) of the same call
constexpr int kSampleRate = 3;    // the sample rate (code 40); 0 until received
constexpr int kHostInfo = 4;      // hashText(name + " " + version) of host information (code 39); 0 until received
constexpr int kFrames = 5;        // frames processed by this instance, this one included
}  // namespace clock

// What the events module shows, band by band.
namespace events {
constexpr int kBands = 3;
constexpr int kFlash = 0;    // 0xFFFFFF while the event parameter "Flash" is 1 in this frame, else 0
constexpr int kPicture = 1;  // hashText of the file parameter "Picture"'s text
constexpr int kCaption = 2;  // hashText of the text parameter "Caption"
}  // namespace events

// What the source module shows, band by band (a parameter value v in 0..1 as round(v * 255)).
namespace source {
constexpr int kBands = 5;
constexpr int kColour = 0;   // the colour parameter "Red", "Green", "Blue" itself (not a number)
constexpr int kSides = 1;    // round(value * 1000) of the integer parameter "Sides" (range 3..12)
constexpr int kOutline = 2;  // round(value * 1000) of the boolean parameter "Outline"
constexpr int kHsb = 3;      // "Hue", "Saturation", "Brightness" as bytes, red the highest
constexpr int kAlphaXy = 4;  // "Alpha", "X", "Y" as bytes, red the highest
}  // namespace source

}  // namespace band_code
