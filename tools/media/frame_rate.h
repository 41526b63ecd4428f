// Frame rates as exact fractions (30000/1001), the way video files and ffmpeg state them.
#pragma once

#include <cstdint>
#include <string>

namespace tools {

struct FrameRate {
    int64_t num = 0, den = 1;

    bool valid() const { return num > 0 && den > 0; }
    double value() const { return valid() ? static_cast<double>(num) / static_cast<double>(den) : 0.0; }
    std::string text() const {
        return den == 1 ? std::to_string(num) : std::to_string(num) + "/" + std::to_string(den);
    }
};

// "25", "29.97" or "30000/1001", from 0.01 to 1000 frames per second. False for anything else,
// including "0/0", which tools write for an unknown rate.
bool parseFrameRate(const std::string& text, FrameRate* rate);

}  // namespace tools
