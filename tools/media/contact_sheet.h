// A contact sheet: pictures in a grid, each with a label under it, and a title above, so that
// settings can be compared by eye. Cells with transparency are shown over a checkerboard.
#pragma once

#include <string>
#include <vector>

#include "media/picture.h"

namespace tools {

struct SheetCell {
    Picture picture;  // every cell the same size
    std::string label;
};

// Lays the cells out `columns` to a row (at least 1).
Picture composeSheet(const std::string& title, const std::vector<SheetCell>& cells, int columns);

// Draws one line of text with its top-left corner at (x, y), each font unit `scale` pixels,
// clipped to the picture. Bytes outside printable ASCII are drawn as '?'.
void drawText(Picture* picture, int x, int y, const std::string& text, int scale, const uint8_t rgb[3]);
// Width in pixels of drawText's output.
int textWidth(const std::string& text, int scale);
// Height in pixels of one line of drawText's output.
int textHeight(int scale);

}  // namespace tools
