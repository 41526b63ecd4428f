// `glintary render`, run as a separate process the way a user runs it, on the shipped module.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "effect/GlintaryParameters.h"
#include "host/host_session.h"
#include "media/picture.h"
#include "render/still_renderer.h"
#include "tests/support/tool_process.h"

namespace {

using tool_test::run;
using tool_test::shellQuote;

// Each fixture test builds a command line, runs the tool on it through a shell and then judges the
// exit code, the error text and what appeared in the test's own scratch folder. Refused requests
// must say why and leave files alone, while accepted ones must produce a picture that reads back
// with the right size. One test renders the same frame inside the test process as a reference for
// the tool's bytes, and the last one checks the alpha conversion on hand-made pixels without
// running the tool.
bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

class RenderTool : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/glintary_render_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;  // a folder left in /tmp fails no test
        std::filesystem::remove_all(dir, ignored);
    }

    // The arguments go to the shell as they are, so callers quote any path or value that contains
    // spaces themselves.
    tool_test::RunResult render(const std::string& arguments) {
        return run(shellQuote(GLINTARY_TOOL) + " render " + arguments);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }

    std::string dir;
};

// Requests wrong in themselves are expected to exit with 2; inputs, outputs or modules that fail
// when used exit with 1.
TEST_F(RenderTool, BadInputGetsOneClearLineAndNoOutputFile) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // tool runs.
    std::ofstream(path("notes.png")) << "this is not a picture";
    struct Case {
        const char* name;
        std::string arguments;
        int exitCode;
        std::string message;
    };
    // The leading space lets this be appended straight to a case's options. The cases about a
    // missing or unwritable output leave it out.
    const std::string out = " -o " + shellQuote(path("out.png"));
    const Case cases[] = {
        {"unknown parameter lists the closest names", "--set 'Dot Sise=0.01'" + out, 2,
         "unknown parameter 'Dot Sise'; closest: \"Dot Size\""},
        {"value above the declared range", "--set Gap=0.9" + out, 2, "\"Gap\" = 0.9 is outside its range 0 to 0.85"},
        {"value below the declared range", "--set 'dot size=0.001'" + out, 2, "is outside its range 0.0015 to 0.04"},
        {"unknown option label", "--set Palette=Purple" + out, 2, "unknown option 'Purple' for \"Palette\""},
        {"option number that is not an element", "--set Palette=12" + out, 2, "unknown option '12'"},
        {"colour control given a word", "--set 'Color A=red'" + out, 2, "\"Color A\" takes a number or #rrggbb"},
        {"missing NAME=VALUE form", "--set Gap" + out, 2, "--set needs NAME=VALUE"},
        {"no output", "", 2, "no output: give -o OUT.png"},
        {"size of zero", "--size 0x10" + out, 2, "--size takes WxH"},
        {"unknown option", "--frobnicate" + out, 2, "unknown option '--frobnicate'"},
        {"missing input", shellQuote(path("missing.png")) + out, 1,
         "cannot read '" + path("missing.png") + "': No such file"},
        {"input that is not a picture", shellQuote(path("notes.png")) + out, 1, "not a PNG or JPEG picture"},
        {"unwritable output", "--size 8x8 -o " + shellQuote(path("no/such/dir/out.png")), 1, "cannot write '"},
        {"module that is not an FFGL plugin", "--plugin " + shellQuote(NOT_A_PLUGIN) + out, 1,
         "is not an FFGL module: it exports no plugMain"},
        {"missing module", "--plugin " + shellQuote(path("nothing.so")) + out, 1, "nothing.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tool_test::RunResult r = render(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The first newline must also be the last character. Empty text would pass this
        // comparison, since both sides become the largest size_t, so the message check above is
        // what rules it out.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "exactly one line: " << r.err;
        // All cases share one folder, so a picture written by one would also fail the cases after
        // it.
        EXPECT_FALSE(exists(path("out.png")));
    }
}

// Purple is refused as an option, and the old bytes must survive even though the output path was
// valid.
TEST_F(RenderTool, FailureLeavesAnExistingOutputUntouched) {
    std::ofstream(path("keep.png")) << "old";
    tool_test::RunResult r = render("--set Palette=Purple -o " + shellQuote(path("keep.png")));
    EXPECT_EQ(r.exitCode, 2);
    std::ifstream kept(path("keep.png"));
    std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "old");
}

TEST_F(RenderTool, AcceptedValueForms) {
    // Between them these cover names and labels in another case, an option given by number, a
    // colour as hex or as a plain number, the --set= spelling, and Gap at the lower end of its
    // range.
    const char* forms[] = {"--set Palette=Gold",  "--set 'palette=gold'",
                           "--set 'Dot Shape=3'", "--set 'Color A=#ff8000' --set 'Palette=Custom'",
                           "--set=Gap=0",         "--set 'Rim Color=0.5'"};
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        tool_test::RunResult r = render(std::string(form) + " --size 32x18 -o " + shellQuote(path("ok.png")));
        // Every form writes the same ok.png, so a picture from an earlier form could still load
        // after a later one failed; the exit code tells them apart.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        tools::Picture written;
        std::string error;
        ASSERT_TRUE(tools::loadPicture(path("ok.png"), &written, &error)) << error;
        EXPECT_EQ(written.width, 32);
        EXPECT_EQ(written.height, 18);
    }
}

TEST_F(RenderTool, InputPictureSetsTheSizeUnlessSizeIsGiven) {
    ASSERT_TRUE(tools::writePicture(path("in.png"), tools::makeTestPicture(40, 24), nullptr));
    ASSERT_EQ(render(shellQuote(path("in.png")) + " -o " + shellQuote(path("a.png"))).exitCode, 0);
    // 20x30 has a different shape from the 40x24 input, so the size must be taken as given, not
    // fitted to the input's proportions.
    ASSERT_EQ(render(shellQuote(path("in.png")) + " --size 20x30 -o " + shellQuote(path("b.png"))).exitCode, 0);
    tools::Picture a, b;
    std::string error;
    ASSERT_TRUE(tools::loadPicture(path("a.png"), &a, &error));
    ASSERT_TRUE(tools::loadPicture(path("b.png"), &b, &error));
    // Width and height are packed into one number, here 40024, so a single comparison covers both;
    // this is unambiguous while heights stay below 1000.
    EXPECT_EQ(a.width * 1000 + a.height, 40 * 1000 + 24);
    EXPECT_EQ(b.width * 1000 + b.height, 20 * 1000 + 30);
}

TEST_F(RenderTool, BuiltInPictureMatchesAnInProcessRender) {
    const int w = 96, h = 54;
    // With no input named, the tool uses its built-in picture, which the in-process render below
    // gets from makeTestPicture at the same size. Twinkle is set to 0 on both sides because it
    // follows the clock.
    tool_test::RunResult r = render("--size 96x54 --set 'Twinkle Speed=0' -o " + shellQuote(path("tool.png")));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    tools::Picture fromTool;
    std::string error;
    ASSERT_TRUE(tools::loadPicture(path("tool.png"), &fromTool, &error)) << error;

    std::unique_ptr<host::HostSession> session = host::HostSession::open(GLINTARY_MODULE, &error);
    ASSERT_TRUE(session) << error;
    ASSERT_EQ(session->plugin().initialise(), FF_SUCCESS);
    tools::Picture inProcess;
    const std::vector<tools::Assignment> twinkleOff = {{glintary::parameterIndex("Twinkle Speed"), false, 0.0f, {}}};
    ASSERT_TRUE(tools::renderStill(*session, tools::makeTestPicture(w, h), w, h, twinkleOff, &inProcess, &error))
        << error;
    EXPECT_TRUE(session->violations().empty());

    // This must stop the test on a mismatch, because the loop below indexes both buffers by the
    // length of one.
    ASSERT_EQ(fromTool.rgba.size(), inProcess.rgba.size());
    // Both are the first frame of a new instance on the same driver: the same picture to the byte,
    // up to the PNG's own round trip, which is lossless.
    std::size_t differing = 0;
    // Each comparison adds 0 or 1, so a mismatch is reported as one count instead of a failure per
    // byte.
    for (std::size_t i = 0; i < inProcess.rgba.size(); ++i) differing += fromTool.rgba[i] != inProcess.rgba[i];
    EXPECT_EQ(differing, 0u);
}

// Colour is divided by alpha and then scaled to bytes: 0.25 / 0.5 = 0.5, or 127.5, rounds to 128,
// and 0.125 / 0.5 = 0.25, or 63.75, rounds to 64. Alpha 0.5 itself becomes 128. At zero alpha
// there is nothing to divide by, and the pixel is expected to be all zeros.
TEST(Unpremultiply, StraightAlphaFromPremultipliedFloats) {
    // Two pixels, bottom row first: GL row 0 becomes the picture's last row.
    const std::vector<float> rgba = {0.25f, 0.125f, 0.0f, 0.5f,   // bottom: half alpha
                                     0.3f,  0.2f,   0.1f, 0.0f};  // top: fully transparent
    tools::Picture p = tools::unpremultiply(rgba, 1, 2);
    const uint8_t* top = p.pixel(0, 0);
    const uint8_t* bottom = p.pixel(0, 1);
    EXPECT_EQ((std::vector<int>{top[0], top[1], top[2], top[3]}), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ((std::vector<int>{bottom[0], bottom[1], bottom[2], bottom[3]}), (std::vector<int>{128, 64, 0, 128}));
}

}  // namespace
