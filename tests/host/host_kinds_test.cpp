// The host-kind test modules through a host session (real GL): what kind each is, the mixer's split
// compared pixel for pixel, and the sources' bands (band_code.h) read back after the host sent
// parameters, time, tempo and its own name. No call may break the context contract.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host_leftovers.h"
#include "host/host_session.h"
#include "host/host_timing.h"
#include "host/module_traits.h"
#include "tests/host/host_kinds_support.h"
#include "tests/plugins/host_kinds/band_code.h"

namespace {

using host_kinds_support::expectNoViolations;
using host_kinds_support::openSession;
using host_kinds_support::readBands;

// The mixer cases below hold split columns worked out for this width (0.8 * 64 = 51.2, so 51).
// Changing it means working those literals out again.
constexpr int kWidth = 64;
constexpr int kHeight = 36;
// Sent to parameters as a value, not used as an expected result: NaN compares unequal to itself,
// so an EXPECT_EQ against it would fail.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Nothing is instantiated here: the info record and the traits are read from the loaded module
// alone.
TEST(HostKinds, EachModuleIsTheKindItSays) {
    struct Case {
        const char* path;
        const char* id;
        const char* name;
        host::ModuleKind kind;
        // Input counts go with the kind: two and two for a mixer, none for a source.
        // followsHostTime is separate from the kind, since of the three sources just the clock has
        // it.
        uint32_t minInputs, maxInputs;
        bool followsHostTime;
    };
    const Case cases[] = {
        {HOST_TEST_MIXER, "HTMX", "Test Mixer", host::ModuleKind::Mixer, 2, 2, false},
        {HOST_TEST_SOURCE, "HTSR", "Test Source", host::ModuleKind::Source, 0, 0, false},
        {HOST_TEST_CLOCK, "HTCK", "Test Clock", host::ModuleKind::Source, 0, 0, true},
        {HOST_TEST_EVENTS, "HTEV", "Test Events", host::ModuleKind::Source, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<host::HostSession> session = openSession(c.path);
        // openSession records a failed open with EXPECT and still returns the null pointer, so
        // each test has to stop here itself before it uses the session.
        ASSERT_TRUE(session);
        const FFPluginInfo* info = session->plugin().getInfo();
        ASSERT_NE(info, nullptr);
        // The ID field is four characters with no terminator, hence the explicit length. The name
        // is compared as a C string and so has to end with a zero inside its field.
        EXPECT_EQ(std::string(info->PluginUniqueID, 4), c.id);
        EXPECT_STREQ(info->PluginName, c.name);
        const host::ModuleTraits traits = host::readModuleTraits(session->plugin());
        EXPECT_EQ(traits.kind, c.kind);
        EXPECT_EQ(traits.minInputs, c.minInputs);
        EXPECT_EQ(traits.maxInputs, c.maxInputs);
        EXPECT_EQ(traits.followsHostTime, c.followsHostTime);
    }
}

// The modules are loaded as plain PluginModules, without a session, so names, types, defaults,
// ranges and file extensions must be readable with no GL context and no instance.
TEST(HostKinds, ParametersOfEveryControlType) {
    struct Case {
        const char* path;
        uint32_t index;
        const char* name;
        uint32_t type;
        float defaultValue;  // for text and file parameters: none, defaultText instead
        // Non-null makes the check below read the default as a pointer to text; defaultValue is
        // then ignored, as in the Picture and Caption rows.
        const char* defaultText;
        float min, max;
        std::vector<std::string> extensions;
    };
    const Case cases[] = {
        {HOST_TEST_MIXER, 0, "Split", FF_TYPE_STANDARD, 0.5f, nullptr, 0, 1, {}},
        {HOST_TEST_SOURCE, 0, "Red", FF_TYPE_RED, 1.0f, nullptr, 0, 1, {}},
        {HOST_TEST_SOURCE, 1, "Green", FF_TYPE_GREEN, 0.5f, nullptr, 0, 1, {}},
        {HOST_TEST_SOURCE, 2, "Blue", FF_TYPE_BLUE, 0.0f, nullptr, 0, 1, {}},
        {HOST_TEST_SOURCE, 3, "Sides", FF_TYPE_INTEGER, 6.0f, nullptr, 3, 12, {}},
        {HOST_TEST_SOURCE, 4, "Outline", FF_TYPE_BOOLEAN, 0.0f, nullptr, 0, 1, {}},
        {HOST_TEST_SOURCE, 5, "Hue", FF_TYPE_HUE, 0.5f, nullptr, 0, 1, {}},
        {HOST_TEST_SOURCE, 6, "Saturation", FF_TYPE_SATURATION, 1.0f, nullptr, 0, 1, {}},
        {HOST_TEST_SOURCE, 7, "Brightness", FF_TYPE_BRIGHTNESS, 1.0f, nullptr, 0, 1, {}},
        {HOST_TEST_SOURCE, 8, "Alpha", FF_TYPE_ALPHA, 1.0f, nullptr, 0, 1, {}},
        {HOST_TEST_SOURCE, 9, "X", FF_TYPE_XPOS, 0.5f, nullptr, 0, 1, {}},
        {HOST_TEST_SOURCE, 10, "Y", FF_TYPE_YPOS, 0.5f, nullptr, 0, 1, {}},
        {HOST_TEST_EVENTS, 0, "Flash", FF_TYPE_EVENT, 0.0f, nullptr, 0, 1, {}},
        {HOST_TEST_EVENTS, 1, "Picture", FF_TYPE_FILE, 0.0f, "", 0, 1, {"png", "jpg", "jpeg"}},
        {HOST_TEST_EVENTS, 2, "Caption", FF_TYPE_TEXT, 0.0f, "hello", 0, 1, {}},
    };
    // Ties the table above to the modules: 1 + 11 + 0 + 3 = 15, the number of its rows. A
    // parameter added to a module fails here until its count is raised, and its row belongs in the
    // table too.
    const std::pair<const char*, uint32_t> counts[] = {
        {HOST_TEST_MIXER, 1}, {HOST_TEST_SOURCE, 11}, {HOST_TEST_CLOCK, 0}, {HOST_TEST_EVENTS, 3}};
    for (const auto& [path, count] : counts) {
        std::string error;
        std::unique_ptr<host::PluginModule> plugin = host::PluginModule::load(path, &error);
        ASSERT_TRUE(plugin) << error;
        EXPECT_EQ(plugin->numParameters(), count) << path;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        std::unique_ptr<host::PluginModule> plugin = host::PluginModule::load(c.path, &error);
        ASSERT_TRUE(plugin) << error;
        EXPECT_STREQ(plugin->parameterName(c.index), c.name);
        EXPECT_EQ(plugin->parameterType(c.index), c.type);
        // The same returned value holds either a pointer or a number, so the row has to say which
        // one to read. Reading a number as a pointer would make the string comparison follow a
        // meaningless address.
        if (c.defaultText != nullptr)
            EXPECT_STREQ(static_cast<const char*>(plugin->parameterDefault(c.index).PointerValue), c.defaultText);
        else
            EXPECT_EQ(ffToFloat(plugin->parameterDefault(c.index)), c.defaultValue);
        // Both start at -1, which no row expects, so a range call that reports success without
        // writing its results still fails the comparisons.
        float min = -1.0f, max = -1.0f;
        EXPECT_EQ(plugin->range(c.index, &min, &max), FF_SUCCESS);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
        // Fatal on a mismatch because the loop below asks for extensions by index up to the
        // expected count. They are compared in order, so png, jpg, jpeg in another order fails.
        ASSERT_EQ(plugin->numFileExtensions(c.index), c.extensions.size());
        for (uint32_t e = 0; e < c.extensions.size(); ++e)
            EXPECT_STREQ(plugin->fileExtension(c.index, e), c.extensions[e].c_str());
    }
}

// An input picture of distinct texels: channel values from the position and a per-input tone.
std::vector<uint8_t> inputPicture(int width, int height, uint8_t tone, uint8_t alpha) {
    // The remainder keeps red and green below alpha, as premultiplied colour requires; the caller
    // has to pick a tone no larger than alpha, and alpha must not be 0. With alpha 128, texel (50,
    // 30) gets 150 % 128 = 22 in both channels. With alpha 255 red repeats every 85 columns and
    // green every 51 rows; with 128 both repeat every 128.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.insert(pixels.end(), {uint8_t((x * 3) % alpha), uint8_t((y * 5) % alpha), tone, alpha});
    return pixels;
}

TEST(HostKinds, MixerTakesInputZeroLeftOfTheSplitAndInputOneFromIt) {
    struct Input {
        // The picture's size, then the size of the texture that holds it. Where the two differ,
        // the picture fills just part of the texture, and the mixer has to work from the first
        // size.
        int width, height, allocWidth, allocHeight;
    };
    struct Case {
        const char* name;
        float split;
        int splitColumn;  // round(split * kWidth)
        Input inputs[2];
    };
    // The inputs are expected unscaled, texel x at column x: a larger one is cropped, and a
    // smaller one repeats its last column and row. A split of 1.5 is held to 1, giving column 64
    // and not 96, and NaN acts as 0, so input 1 fills the frame.
    const Case cases[] = {
        {"half, inputs of the output's size",
         0.5f,
         32,
         {{kWidth, kHeight, kWidth, kHeight}, {kWidth, kHeight, kWidth, kHeight}}},
        {"smaller inputs in larger allocations", 0.8f, 51, {{40, 20, 64, 64}, {30, 36, 128, 64}}},
        {"larger inputs", 0.3f, 19, {{100, 50, 128, 64}, {80, 40, 80, 40}}},
        {"all input one", 0.0f, 0, {{kWidth, kHeight, kWidth, kHeight}, {20, 10, 32, 16}}},
        {"all input zero", 1.0f, kWidth, {{20, 10, 32, 16}, {kWidth, kHeight, kWidth, kHeight}}},
        {"above one counts as one",
         1.5f,
         kWidth,
         {{kWidth, kHeight, kWidth, kHeight}, {kWidth, kHeight, kWidth, kHeight}}},
        {"NaN counts as zero", kNaN, 0, {{kWidth, kHeight, kWidth, kHeight}, {kWidth, kHeight, kWidth, kHeight}}},
    };
    // One instance serves all the cases, so each has to send its own split before its frame;
    // otherwise the value of the case before would still apply.
    std::unique_ptr<host::HostSession> session = openSession(HOST_TEST_MIXER);
    ASSERT_TRUE(session);
    void* instance = session->instantiate(kWidth, kHeight);
    ASSERT_TRUE(instance) << session->lastError();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> pictures[2];
        host::InputTexture textures[2];
        FFGLTexture records[2];
        for (int i = 0; i < 2; ++i) {
            const Input& in = c.inputs[i];
            // Input 1 is premultiplied with alpha below one: it must pass through as it is.
            pictures[i] = inputPicture(in.width, in.height, i == 0 ? 40 : 100, i == 0 ? 255 : 128);
            std::string error;
            // Nearest filtering keeps texels unblended, so bytes can be compared exactly. Clamping
            // to the edge acts at the edge of the allocation, not of the picture: a 40 wide
            // picture in a 64 wide texture is not clamped at column 39 by GL.
            ASSERT_TRUE(textures[i].create(session->gl(), in.width, in.height, in.allocWidth, in.allocHeight, GL_RGBA8,
                                           pictures[i].data(), GL_NEAREST, GL_CLAMP_TO_EDGE, &error))
                << error;
            records[i] = textures[i].record();
        }
        ASSERT_EQ(session->plugin().setParameterFloat(instance, 0, c.split), FF_SUCCESS);
        const FFGLTexture* inputs[2] = {&records[0], &records[1]};
        ASSERT_EQ(session->processFrameInputs(instance, inputs, 2), FF_SUCCESS);
        const std::vector<uint8_t> output = session->output(instance).readRgba8();
        // Counts every differing pixel but describes the first three: the increment runs on each
        // mismatch, and its old value decides whether a message is added. The check after the
        // loops then reports the total.
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // The split column itself belongs to input 1. With a split of 0.5, column 31 comes
                // from input 0 and column 32 from input 1.
                const int i = x < c.splitColumn ? 0 : 1;
                const Input& in = c.inputs[i];
                // Past the picture's end the last texel repeats. In the case of smaller inputs,
                // pixel (45, 30) lies left of column 51, so it is input 0's, 40 by 20, and must
                // equal texel (39, 19). Rows are compared without a flip, as upload and readback
                // use the same row order.
                const int sx = std::min(x, in.width - 1), sy = std::min(y, in.height - 1);
                const uint8_t* expected = &pictures[i][(sy * in.width + sx) * 4];
                const uint8_t* got = &output[(y * kWidth + x) * 4];
                if (std::memcmp(expected, got, 4) != 0 && wrong++ < 3)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is not input " << i << "'s texel (" << sx << ", "
                                  << sy << ")";
            }
        EXPECT_EQ(wrong, 0);
        for (host::InputTexture& texture : textures) texture.release();
        // This also empties the list of violations, so each one is reported under the case that
        // caused it and not again in later cases.
        expectNoViolations(*session);
    }
}

// A frame the mixer can't draw must be refused with FF_FAIL, and a refused call is held to the
// context contract like any other.
TEST(HostKinds, MixerFailsFramesWithoutTwoInputs) {
    std::unique_ptr<host::HostSession> session = openSession(HOST_TEST_MIXER);
    ASSERT_TRUE(session);
    void* instance = session->instantiate(kWidth, kHeight);
    ASSERT_TRUE(instance) << session->lastError();
    host::InputTexture texture;
    const std::vector<uint8_t> picture = inputPicture(8, 8, 40, 255);
    ASSERT_TRUE(texture.create(session->gl(), 8, 8, 8, 8, GL_RGBA8, picture.data()));
    const FFGLTexture record = texture.record();
    const FFGLTexture* one[] = {&record};
    // The count passed with this list is 2, so the mixer can't go by the count alone and has to
    // look at each pointer.
    const FFGLTexture* withNull[] = {&record, nullptr};
    // Built by hand to claim two inputs while giving no list at all. The framebuffer is the
    // instance's real output, so the missing list is the one thing wrong with the record.
    FFGLFrame noList{2, nullptr, session->output(instance).fbo()};
    struct Case {
        const char* name;
        FFResult result;
    };
    // The five calls run here, in the order written, while the array is being filled. The results
    // are checked afterwards, so one wrong result does not keep the others from being tried.
    const Case cases[] = {
        {"no input", session->processFrameInputs(instance, nullptr, 0)},
        {"one input", session->processFrameInputs(instance, one, 1)},
        {"second input null", session->processFrameInputs(instance, withNull, 2)},
        {"no input list", session->processFrameRecord(instance, &noList)},
        {"no frame record", session->processFrameRecord(instance, nullptr)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, FF_FAIL) << c.name;
    texture.release();
    expectNoViolations(*session);
}

TEST(HostKinds, SourceShowsEachParameterValue) {
    using namespace band_code::source;
    // The default colour's green, 0.5, lies between two bytes: its band is not compared.
    constexpr uint32_t kUnchecked = 0xFFFFFFFFu;
    struct Case {
        const char* name;
        // Parameters not listed keep their defaults, which the expected bands must then include.
        std::vector<std::pair<uint32_t, float>> values;  // parameter index, value sent
        uint32_t bands[kBands];
    };
    // Three values between 0 and 1 share a band, a byte each: 0.2, 0.4 and 1.0 give 51, 102 and
    // 255, so 0x3366FF. Sides and Outline are shown times 1000. Sides is not held to its range of
    // 3 to 12: 20000 gives 20000000, above the largest 24-bit number, 16777215, and is masked,
    // while -2 gives 0. Most rows send green as 0 so that the colour band can be compared.
    const Case cases[] = {
        {"defaults", {}, {kUnchecked, 6000, 0, 0x80FFFF, 0xFF8080}},
        {"colour", {{0, 0.2f}, {1, 0.4f}, {2, 1.0f}}, {0x3366FF, 6000, 0, 0x80FFFF, 0xFF8080}},
        {"sides and outline", {{1, 0.0f}, {3, 12.0f}, {4, 1.0f}}, {0xFF0000, 12000, 1000, 0x80FFFF, 0xFF8080}},
        {"hue, saturation, brightness",
         {{1, 0.0f}, {5, 0.2f}, {6, 0.4f}, {7, 0.0f}},
         {0xFF0000, 6000, 0, 0x336600, 0xFF8080}},
        {"alpha and position", {{1, 0.0f}, {8, 0.0f}, {9, 1.0f}, {10, 0.2f}}, {0xFF0000, 6000, 0, 0x80FFFF, 0x00FF33}},
        {"above 24 bits wraps",
         {{1, 0.0f}, {3, 20000.0f}},
         {0xFF0000, 20000000 & band_code::kMask, 0, 0x80FFFF, 0xFF8080}},
        {"negative and NaN show 0",
         {{0, -1.0f}, {1, kNaN}, {2, 2.0f}, {3, -2.0f}, {4, kNaN}, {5, -0.5f}, {9, kNaN}, {10, 1.5f}},
         {0x0000FF, 0, 0, 0x00FFFF, 0xFF00FF}},
    };
    std::unique_ptr<host::HostSession> session = openSession(HOST_TEST_SOURCE);
    ASSERT_TRUE(session);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new instance for each case puts all parameters back to their defaults. With a shared
        // one, values sent by an earlier row would show up in the bands of the next.
        void* instance = session->instantiate(kWidth, kHeight);
        ASSERT_TRUE(instance) << session->lastError();
        for (const auto& [index, value] : c.values)
            ASSERT_EQ(session->plugin().setParameterFloat(instance, index, value), FF_SUCCESS);
        ASSERT_EQ(session->processFrameInputs(instance, nullptr, 0), FF_SUCCESS);
        const std::vector<uint32_t> bands = readBands(*session, instance, kBands);
        // The marker for an unchecked band has bits above the 24 a band can hold, so it can't be
        // mistaken for a real expected number.
        for (int band = 0; band < kBands; ++band)
            if (c.bands[band] != kUnchecked) {
                EXPECT_EQ(bands[band], c.bands[band]) << "band " << band;
            }
        EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
        expectNoViolations(*session);
    }
}

TEST(HostKinds, ClockShowsWhatTheHostSentEachFrame) {
    using namespace band_code::clock;
    struct Frame {
        const char* name;
        std::optional<std::pair<const char*, const char*>> host;  // announced before this frame
        // Sent along with the host's name and version, and so ignored in rows that announce
        // nothing; the 0 there does not reset the rate.
        uint32_t sampleRate;
        host::HostTime time;
        uint32_t bands[kBands];
    };
    // The module is expected to join name and version with one space before hashing, so "Glintary"
    // and "2.1" must match the hash of "Glintary 2.1".
    const uint32_t glintary = band_code::hashText("Glintary 2.1");
    const uint32_t other = band_code::hashText("Other host 0.9 beta");
    constexpr host::HostTimeUnit kSeconds = host::HostTimeUnit::Seconds;
    // The bands are the time times 1000, the tempo times 100, the position in a four-beat bar
    // times 10000, the sample rate, the hash of the host's name and the frame count. At 1.5
    // seconds and 120 beats a minute, 3 beats have passed, 0.75 of a bar, so 7500. At -3 seconds
    // the time shows 0, but -1.5 bars still wraps to 5000. In milliseconds, 2.5 seconds go out as
    // 2500 and show as 2500000, while the bar position stays that of 2.5 seconds.
    const Frame frames[] = {
        {"before the host announced itself", std::nullopt, 0, {1.5, 120.0f, kSeconds}, {1500, 12000, 7500, 0, 0, 1}},
        {"announced",
         std::pair("Glintary", "2.1"),
         44100,
         {2.0, 90.0f, kSeconds},
         {2000, 9000, 7500, 44100, glintary, 2}},
        {"announced again",
         std::pair("Other host", "0.9 beta"),
         96000,
         {0.25, 120.0f, kSeconds},
         {250, 12000, 1250, 96000, other, 3}},
        {"no tempo", std::nullopt, 0, {12.345, 0.0f, kSeconds}, {12345, 0, 0, 96000, other, 4}},
        {"before the clock began", std::nullopt, 0, {-3.0, 120.0f, kSeconds}, {0, 12000, 5000, 96000, other, 5}},
        {"above 24 bits wraps",
         std::nullopt,
         0,
         {100000.0, 120.0f, kSeconds},
         {100000000 & band_code::kMask, 12000, 0, 96000, other, 6}},
        {"in milliseconds, the default unit", std::nullopt, 0, {2.5, 120.0f}, {2500000, 12000, 2500, 96000, other, 7}},
    };
    std::unique_ptr<host::HostSession> session = openSession(HOST_TEST_CLOCK);
    ASSERT_TRUE(session);
    const host::ModuleTraits traits = host::readModuleTraits(session->plugin());
    // The rows need this one instance and their order: the last band counts its frames from 1 to
    // 7, and rows without an announcement expect the rate and name sent earlier.
    void* instance = session->instantiate(kWidth, kHeight);
    ASSERT_TRUE(instance) << session->lastError();
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        // The announcement and the time have to reach the module before the frame is drawn, as
        // that same frame must already show them.
        if (f.host) host::announceHost(session->plugin(), instance, f.host->first, f.host->second, f.sampleRate);
        host::sendFrameTime(session->plugin(), instance, traits, f.time);
        ASSERT_EQ(session->processFrameInputs(instance, nullptr, 0), FF_SUCCESS);
        const std::vector<uint32_t> bands = readBands(*session, instance, kBands);
        for (int band = 0; band < kBands; ++band) EXPECT_EQ(bands[band], f.bands[band]) << "band " << band;
        expectNoViolations(*session);
    }
}

TEST(HostKinds, EventsShowTheFlashOnlyInItsFrameAndTheTextsTheyHold) {
    using namespace band_code::events;
    struct Frame {
        const char* name;
        std::optional<float> flash;                   // sent before this frame
        std::optional<const char*> picture, caption;  // sent before this frame (null: a null text)
        uint32_t bands[kBands];
    };
    const uint32_t empty = band_code::hashText("");
    const uint32_t hello = band_code::hashText("hello");
    const uint32_t clip = band_code::hashText("/media/clips/sunrise.png");
    const uint32_t world = band_code::hashText("world, again");
    // Each row builds on those before it. A text stays until another is sent, so the second flash
    // still shows the clip and the caption of the row before, and a flash is ended by sending 0
    // with the next frame.
    const Frame frames[] = {
        {"defaults", std::nullopt, std::nullopt, std::nullopt, {0, empty, hello}},
        {"flash", 1.0f, std::nullopt, std::nullopt, {band_code::kMask, empty, hello}},
        {"flash over", 0.0f, std::nullopt, std::nullopt, {0, empty, hello}},
        {"texts", std::nullopt, "/media/clips/sunrise.png", "world, again", {0, clip, world}},
        {"flash with the texts kept", 1.0f, std::nullopt, std::nullopt, {band_code::kMask, clip, world}},
        {"null texts are empty", 0.0f, nullptr, nullptr, {0, empty, empty}},
    };
    std::unique_ptr<host::HostSession> session = openSession(HOST_TEST_EVENTS);
    ASSERT_TRUE(session);
    void* instance = session->instantiate(kWidth, kHeight);
    ASSERT_TRUE(instance) << session->lastError();
    host::PluginModule& plugin = session->plugin();
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        if (f.flash) {
            ASSERT_EQ(plugin.setParameterFloat(instance, kFlash, *f.flash), FF_SUCCESS);
        }
        // Tests whether the row sends a text at all, not whether the pointer is null: an optional
        // that holds a null pointer counts as set, which is how the last row gets its null texts
        // to the module.
        if (f.picture) {
            ASSERT_EQ(plugin.setParameterText(instance, kPicture, *f.picture), FF_SUCCESS);
        }
        if (f.caption) {
            ASSERT_EQ(plugin.setParameterText(instance, kCaption, *f.caption), FF_SUCCESS);
        }
        ASSERT_EQ(session->processFrameInputs(instance, nullptr, 0), FF_SUCCESS);
        const std::vector<uint32_t> bands = readBands(*session, instance, kBands);
        for (int band = 0; band < kBands; ++band) EXPECT_EQ(bands[band], f.bands[band]) << "band " << band;
        expectNoViolations(*session);
    }
}

// A host that leaves its scissor, colour mask, polygon mode, samplers, depth and stencil tests and
// pixel store set around the calls: every module draws the same picture as for a clean host and
// hands each value back as it found it. (The active unit and the unpack buffer are the contract's
// own: the sources, on OpenGL 1.1 alone, leave those as a host hands them.)
TEST(HostKinds, EveryModuleDrawsTheSameUnderAHostThatLeavesStateSet) {
    // All are set together, so a failure names the module through the trace but not which kind of
    // state caused it.
    const std::vector<host::Leftover> leftovers = {host::Leftover::scissor,           host::Leftover::colour_mask,
                                                   host::Leftover::line_polygon_mode, host::Leftover::samplers,
                                                   host::Leftover::depth_test,        host::Leftover::stencil_test,
                                                   host::Leftover::pixel_store};
    const char* const paths[] = {HOST_TEST_MIXER, HOST_TEST_SOURCE, HOST_TEST_CLOCK, HOST_TEST_EVENTS};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        std::vector<uint8_t> pictures[2];
        for (int dirty = 0; dirty < 2; ++dirty) {
            // The clean and the dirty run each get their own session, so the second can't inherit
            // anything from the first.
            std::unique_ptr<host::HostSession> session = openSession(path);
            ASSERT_TRUE(session);
            // Set before instantiate, so that whatever the module creates there is made under the
            // leftover state too, not just the frame.
            if (dirty == 1) session->leaveStateBehind(leftovers);
            void* instance = session->instantiate(kWidth, kHeight);
            ASSERT_TRUE(instance) << session->lastError();
            const std::vector<uint8_t> picture = inputPicture(kWidth, kHeight, 40, 255);
            host::InputTexture texture;
            ASSERT_TRUE(texture.create(session->gl(), kWidth, kHeight, kWidth, kHeight, GL_RGBA8, picture.data()));
            const FFGLTexture record = texture.record();
            // The mixer gets the same picture twice, so both sides of its split come from it. For
            // the sources the count below is 0 and the list goes unused.
            const FFGLTexture* inputs[] = {&record, &record};
            const uint32_t count = host::readModuleTraits(session->plugin()).minInputs;
            ASSERT_EQ(session->processFrameInputs(instance, inputs, count), FF_SUCCESS);
            pictures[dirty] = session->output(instance).readRgba8();
            texture.release();
            EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
            expectNoViolations(*session);
        }
        // Compared as a plain bool so that a failure prints this message and not the contents of
        // two pictures of 64 * 36 * 4 = 9216 bytes.
        EXPECT_TRUE(pictures[0] == pictures[1]) << "the picture differs under a host that leaves state set";
    }
}

}  // namespace
