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

// Reads a PNG or JPEG file (a regular file: a FIFO or device is refused, never waited on). False
// and *error ("cannot read 'x.png': ...") on failure.
bool loadPicture(const std::string& path, Picture* picture, std::string* error);

enum class PictureFormat { Png, Jpeg };

// The format a picture output's name asks for: PNG for .png, JPEG for .jpg and .jpeg (any case).
// False and *error for another name.
bool pictureFormatOf(const std::string& path, PictureFormat* format, std::string* error);

// Whether `path` can take a picture, before anything is rendered: a known format and a place that
// takes an output (not a folder). False and *error ("cannot write 'x.bmp': ...").
bool checkPictureOutput(const std::string& path, std::string* error);

// The picture as the bytes of a file of that format. JPEG, which has no alpha, gets the picture
// over black. False when the encoder fails.
bool encodePicture(const Picture& picture, PictureFormat format, std::string* bytes);

// Writes the picture in the format its name asks for, through the checked writer
// (common/replace_file.h): `path` either gets the whole file or stays byte for byte as it was, and
// any failure is one line with the system's reason.
bool writePicture(const std::string& path, const Picture& picture, std::string* error);

// The built-in test picture (host/drivers/test_picture.h): colour bars, smooth gradients,
// hard-edged shapes and a transparent corner, so every part of an effect has something to show.
Picture makeTestPicture(int width, int height);
// The test picture turned half a turn with red and blue swapped, as a second input, so that a module
// of two inputs shows two different pictures.
Picture makeTurnedTestPicture(int width, int height);

}  // namespace tools
