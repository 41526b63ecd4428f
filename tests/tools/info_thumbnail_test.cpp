// `glintary info` on modules as hosts meet them: the thumbnail (code 42) read as 0xRRGGBBAA words,
// display names (code 51) asked through an instance, and a machine where no GL context can be made.
// The raw fixture (tests/validate/fixtures/raw_interface_source.c) is written from the interface's
// numbers alone; the pixels expected of it are those numbers decoded by hand.
#include "tests/support/tool_process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "media/picture.h"

namespace {

using tool_test::run;
using tool_test::shellQuote;

std::string info(const std::string& module, const std::string& arguments) {
    return shellQuote(HOST_TEST_GLINTARY_TOOL) + " info --plugin " + shellQuote(module) + " " + arguments;
}

tools::Picture load(const std::string& path) {
    tools::Picture p;
    std::string error;
    EXPECT_TRUE(tools::loadPicture(path, &p, &error)) << error;
    return p;
}

std::string shownName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "\"displayName\": \"Shown %02d\"", number);
    return name;
}

TEST(InfoThumbnail, TheRawModulesWordsComeOutAsExactlyItsPixels) {
    tool_test::TempDir dir;
    const tool_test::RunResult r = run(info(RAW_INTERFACE_MODULE, "--thumbnail " + shellQuote(dir.path("t.png"))));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const tools::Picture picture = load(dir.path("t.png"));
    ASSERT_EQ(picture.width, 4);
    ASSERT_EQ(picture.height, 2);
    // The words 0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF / 0x000000FF, 0x00000000,
    // 0x80808080, 0x12345678 as R, G, B, A bytes, top row first.
    const std::vector<uint8_t> expected = {255, 0, 0, 255, 0, 255, 0, 255, 0,   0,   255, 255, 255,  255,  255,  255,
                                           0,   0, 0, 255, 0, 0,   0, 0,   128, 128, 128, 128, 0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(picture.rgba, expected);
}

TEST(InfoThumbnail, DisplayNamesComeThroughAnInstanceAndInfoWorksWithoutAGlContext) {
    const tool_test::RunResult r = run(info(RAW_INTERFACE_MODULE, "--json"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (int n = 1; n <= 40; ++n) EXPECT_NE(r.out.find(shownName(n)), std::string::npos) << shownName(n);

    // No EGL vendor library: no context, but the module itself still answers. Display names it
    // gives only through an instance are then null; the thumbnail is still read.
    tool_test::TempDir dir;
    const tool_test::RunResult without =
        run("__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent " +
            info(RAW_INTERFACE_MODULE, "--json --thumbnail " + shellQuote(dir.path("t.png"))));
    ASSERT_EQ(without.exitCode, 0) << without.err;
    EXPECT_NE(without.err.find("warning: no GL context"), std::string::npos) << without.err;
    EXPECT_NE(without.out.find("\"name\": \"Param 40\""), std::string::npos) << without.out;
    EXPECT_EQ(without.out.find(shownName(1)), std::string::npos) << "no instance, no display names";
    EXPECT_EQ(load(dir.path("t.png")).width, 4);
}

// Our plugin's thumbnail is its own picture: the test picture through it at the thumbnail's size,
// as `glintary render` makes it, pixel for pixel.
TEST(InfoThumbnail, OurPluginsThumbnailIsItsOwnPictureAtASmallSize) {
    tool_test::TempDir dir;
    const tool_test::RunResult r = run(info(GLINTARY_MODULE, "--thumbnail " + shellQuote(dir.path("t.png"))));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const tools::Picture thumbnail = load(dir.path("t.png"));
    ASSERT_GT(thumbnail.width, 0);
    EXPECT_LE(thumbnail.width, 128) << "a thumbnail is small";
    const std::string size = std::to_string(thumbnail.width) + "x" + std::to_string(thumbnail.height);
    const tool_test::RunResult rendered =
        run(shellQuote(HOST_TEST_GLINTARY_TOOL) + " render -q -o " + shellQuote(dir.path("r.png")) + " --size " + size +
            " --plugin " + shellQuote(GLINTARY_MODULE));
    ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
    EXPECT_TRUE(thumbnail.rgba == load(dir.path("r.png")).rgba) << "the thumbnail differs from the plugin's picture";
}

}  // namespace
