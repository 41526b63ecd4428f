// `glintary render` and `gallery` driving modules of every kind as a host does: a mixer over two
// inputs, sources without one, the host's clock and tempo, events, file, integer and boolean
// parameters. The host-kind test modules show what they received as bands (band_code.h).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "glintary_version.h"
#include "host/host_timing.h"
#include "media/contact_sheet.h"
#include "media/picture.h"
#include "render/render_request.h"
#include "tests/plugins/host_kinds/band_code.h"
#include "tests/support/tool_process.h"

namespace {

using tool_test::shellQuote;

// The arguments go into the shell command line as they are, so a caller must already have quoted
// every path in them, with at() or shellQuote().
tool_test::RunResult glintary(const std::string& arguments) {
    return tool_test::run(shellQuote(GLINTARY_TOOL) + " " + arguments);
}

// The spaces at both ends let it be joined to the arguments before and after without running words
// together.
std::string plugin(const char* path) { return " --plugin " + shellQuote(path) + " "; }

// A failed load is recorded with EXPECT, so the test goes on with whatever p holds. Code that
// walks pixels should first assert the size; band() copes with a picture that has no pixels.
tools::Picture load(const std::string& path) {
    tools::Picture p;
    std::string error;
    EXPECT_TRUE(tools::loadPicture(path, &p, &error)) << error;
    return p;
}

// A file that cannot be opened reads as an empty string, so two missing files would compare equal.
// expectClockFrames therefore loads the first file as a picture before it compares bytes.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads the value shown in band `index` when the picture is divided into `bands` of them. A
// picture without pixels gives 0xDEAD instead, so read() is not handed a pointer to nothing and
// the mismatch shows up in the caller's comparison.
uint32_t band(const tools::Picture& p, int index, int bands) {
    return p.rgba.empty() ? 0xDEAD : band_code::read(p.rgba.data(), p.width, p.height, index, bands);
}

// The test picture (turned for the second input) made opaque, so it goes through the tool exactly.
tools::Picture opaquePicture(bool turned, int width, int height) {
    tools::Picture p = turned ? tools::makeTurnedTestPicture(width, height) : tools::makeTestPicture(width, height);
    // Pixels are four bytes with alpha last, so alpha sits at offsets 3, 7, 11 and so on.
    for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
}

// googletest builds a new fixture for each test, so every test starts with its own directory
// holding just a.png and b.png. MistakesGetOneLineAndWriteNothing lists the directory and relies
// on exactly that.
class ModuleKinds : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works on missing
        // inputs. The two pictures differ, which is what lets the mixer tests tell which input a
        // pixel came from.
        ASSERT_TRUE(tools::writePicture(dir.path("a.png"), opaquePicture(false, 40, 30), nullptr));
        ASSERT_TRUE(tools::writePicture(dir.path("b.png"), opaquePicture(true, 40, 30), nullptr));
    }
    // For paths inside a command line. Code that opens the file itself, or compares a path with
    // what the tool reports, uses the unquoted dir.path().
    std::string at(const std::string& name) const { return shellQuote(dir.path(name)); }
    // Renders a 10-frame clip of the clock module twice with `option` and checks every band.
    void expectClockFrames(const char* name, const char* option, double valuePerSecond);

    tool_test::TempDir dir;
};

TEST_F(ModuleKinds, MixerTakesTheLeftOfTheFirstInputAndTheRightOfTheSecond) {
    const tool_test::RunResult r =
        glintary("render " + at("a.png") + " " + at("b.png") + " -o " + at("out.png") + plugin(HOST_TEST_MIXER));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const tools::Picture a = load(dir.path("a.png")), b = load(dir.path("b.png")), out = load(dir.path("out.png"));
    // Width and height are packed into one number, 40030 here, so one assertion covers both. No
    // --size was passed, so the output has to take its size from the inputs. The loop below
    // indexes a and b by out's size and depends on this check.
    ASSERT_EQ(out.width * 1000 + out.height, 40 * 1000 + 30);
    // Counts differing channel bytes, alpha included, so a bad render gives one failure with a
    // total rather than up to 40 * 30 * 4 = 4800 of them. The split falls at x = 20, half of the
    // width.
    long wrong = 0;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c) wrong += out.pixel(x, y)[c] != (x < 20 ? a : b).pixel(x, y)[c];
    EXPECT_EQ(wrong, 0);
}

TEST_F(ModuleKinds, MixerOverAVideoAndAPicture) {
    ASSERT_TRUE(tool_test::makeTestClip(dir.path("clip.mp4"), 40, 30, 25, 5));
    const tool_test::RunResult r = glintary("render " + at("clip.mp4") + " " + at("b.png") + " --frames 3 -q -o " +
                                            at("m_%d.png") + plugin(HOST_TEST_MIXER));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const tools::Picture b = load(dir.path("b.png"));
    // Frame files are numbered from 1. Checking all three shows that the still picture keeps
    // feeding the second input while the video runs.
    for (const char* name : {"m_1.png", "m_2.png", "m_3.png"}) {
        SCOPED_TRACE(name);
        const tools::Picture frame = load(dir.path(name));
        ASSERT_EQ(frame.rgba.size(), b.rgba.size());
        long right = 0, left = 0;  // pixels that differ from the picture on each side of the split
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                (x < 20 ? left : right) += std::memcmp(frame.pixel(x, y), b.pixel(x, y), 4) != 0;
        // The right side must be the picture to the byte. The left side only has to differ from it
        // somewhere, because no exact pixels of the video are asserted.
        EXPECT_EQ(right, 0);
        EXPECT_GT(left, 0);
    }
}

TEST_F(ModuleKinds, SourceShowsItsValuesWithoutInput) {
    struct Case {
        const char* name;
        std::string sets;
        int band;
        // Numbers are expected times 1000, so Sides 7 is 7000 and Outline on is 1000. Colours are
        // expected as three bytes, the first one highest: hue 0.2 is 0.2 * 255 = 51, saturation 0
        // and brightness 255, together 0x3300FF.
        uint32_t expected;
    };
    const Case cases[] = {
        {"defaults", "", band_code::source::kSides, 6000},
        {"integer as its whole number", "--set Sides=7", band_code::source::kSides, 7000},
        {"boolean word on", "--set Outline=on", band_code::source::kOutline, 1000},
        {"boolean word true", "--set Outline=TRUE", band_code::source::kOutline, 1000},
        {"boolean word off", "--set Outline=off", band_code::source::kOutline, 0},
        {"fractions of hue, saturation, brightness", "--set Hue=0.2 --set Saturation=0 --set Brightness=1",
         band_code::source::kHsb, (51u << 16) | 255u},
        {"colour by #rrggbb", "--set 'Red=#102030'", band_code::source::kColour, 0x102030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same s.png, so the exit code is asserted before loading;
        // otherwise a failed run could be judged by the previous case's picture.
        const tool_test::RunResult r = glintary("render -o " + at("s.png") + " " + c.sets + plugin(HOST_TEST_SOURCE));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const tools::Picture s = load(dir.path("s.png"));
        EXPECT_EQ(s.width * 1000 + s.height, 640 * 1000 + 360);  // a source's default size
        EXPECT_EQ(band(s, c.band, band_code::source::kBands), c.expected);
    }
}

TEST_F(ModuleKinds, MistakesGetOneLineAndWriteNothing) {
    // `out` asks for a single picture and `clip` for three numbered frames. Trigger times are
    // checked against the length: at 25 frames a second 0.12 s would be frame index 3, the first
    // one past indices 0 to 2.
    const std::string out = " -o " + at("out.png");
    const std::string clip = " --frames 3 -o " + at("c_%d.png");
    struct Case {
        const char* name;
        std::string arguments;
        // Looked for as a part of the error output, so a case may leave out the beginning of the
        // line.
        std::string message;
    };
    const Case cases[] = {
        {"source given an input", "render " + at("a.png") + out + plugin(HOST_TEST_SOURCE),
         "glintary render: 'Test Source' is a source and takes no input, got '" + dir.path("a.png") + "'"},
        {"mixer given one input", "render " + at("a.png") + out + plugin(HOST_TEST_MIXER),
         "glintary render: the mixer 'Test Mixer' takes 2 inputs, got 1"},
        {"mixer given three inputs", "render @test @test @test" + clip + plugin(HOST_TEST_MIXER),
         "the mixer 'Test Mixer' takes 2 inputs, got 3"},
        {"gallery of a source given an input", "gallery @test --vary Sides" + out + plugin(HOST_TEST_SOURCE),
         "glintary gallery: 'Test Source' is a source and takes no input, got '@test'"},
        {"integer given a fraction", "render --set Sides=0.5" + out + plugin(HOST_TEST_SOURCE),
         "\"Sides\" takes whole numbers, got '0.5'"},
        {"integer outside its range", "render --set Sides=13" + out + plugin(HOST_TEST_SOURCE),
         "\"Sides\" = 13 is outside its range 3 to 12"},
        {"boolean given another word", "render --set Outline=yes" + out + plugin(HOST_TEST_SOURCE),
         "\"Outline\" takes 0, 1, on, off, true or false, got 'yes'"},
        {"missing file", "render --set Picture=" + at("none.png") + out + plugin(HOST_TEST_EVENTS),
         "\"Picture\": cannot read '" + dir.path("none.png") + "'"},
        {"file of another extension", "render --set Picture=" + at("notes.txt") + out + plugin(HOST_TEST_EVENTS),
         "\"Picture\" takes files of png, jpg, jpeg, got '" + dir.path("notes.txt") + "'"},
        {"trigger of a text parameter", "render --trigger Caption@0" + out + plugin(HOST_TEST_EVENTS),
         "--trigger: \"Caption\" is a text parameter, not an event"},
        {"trigger past the end of a still", "render --trigger Flash@0.5" + out + plugin(HOST_TEST_EVENTS),
         "--trigger Flash@0.5 is past the end of the render (1 frame)"},
        {"trigger past the end of a clip", "render --trigger Flash@0.12" + clip + plugin(HOST_TEST_EVENTS),
         "--trigger Flash@0.12 is past the end of the render (3 frames)"},
        {"trigger without a time", "render --trigger Flash" + out + plugin(HOST_TEST_EVENTS),
         "--trigger takes NAME@SECONDS"},
        {"tempo of zero", "render --bpm 0" + out + plugin(HOST_TEST_CLOCK), "--bpm takes a tempo above 0 to 999"},
        {"tempo too fast", "gallery --bpm 1000 --vary Sides" + out + plugin(HOST_TEST_SOURCE), "--bpm takes"},
        {"gallery of an event", "gallery --vary Flash" + out + plugin(HOST_TEST_EVENTS),
         "--vary: \"Flash\" is an event"},
    };
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // tool runs. It has to exist so that its extension, not its absence, is the reason for the
    // refusal.
    std::ofstream(dir.path("notes.txt")) << "not a picture";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tool_test::RunResult r = glintary(c.arguments);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The first newline must also be the last character. For empty output both sides would be
        // npos and match, so it is the message check above that demands some text.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "exactly one line: " << r.err;
        // An output picture or frame left behind by a refused command would appear here as an
        // extra entry. A case that needs another file on disk must add it to this list.
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.png", "b.png", "notes.txt"}));
    }
}

// The time (code 20) goes in milliseconds unless --host-time-unit says seconds: the clock module
// shows round(value received * 1000), so frame k of a 25 fps clip shows k * 40000 by default.
TEST_F(ModuleKinds, ClockGetsEachFrameOfTheClipExactly) {
    struct Case {
        const char* name;
        const char* option;
        double valuePerSecond;  // what the module receives for one second of the clip
    };
    // One second of the clip is worth 1000 or 1 to the module, so frame 1, at 0.04 s, is expected
    // to show 0.04 * 1000 * 1000 = 40000 in the first case and 0.04 * 1 * 1000 = 40 in the second.
    for (const Case& c : {Case{"milliseconds by default", "", 1000.0}, Case{"seconds", " --host-time-unit s", 1.0}})
        expectClockFrames(c.name, c.option, c.valuePerSecond);
}

// A failed ASSERT returns from this helper alone, so the caller still goes on to the next time
// unit. Both calls write the same file names, the second over the first.
void ModuleKinds::expectClockFrames(const char* name, const char* option, double valuePerSecond) {
    SCOPED_TRACE(name);
    constexpr int kFrames = 10;
    // The frame count, rate and tempo are repeated as kFrames, 25.0 and 90.0f below; change them
    // together.
    const std::string clip =
        " --frames 10 --fps 25 --bpm 90 --size 24x24 -q" + std::string(option) + plugin(HOST_TEST_CLOCK);
    ASSERT_EQ(glintary("render -o " + at("one_%02d.png") + clip).exitCode, 0);
    const tool_test::RunResult again = glintary("render -o " + at("two_%02d.png") + clip);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // Built from the version constant, so a new version number needs no change here.
    const uint32_t hostInfo = band_code::hashText(std::string("Glintary ") + tools::kVersion);
    namespace clock = band_code::clock;
    for (int k = 0; k < kFrames; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        char name[32];
        std::snprintf(name, sizeof name, "one_%02d.png", k + 1);
        const tools::Picture frame = load(dir.path(name));
        const host::HostTime time{k / 25.0, 90.0f};
        // The expected phase comes from the host's own barPhaseAt, so this checks that the value
        // reaches the module intact, not the formula itself. It is scaled to whole numbers: a
        // phase of 0.25 is expected as 2500.
        const uint32_t phase = static_cast<uint32_t>(std::lround(host::barPhaseAt(time) * 10000.0f));
        // The entries stand in the order of the band indices, and the last one counts frames from
        // 1. The comparison below covers the length too, so a new band needs an entry here.
        const std::vector<uint32_t> expected = {static_cast<uint32_t>(std::lround(k / 25.0 * valuePerSecond * 1000)),
                                                9000,
                                                phase,
                                                48000,
                                                hostInfo,
                                                static_cast<uint32_t>(k + 1)};
        std::vector<uint32_t> shown;
        for (int b = 0; b < clock::kBands; ++b) shown.push_back(band(frame, b, clock::kBands));
        EXPECT_EQ(shown, expected);
        std::snprintf(name, sizeof name, "two_%02d.png", k + 1);
        // name + 4 skips "two_" and leaves, for example, "01.png". Comparing whole files requires
        // that a second render with the same options repeats the first byte for byte.
        EXPECT_EQ(bytesOf(dir.path(name)), bytesOf(dir.path(std::string("one_") + (name + 4))));
    }
}

// The spectrum of the audio up to each frame's moment: a 1 kHz tone at 48 kHz peaks at bin
// round(1000 / 24000 * 512) = 21 of 512, from an audio file or a video's track; without audio, or
// at the clip's first moment (nothing heard yet), the spectrum is silence. Without --audio a clip
// listens to its first input when that is a video.
TEST_F(ModuleKinds, FftBuffersGetTheSpectrumOfTheAudioAtEachFrame) {
    const std::string tone = "-f lavfi -i sine=frequency=1000:sample_rate=48000:duration=1";
    // Needs ffmpeg on the search path. A status other than 0 ends the test here, before a missing
    // tone could pass for a rendering failure.
    ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y " + tone + " " + at("tone.wav")).c_str()), 0);
    ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=32x18:rate=25:duration=1 " + tone +
                           " -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest " + at("tone.mp4"))
                              .c_str()),
              0);
    namespace spectrum = band_code::spectrum;
    struct Case {
        const char* name;
        std::string arguments;
        bool heard;
    };
    const Case cases[] = {
        {"an audio file", "--audio " + at("tone.wav"), true},
        {"a video's own track", "--audio " + at("tone.mp4"), true},
        {"no audio", "", false},
    };
    // clipAudio is asked directly, with names of files that do not exist here. The first input
    // decides: "@test" followed by a clip gives no audio, while a file named in `audio` wins over
    // the inputs.
    tools::RenderRequest request;
    request.inputs = {"clip.mp4", "b.png"};
    EXPECT_EQ(tools::clipAudio(request), "clip.mp4");
    request.inputs = {"@test", "clip.mp4"};
    EXPECT_EQ(tools::clipAudio(request), "");
    request.audio = "song.wav";
    EXPECT_EQ(tools::clipAudio(request), "song.wav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tool_test::RunResult r = glintary("render " + c.arguments + " --frames 3 --fps 25 --size 32x18 -q -o " +
                                                at("v_%d.png") + plugin(HOST_TEST_SPECTRUM));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        for (int k = 1; k <= 3; ++k) {
            const tools::Picture frame = load(dir.path("v_" + std::to_string(k) + ".png"));
            // Checked for silent frames too: the buffer keeps its full number of elements when
            // there is nothing to hear.
            EXPECT_EQ(band(frame, spectrum::kElements, spectrum::kBands), spectrum::kBins);
            const uint32_t peak = band(frame, spectrum::kPeakBin, spectrum::kBands);
            const uint32_t value = band(frame, spectrum::kPeakValue, spectrum::kBands);
            // File k shows the moment (k - 1) / 25 s. Frame 1 is therefore at 0 s with nothing
            // heard, and frame 2 at 0.04 s has 0.04 * 48000 = 1920 samples behind it.
            if (c.heard && k > 1) {
                EXPECT_NEAR(static_cast<int>(peak), 21, 1) << "frame " << k;
                EXPECT_GT(value, 50u) << "an eighth of full scale, a third of a bin off: about 0.116";
            } else {
                // In silence no bin stands out, so the peak's position is left unchecked and just
                // its value must be 0.
                EXPECT_EQ(value, 0u) << "frame " << k;
            }
        }
    }
}

TEST_F(ModuleKinds, EventFiresInOneFrameAndFileAndTextArrive) {
    const std::string values = " --set Picture=" + at("a.png") + " --set Caption=hi" + plugin(HOST_TEST_EVENTS);
    // At 25 fps the trigger at 1.0 s falls on frame index 25, which is e_26.png because files
    // count from 1. The 27 frames leave one after it, to show that the event is off again.
    ASSERT_EQ(
        glintary("render --trigger Flash@1.0 --frames 27 --fps 25 --size 16x12 -q -o " + at("e_%02d.png") + values)
            .exitCode,
        0);
    // A still has a single frame at time 0, so the trigger must name 0 to fire in it.
    ASSERT_EQ(glintary("render --trigger Flash@0 -o " + at("still.png") + values).exitCode, 0);
    namespace events = band_code::events;
    struct Case {
        const char* file;
        uint32_t flash;
    };
    const Case cases[] = {{"e_25.png", 0}, {"e_26.png", 0xFFFFFF}, {"e_27.png", 0}, {"still.png", 0xFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const tools::Picture frame = load(dir.path(c.file));
        EXPECT_EQ(band(frame, events::kFlash, events::kBands), c.flash);
        // The hash is of the path without quotes, since the shell removes those before the tool
        // sees the value.
        EXPECT_EQ(band(frame, events::kPicture, events::kBands), band_code::hashText(dir.path("a.png")));
        EXPECT_EQ(band(frame, events::kCaption, events::kBands), band_code::hashText("hi"));
    }
}

TEST_F(ModuleKinds, GalleryCellsFollowTheValuesOfEveryKind) {
    struct Case {
        const char* name;
        std::string arguments;
        int band, bands;                 // where a cell shows its value
        // Its length also sets how many cells are cut out of the sheet. Level runs over 0, 0.25,
        // 0.5, 0.75 and 1, so its greys are those times 255, rounded: 63.75 becomes 0x40 and
        // 191.25 becomes 0xBF.
        std::vector<uint32_t> expected;  // per cell
    };
    const tools::Picture a = load(dir.path("a.png")), b = load(dir.path("b.png"));
    // Reads a whole picture as a single band, the same way the mixer's cells are read below. The
    // inputs and the cells are both 40x30, so the values can be compared directly. Split=0 is
    // expected to show the second input and Split=1 the first.
    auto middle = [](const tools::Picture& p) { return band(p, 0, 1); };
    const Case cases[] = {
        {"mixer over two pictures",
         at("a.png") + " " + at("b.png") + " --vary Split=0,1" + plugin(HOST_TEST_MIXER),
         0,
         1,
         {middle(b), middle(a)}},
        {"standard parameter without a range goes 0 to 1",
         "--vary Level" + plugin(RANGELESS_MODULE),
         0,
         1,
         {0x000000, 0x404040, 0x808080, 0xBFBFBF, 0xFFFFFF}},
        {"integer in whole steps",
         "--vary Sides" + plugin(HOST_TEST_SOURCE),
         band_code::source::kSides,
         band_code::source::kBands,
         {3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 11000, 12000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ten columns keep the longest case, Sides from 3 to 12, in one row, which the cutting
        // below relies on.
        const tool_test::RunResult r =
            glintary("gallery " + c.arguments + " --size 40x30 --columns 10 -q -o " + at("sheet.png"));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const tools::Picture sheet = load(dir.path("sheet.png"));
        // These repeat the sheet's layout: a margin, a line of text, another margin, then the
        // cells. If the layout changes, these numbers must follow.
        const int margin = 16, top = margin + tools::textHeight(3) + margin;
        std::vector<uint32_t> shown;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            tools::Picture cell;  // the cell cut out of the sheet
            cell.width = 40;
            cell.height = 30;
            for (int y = 0; y < 30; ++y) {
                // Cells are 40 + 16 = 56 pixels apart, so cell 2 starts at x = 16 + 2 * 56 = 128.
                // Each row copies 40 * 4 = 160 bytes.
                const uint8_t* row = sheet.pixel(margin + static_cast<int>(i) * (40 + margin), top + y);
                cell.rgba.insert(cell.rgba.end(), row, row + 40 * 4);
            }
            shown.push_back(band(cell, c.band, c.bands));
        }
        EXPECT_EQ(shown, c.expected);
    }
}

}  // namespace
