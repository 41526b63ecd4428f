// `glintary gallery` and the contact-sheet layout under it.
#include <gtest/gtest.h>

#include <memory>

#include "effect/GlintaryParameters.h"
#include "host/host_session.h"
#include "media/contact_sheet.h"
#include "media/picture.h"
#include "render/still_renderer.h"
#include "tests/support/tool_process.h"

namespace {

using tool_test::shellQuote;

// The arguments go to the shell as they are, so each caller quotes values with spaces and its
// output paths itself.
tool_test::RunResult gallery(const std::string& arguments) {
    return tool_test::run(shellQuote(GLINTARY_TOOL) + " gallery " + arguments);
}

TEST(ContactSheet, CellsSitInAGridWithTheirLabelsUnder) {
    // Each cell gets its own red value, 50 times its index (0 to 200, which fits a byte), so a
    // cell drawn in the wrong place shows up as a wrong colour below.
    std::vector<tools::SheetCell> cells;
    for (int i = 0; i < 5; ++i) {
        tools::SheetCell cell;
        cell.picture.width = 40;
        cell.picture.height = 20;
        cell.picture.rgba.assign(40 * 20 * 4, 0);
        for (std::size_t p = 0; p < cell.picture.rgba.size(); p += 4)
            cell.picture.rgba[p] = static_cast<uint8_t>(50 * i), cell.picture.rgba[p + 3] = 255;
        cell.label = "value \xff " + std::to_string(i);  // bytes outside ASCII are drawn as '?'
        cells.push_back(cell);
    }
    const tools::Picture sheet = tools::composeSheet("Title", cells, 2);
    // Three rows of two; every cell's pixels land where the layout puts them.
    const int margin = 16, titleHeight = tools::textHeight(3) + margin;
    const int rowHeight = 20 + 6 + tools::textHeight(1) + margin;  // labels too long for scale 2 under 40 px
    // The grid needs 16 + 2 * 56 = 128 pixels here; a title wider than that, with a margin on both
    // sides, widens the sheet instead.
    EXPECT_EQ(sheet.width, std::max(margin + 2 * (40 + margin), 2 * margin + tools::textWidth("Title", 3)));
    // Five cells in two columns take three rows, and the last row counts in full although its
    // second place is empty.
    EXPECT_EQ(sheet.height, margin + titleHeight + 3 * rowHeight);
    for (int i = 0; i < 5; ++i) {
        // Cells fill row by row: cell 3 is in column 1 of row 1, so its left edge is 16 + 56 = 72
        // and its top is one row height below the first row.
        const int left = margin + (i % 2) * (40 + margin), top = margin + titleHeight + (i / 2) * rowHeight;
        // The sample is the middle of the 40x20 picture, away from its borders and its label.
        EXPECT_EQ(sheet.pixel(left + 20, top + 10)[0], 50 * i) << "cell " << i;
    }
}

TEST(ContactSheet, TextStaysInsideThePicture) {
    tools::Picture p;
    p.width = 30;
    p.height = 10;
    p.rgba.assign(30 * 10 * 4, 0);
    const uint8_t white[3] = {255, 255, 255};
    tools::drawText(&p, 20, 4, "clipped at the edges \n\t\x80", 2, white);  // no write outside, no crash
    tools::drawText(&p, -50, -50, "off the picture", 1, white);
    int lit = 0;
    // The picture began as all zeros, so a red byte of 255 can only come from the text: clipping
    // must still draw the part that fits.
    for (std::size_t i = 0; i < p.rgba.size(); i += 4) lit += p.rgba[i] == 255;
    EXPECT_GT(lit, 0);
}

TEST(GalleryTool, OneLabelledCellPerValue) {
    tool_test::TempDir dir;
    // The direct render below sets the same Twinkle Speed, size and middle Dot Size; the pixel
    // comparison holds only while the two agree.
    const tool_test::RunResult r =
        gallery("--vary 'Dot Size=0.004,0.008,0.016' --size 64x36 --set 'Twinkle Speed=0' -o " +
                shellQuote(dir.path("sheet.png")));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    tools::Picture sheet;
    std::string error;
    ASSERT_TRUE(tools::loadPicture(dir.path("sheet.png"), &sheet, &error)) << error;

    // The middle cell is the effect with that value, placed under the title.
    std::unique_ptr<host::HostSession> session = host::HostSession::open(GLINTARY_MODULE, &error);
    ASSERT_TRUE(session) << error;
    // The module is initialised before the still is rendered and deinitialised after it.
    ASSERT_EQ(session->plugin().initialise(), FF_SUCCESS);
    tools::Picture cell;
    ASSERT_TRUE(tools::renderStill(*session, tools::makeTestPicture(64, 36), 64, 36,
                                   {{glintary::parameterIndex("Twinkle Speed"), false, 0.0f, {}},
                                    {glintary::parameterIndex("Dot Size"), false, 0.008f, {}}},
                                   &cell, &error));
    session->plugin().deinitialise();
    // The value 0.008 is second in the list, so its cell starts after one margin, one 64 pixel
    // cell and another margin, at x = 96.
    const int margin = 16, left = margin + 64 + margin, top = margin + tools::textHeight(3) + margin;
    long differing = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 32; ++x)  // the left half: opaque, so the checkerboard does not show
            for (int c = 0; c < 3; ++c) differing += sheet.pixel(left + x, top + y)[c] != cell.pixel(x, y)[c];
    EXPECT_EQ(differing, 0);
    // Without --columns the three values share one row: 16 + 3 * 80 = 256 pixels, which also
    // requires the title to fit in that width.
    EXPECT_EQ(sheet.width, margin + 3 * (64 + margin));
}

TEST(GalleryTool, EveryOptionOfAnOptionParameter) {
    tool_test::TempDir dir;
    const tool_test::RunResult r =
        gallery("--vary Palette --size 32x18 --columns 4 -o " + shellQuote(dir.path("p.png")));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    tools::Picture sheet;
    std::string error;
    ASSERT_TRUE(tools::loadPicture(dir.path("p.png"), &sheet, &error)) << error;
    // The count is fixed by hand: 9 to 12 palettes give three rows, and a thirteenth would need a
    // fourth.
    const int rows = 3;  // ten palettes, four to a row
    EXPECT_EQ(sheet.height, 16 + tools::textHeight(3) + 16 + rows * (18 + 6 + tools::textHeight(1) + 16));
}

TEST(GalleryTool, MistakesGetOneClearLineAndNoSheet) {
    tool_test::TempDir dir;
    // The leading space lets this be appended directly to any arguments; the "no output" case
    // leaves it out.
    const std::string out = " -o " + shellQuote(dir.path("s.png"));
    struct Case {
        const char* name;
        std::string arguments;
        int exitCode;
        std::string message;
    };
    // In the range and option cases the first value is valid and the second is not, so a check of
    // the first value alone would not pass.
    const Case cases[] = {
        {"unknown parameter", "--vary 'Dot Sise'" + out, 2,
         "--vary: unknown parameter 'Dot Sise'; closest: \"Dot Size\""},
        {"value out of range", "--vary 'Gap=0.1,0.9'" + out, 2, "--vary: \"Gap\" = 0.9 is outside its range 0 to 0.85"},
        {"unknown option", "--vary 'Palette=Gold,Purple'" + out, 2, "unknown option 'Purple'"},
        {"nothing to vary", "" + out, 2, "nothing to vary"},
        {"two axes", "--vary Gap --vary Palette" + out, 2, "one --vary per sheet"},
        {"video input", "clip.mp4 --vary Gap" + out, 2, "takes PNG or JPEG pictures or @test"},
        {"no output", "--vary Gap", 2, "no output"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tool_test::RunResult r = gallery(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The first line break must be the last character. Empty output would also satisfy this,
        // as both sides wrap to the same value, but the message check above fails then.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "exactly one line: " << r.err;
        // All cases share one folder, so a sheet left by one case also fails the cases after it;
        // the trace of the first failure names the culprit.
        EXPECT_TRUE(dir.entries().empty());
    }
}

}  // namespace
