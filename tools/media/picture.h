// Still pictures for the tools: 8-bit RGBA with straight alpha, top row first, as image files
// hold them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes

    uint8_t* pixel(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const uint8_t* pixel(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// Reads a PNG or JPEG file. False and *error ("cannot read 'x.png': ...") on failure.
bool loadPicture(const std::string& path, Picture* picture, std::string* error);

// Writes a PNG so that `path` either gets the whole file or is left as it was: the data goes to
// a temporary file beside it, which is renamed over `path` only once complete.
bool writePng(const std::string& path, const Picture& picture, std::string* error);

// The built-in test picture (host/drivers/test_picture.h): colour bars, smooth gradients,
// hard-edged shapes and a transparent corner, so every part of an effect has something to show.
Picture makeTestPicture(int width, int height);
// The test picture turned half a turn with red and blue swapped, as a second input, so that a module
// of two inputs shows two different pictures.
Picture makeTurnedTestPicture(int width, int height);

}  // namespace tools
