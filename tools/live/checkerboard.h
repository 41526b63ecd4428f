// The checkerboard the window shows behind the output, so transparent parts show as such. Tests
// composite `glintary render`'s pictures over the same board to compare them with the screen.
#pragma once

#include <cstdint>

namespace live {

constexpr int kCheckerSquare = 8;  // pixels per square, counted from the output's top-left corner
constexpr uint8_t kCheckerLight[3] = {70, 70, 74}, kCheckerDark[3] = {48, 48, 52};

inline const uint8_t* checkerColour(int x, int y) {
    return ((x / kCheckerSquare + y / kCheckerSquare) % 2) ? kCheckerLight : kCheckerDark;
}

}  // namespace live
