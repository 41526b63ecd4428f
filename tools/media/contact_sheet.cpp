/*
 * Builds one opaque RGBA picture from equally sized cells: the grid is measured first, the sheet
 * is allocated and filled with the background, then the title, the cells and their labels are
 * painted over it. Text arrives as rectangles in font units, which drawText scales, rounds and
 * hands to the same fill that paints the background, so both are clipped in one place.
 * composeSheet reserves room for text with textWidth and textHeight, so these have to stay in step
 * with what drawText covers.
 */
#include "media/contact_sheet.h"

#include <algorithm>
#include <cmath>

#include "media/easy_font_text.h"

namespace tools {

namespace {

constexpr int kMargin = 16;   // around the sheet and between cells
constexpr int kLabelGap = 6;  // between a cell and its label
constexpr int kMaxTextRects = 4096;
constexpr int kFontLineHeight = 9;  // font units from the top of a capital to below a descender
const uint8_t kBackground[3] = {24, 24, 28};
const uint8_t kCheckerLight[3] = {70, 70, 74}, kCheckerDark[3] = {48, 48, 52};
const uint8_t kTitleColour[3] = {240, 240, 240};
const uint8_t kLabelColour[3] = {200, 200, 205};

std::string printableAscii(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
    return out;
}

void fill(Picture* p, int x0, int y0, int x1, int y1, const uint8_t rgb[3]) {
    // x1 and y1 are exclusive. After clamping, a rectangle wholly outside the picture has an empty
    // range and draws nothing.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, p->width), y1 = std::min(y1, p->height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint8_t* px = p->pixel(x, y);
            px[0] = rgb[0], px[1] = rgb[1], px[2] = rgb[2], px[3] = 255;
        }
}

// Straight-alpha cell over a checkerboard, so transparent parts show as such.
void placeCell(Picture* sheet, const Picture& cell, int left, int top) {
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x) {
            const int sx = left + x, sy = top + y;
            if (sx < 0 || sy < 0 || sx >= sheet->width || sy >= sheet->height) continue;
            const uint8_t* src = cell.pixel(x, y);
            // Squares are 8 pixels wide and counted from the cell's own corner: (8, 0) gives 1,
            // light, and (8, 8) gives 2, dark.
            const uint8_t* back = ((x / 8 + y / 8) % 2) ? kCheckerLight : kCheckerDark;
            uint8_t* dst = sheet->pixel(sx, sy);
            const int a = src[3];
            // Adding 127 rounds to the nearest value: 200 at alpha 128 over 48 is (25600 + 6096 +
            // 127) / 255 = 124.
            for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((src[c] * a + back[c] * (255 - a) + 127) / 255);
            dst[3] = 255;
        }
}

}  // namespace

int textWidth(const std::string& text, int scale) { return glintary_text_width(printableAscii(text).c_str()) * scale; }

int textHeight(int scale) { return kFontLineHeight * scale; }

void drawText(Picture* picture, int x, int y, const std::string& text, int scale, const uint8_t rgb[3]) {
    std::vector<float> rects(4 * kMaxTextRects);
    const int count = glintary_text_rects(printableAscii(text).c_str(), rects.data(), kMaxTextRects);
    for (int i = 0; i < count; ++i) {
        const float* r = &rects[4 * i];
        // Edges are rounded after scaling, not sizes, so two rectangles that share an edge still
        // meet without a gap.
        fill(picture, x + static_cast<int>(std::lround(r[0] * scale)), y + static_cast<int>(std::lround(r[1] * scale)),
             x + static_cast<int>(std::lround(r[2] * scale)), y + static_cast<int>(std::lround(r[3] * scale)), rgb);
    }
}

Picture composeSheet(const std::string& title, const std::vector<SheetCell>& cells, int columns) {
    // The outer max keeps the divisor below at 1 or more even without cells. Seven cells in 3
    // columns give (7 + 2) / 3 = 3 rows.
    columns = std::max(1, std::min(columns, static_cast<int>(cells.size())));
    const int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
    const int cellWidth = cells.empty() ? 0 : cells[0].picture.width;
    const int cellHeight = cells.empty() ? 0 : cells[0].picture.height;
    // Labels at twice the font's size when the longest one fits under its cell.
    int labelScale = 2;
    for (const SheetCell& cell : cells)
        if (textWidth(cell.label, 2) > cellWidth) labelScale = 1;
    const int titleScale = 3;
    const int titleHeight = title.empty() ? 0 : textHeight(titleScale) + kMargin;
    const int rowHeight = cellHeight + kLabelGap + textHeight(labelScale) + kMargin;

    Picture sheet;
    // Three columns of 100-pixel cells need 16 + 3 * 116 = 364 pixels; a longer title widens the
    // sheet instead of being cut off.
    sheet.width = std::max(kMargin + columns * (cellWidth + kMargin), 2 * kMargin + textWidth(title, titleScale));
    sheet.height = kMargin + titleHeight + rows * rowHeight;
    sheet.rgba.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 4, 255);
    fill(&sheet, 0, 0, sheet.width, sheet.height, kBackground);
    if (!title.empty()) drawText(&sheet, kMargin, kMargin, title, titleScale, kTitleColour);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int left = kMargin + static_cast<int>(i % columns) * (cellWidth + kMargin);
        const int top = kMargin + titleHeight + static_cast<int>(i / columns) * rowHeight;
        placeCell(&sheet, cells[i].picture, left, top);
        drawText(&sheet, left, top + cellHeight + kLabelGap, cells[i].label, labelScale, kLabelColour);
    }
    return sheet;
}

}  // namespace tools
