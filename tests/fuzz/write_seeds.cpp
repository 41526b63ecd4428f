// Writes the seed corpus of the fuzz target: readable host sessions turned into the input format
// of fuzz_harness.h. Usage: glintary_fuzz_seeds DIR   (the repository keeps them in tests/fuzz/corpus)
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "effect/GlintaryParameters.h"
#include "host/drivers/call_sequence.h"

namespace {

using namespace host::drivers;

// These become the first byte of a seed. The harness looks only at its lowest bit, so the two
// values must stay even and odd.
constexpr uint8_t kGlintary = 0;
constexpr uint8_t kTestPlugin = 1;

// Copies the bit pattern instead of converting the number, so 1.0f becomes 0x3F800000, and NaN and
// -0.0f keep their exact form in the file.
uint32_t bits(float value) {
    uint32_t b;
    std::memcpy(&b, &value, sizeof b);
    return b;
}

// Builders for the calls a seed is made of.
PlugCall call(uint32_t code, uint8_t slot = kNoInstance, uint32_t number = 0) {
    // Only the fields common to all codes are set here; the builders below start from this call
    // and add what their own code needs.
    PlugCall c;
    c.code = code;
    c.slot = slot;
    c.number = number;
    return c;
}
// The size comes before the offset here, so that the offset can be left out; FFGLViewport takes
// them the other way round.
PlugCall create(uint8_t slot, uint32_t w, uint32_t h, uint32_t x = 0, uint32_t y = 0) {
    PlugCall c = call(FF_INSTANTIATE_GL, slot);
    c.viewport = FFGLViewport{x, y, w, h};
    return c;
}
PlugCall resize(uint8_t slot, uint32_t w, uint32_t h) {
    PlugCall c = call(FF_RESIZE, slot);
    c.viewport = FFGLViewport{0, 0, w, h};
    return c;
}
// Prepares one input. Seeds that need more inputs, or none, change the returned call before using
// it.
PlugCall frame(uint8_t slot, InputKind input = InputKind::Picture8) {
    PlugCall c = call(FF_PROCESS_OPENGL, slot);
    c.frame.inputCount = 1;
    c.frame.inputs[0].kind = input;
    return c;
}
// The parameter index travels in the call's number and the value as raw bits, so values that are
// not finite can be sent as well.
PlugCall setFloat(uint8_t slot, uint32_t index, float value) {
    PlugCall c = call(FF_SET_PARAMETER, slot, index);
    c.valueBits = bits(value);
    return c;
}
PlugCall setText(uint8_t slot, uint32_t index, TextRecipe text) {
    PlugCall c = call(FF_SET_PARAMETER, slot, index);
    c.text = text;
    return c;
}
// Takes the call by value, so the original can stand next to its null variant in the same seed.
PlugCall withNullRecord(PlugCall c) {
    c.nullRecord = true;
    return c;
}
PlugCall logSwitch(bool install) {
    PlugCall c;
    c.kind = install ? CallKind::InstallLog : CallKind::RemoveLog;
    return c;
}

// The name becomes the file name in the corpus and the module its first byte.
struct Seed {
    const char* name;
    uint8_t module;
    std::vector<PlugCall> calls;
};

// Builds all seeds in memory. Slots number the instances within one seed, and a seed has to create
// a slot itself before it can draw with it.
std::vector<Seed> seeds() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<Seed> all;

    // A well-behaved session in the usual order: queries without an instance, then one instance
    // that draws, is resized and draws again, and finally the teardown.
    all.push_back(
        {"glintary-host-lifecycle",
         kGlintary,
         {call(FF_INITIALISE_V2), call(FF_GET_INFO), call(FF_GET_EXTENDED_INFO), call(FF_GET_NUM_PARAMETERS),
          call(FF_GET_PARAMETER_NAME, kNoInstance, 0),
          call(FF_GET_PARAMETER_DEFAULT, kNoInstance, glintary::kParameterCount - 1),
          call(FF_GET_PLUGIN_CAPS, kNoInstance, FF_CAP_SET_TIME), create(0, 64, 36), frame(0), frame(0),
          resize(0, 96, 54), frame(0), call(FF_GET_PARAMETER_DISPLAY, 0, glintary::parameterIndex("Brightness")),
          call(FF_DEINSTANTIATE_GL, 0), call(FF_DEINITIALISE)}});

    std::vector<PlugCall> layers = {create(0, 80, 45)};
    // Only the first entry names the pair type; the element type of the list is deduced from it,
    // as the bare braces that follow cannot supply one. The indices are looked up by name, so the
    // seed does not depend on the parameter order.
    for (auto [name, value] : {std::pair<const char*, float>{"Sparkles", 1.0f},
                               {"Bloom", 3.0f},
                               {"Rim Light", 3.0f},
                               {"Light Rays", 3.0f},
                               {"Halo Ring", 2.0f},
                               {"Dot Shape", 3.0f},
                               {"Palette", 8.0f},
                               {"Sparkle Color", 3.0f},
                               {"Mix Original", 0.5f},
                               {"Alpha", 1.0f}})
        layers.push_back(setFloat(0, static_cast<uint32_t>(glintary::parameterIndex(name)), value));
    // The same settings are drawn twice, once for each of two input kinds.
    layers.push_back(frame(0, InputKind::PictureF));
    layers.push_back(frame(0));
    all.push_back({"glintary-every-layer", kGlintary, layers});

    std::vector<PlugCall> hostile = {create(1, 48, 48)};
    const float values[] = {nan, inf, -inf, 1e30f, -1e30f, std::numeric_limits<float>::max(), 0.0f, -0.0f, 1e-30f};
    // Nine values are spread over 32 indices by remainder. The second round below shifts them by
    // four, so index 0 gets NaN first and -1e30 later, and no index gets the same entry twice. A
    // frame after each round makes the plugin draw with them.
    for (uint32_t index = 0; index < 32; ++index) hostile.push_back(setFloat(1, index, values[index % 9]));
    hostile.push_back(frame(1, InputKind::PictureF));
    for (uint32_t index = 0; index < 32; ++index) hostile.push_back(setFloat(1, index, values[(index + 4) % 9]));
    hostile.push_back(frame(1));
    all.push_back({"glintary-hostile-values", kGlintary, hostile});

    // Each frame below differs from a normal one in how its inputs or its target are described, so
    // every case is a separate copy.
    PlugCall noArray = frame(0);
    noArray.frame.nullArray = true;
    PlugCall noInputs = frame(0);
    noInputs.frame.inputCount = 0;
    PlugCall oddSizes = frame(0, InputKind::OddSizes);
    oddSizes.frame.inputs[0] = InputRecipe{InputKind::OddSizes, 4096, 0, 1, 0};
    // Mixes input kinds in one frame: the first is Null, the second NoTexture, the third PictureF,
    // and the fourth keeps its default.
    PlugCall four = frame(0, InputKind::Null);
    four.frame.inputCount = 4;
    four.frame.inputs[1].kind = InputKind::NoTexture;
    four.frame.inputs[2].kind = InputKind::PictureF;
    // The seed creates slot 1 before this frame is drawn, so slot 0 has a second instance beside
    // it.
    PlugCall sibling = frame(0);
    sibling.frame.target = HostTarget::Sibling;
    all.push_back({"glintary-odd-frames",
                   kGlintary,
                   {create(0, 64, 36), create(1, 32, 32), noArray, noInputs, oddSizes, four, sibling,
                    withNullRecord(frame(0)), frame(1, InputKind::NoTexture), call(FF_DEINSTANTIATE_GL, 1)}});

    // Begins with sizes at the edges: a zero width, a width of 0x80000000, which is negative as a
    // signed 32-bit integer, and a missing record. The resizes that follow include 35 and then 36
    // pixels in width, a zero width and a height of 70000, with frames in between so that the
    // sizes are also drawn with.
    all.push_back({"glintary-viewports",
                   kGlintary,
                   {create(0, 0, 36), create(0, 0x80000000, 36), withNullRecord(create(0, 64, 36)), create(0, 1, 1),
                    frame(0), resize(0, 35, 20), frame(0), resize(0, 36, 20), frame(0), resize(0, 0, 20), frame(0),
                    resize(0, 64, 70000), frame(0), frame(0), resize(0, 1920, 1080), create(1, 3, 5, 70000, 0x80000000),
                    frame(1), withNullRecord(resize(1, 10, 10)), frame(1)}});

    std::vector<PlugCall> queries;
    // Sends every code from 0 to 52 without an instance, apart from the three that create, draw or
    // destroy one.
    for (uint32_t code = 0; code <= 52; ++code)
        if (code != FF_INSTANTIATE_GL && code != FF_PROCESS_OPENGL && code != FF_DEINSTANTIATE_GL)
            queries.push_back(call(code, kNoInstance, 32));
    PlugCall group = call(FF_GET_PARAMETER_GROUP, kNoInstance, 8);
    group.maxToWrite = 3;
    // A copy of the call above that differs only in its limit, so the same group is asked for with
    // room for three bytes and for none.
    PlugCall zeroGroup = group;
    zeroGroup.maxToWrite = 0;
    PlugCall element = call(FF_GET_PARAMETER_ELEMENT_NAME, kNoInstance, 7);
    element.element = 9;
    PlugCall beat = call(FF_SET_BEAT_INFO, 0);
    beat.bpmBits = bits(nan);
    beat.phaseBits = bits(-0.25f);
    PlugCall time = call(FF_SET_TIME, 0);
    const double seconds = 1e300;
    // The time is a double, so its bits are copied by themselves; bits() handles only floats.
    std::memcpy(&time.secondsBits, &seconds, sizeof seconds);
    PlugCall hostInfo = call(FF_SET_HOST_INFO, 0);
    hostInfo.text = TextRecipe{false, 40, 3};
    hostInfo.text2 = TextRecipe{true, 0, 0};
    // The instance is created in the middle of this list: the calls before it use no slot, and
    // those after it go to slot 0. Near the end come a function code of 0xDEADBEEF and a parameter
    // index of 0xFFFFFFFF.
    queries.insert(queries.end(),
                   {group, zeroGroup, element, withNullRecord(element), create(0, 16, 16), beat, time, hostInfo,
                    withNullRecord(beat), call(FF_ENABLE_PLUGIN_CAP, 0, FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION),
                    call(FF_GET_INPUT_STATUS, 0, 1), call(FF_SET_SAMPLE_RATE, 0, 48000), call(FF_CONNECT, 0),
                    call(FF_DISCONNECT, 0), call(0xDEADBEEF, 0), call(FF_GET_PARAMETER, 0, 0xFFFFFFFF)});
    all.push_back({"glintary-queries", kGlintary, queries});

    // Mixes up the lifetimes: slot 0 is created again while in use, slot 1 is reused after its
    // destruction, and the module is deinitialised while instances are alive, with a frame after
    // it. Slots 1 and 2 are still open when the seed ends.
    all.push_back({"glintary-three-instances",
                   kGlintary,
                   {create(0, 64, 36), create(1, 100, 40), create(2, 40, 100), frame(2), frame(0), frame(1),
                    create(0, 8, 8), call(FF_DEINSTANTIATE_GL, 1), setFloat(0, 24, 2.0f), frame(0), create(1, 20, 20),
                    frame(1), call(FF_DEINITIALISE), frame(2), call(FF_DEINSTANTIATE_GL, 0)}});

    // The instance is created and first drawn while the log callback is removed; the second frame
    // comes after it has been installed again.
    all.push_back(
        {"glintary-log-switch",
         kGlintary,
         {logSwitch(false), create(0, 64, 70000), frame(0), logSwitch(true), frame(0), call(FF_DEINSTANTIATE_GL, 0)}});

    // The lengths sit around the limit of 1048576 bytes that the registry tests expect for a text:
    // 1048577 is one more and 2097152 is twice as much. Reading the value and its display text in
    // between makes the plugin hand the stored text back.
    all.push_back({"testplugin-texts",
                   kTestPlugin,
                   {create(0, 40, 24), setText(0, 6, TextRecipe{true, 0, 0}), call(FF_GET_PARAMETER, 0, 6),
                    setText(0, 6, TextRecipe{false, 0, 0}), setText(0, 6, TextRecipe{false, 1048577, 9}),
                    call(FF_GET_PARAMETER_DISPLAY, 0, 6), setText(0, 6, TextRecipe{false, 2097152, 200}),
                    setText(0, 6, TextRecipe{false, 5, 1}), call(FF_GET_PARAMETER, 0, 6),
                    call(FF_GET_PARAMETER_DEFAULT, kNoInstance, 6), setFloat(0, 7, 2.5f),
                    call(FF_GET_PARAMETER_DISPLAY, 0, 7), frame(0), call(FF_DEINSTANTIATE_GL, 0)}});

    // Parameter 8 is set to 1 and later to NaN, which the registry stores as 0, so frames are
    // drawn with it on and off, and across a missing input and a resize.
    all.push_back({"testplugin-dirty-state",
                   kTestPlugin,
                   {create(0, 40, 24), setFloat(0, 8, 1.0f), frame(0), frame(0, InputKind::Null), resize(0, 17, 9),
                    frame(0), setFloat(0, 8, nan), frame(0), call(FF_DEINSTANTIATE_GL, 0)}});

    // A seed without calls gives the fuzzer the shortest starting point.
    all.push_back({"empty", kGlintary, {}});
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: glintary_fuzz_seeds DIR\n");
        return 2;
    }
    for (const Seed& seed : seeds()) {
        std::vector<uint8_t> bytes = encodeCalls(seed.calls);
        // The module byte goes in front of the encoded calls, because the harness reads it from
        // the first position and decodes the calls from the second.
        bytes.insert(bytes.begin(), seed.module);
        const std::string path = std::string(argv[1]) + "/" + seed.name;
        // The directory must already exist, since opening a file does not create it. Binary mode
        // keeps bytes that look like line ends unchanged on every platform.
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open leaves the stream in its failed state through the write, so a missing
        // directory shows here too. The first error ends the program, and seeds already written
        // stay in place.
        if (!file) {
            std::fprintf(stderr, "glintary_fuzz_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
