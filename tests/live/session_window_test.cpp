// glintary-live on stage: an input that fails to open leaves the one shown. Under Xvfb with real
// input, each step paced by the frames drawn.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>

#include "media/media_kind.h"
#include "media/picture.h"
#include "testbed/live_window.h"
#include "tests/support/tool_process.h"

namespace {

using live_test::LiveWindow;
using live_test::Rect;

void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// --- A failed open keeps the input --------------------------------------------------------------

struct FailedOpen {
    const char* name;
    const char* file;  // in the test's folder; a video file is written as text, which ffmpeg cannot read
    bool dropped;      // else opened with Ctrl+O
    const char* says;  // the status line's start, as the old input's loss said it too
};
void PrintTo(const FailedOpen& c, std::ostream* os) { *os << c.name; }

class LiveFailedOpenTest : public ::testing::TestWithParam<FailedOpen> {};

// The input shows left of the split (opaque: as it is); after the failed open it still does.
TEST_P(LiveFailedOpenTest, KeepsTheInputShownAndSaysWhy) {
    const FailedOpen& c = GetParam();
    tool_test::TempDir dir;
    tools::Picture input = tools::makeTestPicture(640, 360);
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x) {
            std::swap(input.pixel(x, y)[0], input.pixel(x, y)[2]);  // not the test picture a failure brings
            input.pixel(x, y)[3] = 255;
        }
    const std::string shown = dir.path("shown.png"), bad = dir.path(c.file);
    std::string error;
    ASSERT_TRUE(tools::writePng(shown, input, &error)) << error;
    if (tools::extensionOf(bad) != "png") writeText(bad, "not a video at all");
    LiveWindow window({shown}, dir.dir());
    ASSERT_TRUE(window.started()) << window.output();
    ASSERT_TRUE(window.click("Before/after") && window.click("1:1"));
    Rect output;
    const auto leftHalfShowsInput = [&] {
        if (!window.rect("output", &output) || output.w != 640) return false;
        const tools::Picture screen = window.capture();
        const Rect left{output.x, output.y, 320, 360};
        return tool_test::compareRgba(live_test::crop(screen, left).rgba,
                                      live_test::crop(input, Rect{0, 0, 320, 360}).rgba, 2)
                   .above == 0;
    };
    ASSERT_TRUE(window.eventually(leftHalfShowsInput)) << "the input never showed";

    if (c.dropped)
        ASSERT_TRUE(window.drop(bad, output.centreX() - 100, output.centreY()));
    else
        ASSERT_TRUE(window.key("ctrl+o ctrl+a BackSpace") && window.type(bad) && window.key("Return"));
    ASSERT_TRUE(window.waitForOutput(c.says)) << window.output();
    ASSERT_TRUE(window.waitFrames(2));
    EXPECT_TRUE(leftHalfShowsInput()) << "the input was replaced";
    EXPECT_NE(window.output().find("(keeping '" + shown + "')"), std::string::npos) << window.output();
    EXPECT_EQ(window.close(), 0) << window.output();
}

INSTANTIATE_TEST_SUITE_P(Files, LiveFailedOpenTest,
                         ::testing::Values(FailedOpen{"MissingPictureByCtrlO", "missing.png", false, "cannot read"},
                                           FailedOpen{"BrokenVideoDropped", "broken.mp4", true, "broken.mp4"}),
                         [](const ::testing::TestParamInfo<FailedOpen>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
