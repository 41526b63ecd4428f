// The fuzz input format: every kind of call survives encoding, arbitrary bytes always decode to
// calls a host may make, and the far values of the compact form stay what they are.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

#include "host/drivers/call_sequence.h"

namespace {

using namespace host::drivers;

// Calls carry floats as bit patterns, so 1.0f travels as 0x3F800000. A NaN never equals itself as
// a float, but its bits can be compared.
uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

PlugCall plugMain(uint32_t code, uint8_t slot = kNoInstance) {
    PlugCall call;
    call.code = code;
    call.slot = slot;
    return call;
}

struct NamedCall {
    const char* name;
    PlugCall call;
};

// The samples for the round-trip test. Each sets the fields its call needs, often to extreme
// values, and leaves the others at PlugCall's defaults. A new kind of call needs an entry here to
// be covered.
std::vector<NamedCall> everyKindOfCall() {
    std::vector<NamedCall> calls;
    calls.push_back({"info, no payload", plugMain(FF_GET_INFO)});
    PlugCall name = plugMain(FF_GET_PARAMETER_NAME);
    name.number = 31;
    calls.push_back({"index", name});
    PlugCall set = plugMain(FF_SET_PARAMETER, 1);
    set.number = 6;
    set.valueBits = bitsOf(std::numeric_limits<float>::quiet_NaN());
    set.text = TextRecipe{false, 1048577, 42};
    calls.push_back({"set parameter with NaN bits and a text past the cut", set});
    // Copied from the call above, so the two differ in nullRecord alone.
    PlugCall nullSet = set;
    nullSet.nullRecord = true;
    calls.push_back({"set parameter with a null record", nullSet});
    PlugCall frame = plugMain(FF_PROCESS_OPENGL, 0);
    // Has to match the number of inputs filled in below.
    frame.frame.inputCount = 4;
    frame.frame.inputs[0] = InputRecipe{InputKind::Picture8, 0, 0, 0, 0};
    frame.frame.inputs[1] = InputRecipe{InputKind::OddSizes, 0, 70000, 1, 0xFFFFFFFF};
    frame.frame.inputs[2] = InputRecipe{InputKind::Null, 0, 0, 0, 0};
    frame.frame.inputs[3] = InputRecipe{InputKind::PictureF, 0, 0, 0, 0};
    frame.frame.target = HostTarget::Sibling;
    calls.push_back({"frame of four inputs into a sibling's target", frame});
    PlugCall noArray = plugMain(FF_PROCESS_OPENGL, 2);
    // The count stays at 1 although the array is null: the two are separate fields, and a host can
    // pass such a contradiction.
    noArray.frame.inputCount = 1;
    noArray.frame.nullArray = true;
    calls.push_back({"frame with a null input array", noArray});
    PlugCall create = plugMain(FF_INSTANTIATE_GL, 2);
    // The compact-size test below expects 0x80000000, 1920 and 0x7FFFFFFF back unchanged. A size
    // such as 80000 comes back as 70000 there, so it would be a poor choice for a round trip.
    create.viewport = FFGLViewport{3, 0x80000000, 1920, 0x7FFFFFFF};
    calls.push_back({"instantiate with far sizes", create});
    PlugCall time = plugMain(FF_SET_TIME, 0);
    // Far outside the range of float, which ends near 3.4e38: an encoding that passed through
    // float would return minus infinity and fail.
    const double seconds = -1e300;
    std::memcpy(&time.secondsBits, &seconds, sizeof seconds);
    calls.push_back({"set time", time});
    PlugCall element = plugMain(FF_SET_PARAMETER_ELEMENT_VALUE, 1);
    element.number = 7;
    // The largest value 16 bits can hold, so a narrower field would show up as a mismatch.
    element.element = 65535;
    element.valueBits = bitsOf(-std::numeric_limits<float>::infinity());
    calls.push_back({"set element value", element});
    PlugCall beat = plugMain(FF_SET_BEAT_INFO, 0);
    beat.bpmBits = bitsOf(999.5f);
    beat.phaseBits = bitsOf(-0.25f);
    calls.push_back({"beat info", beat});
    PlugCall hostInfo = plugMain(FF_SET_HOST_INFO, 0);
    // The first text is null and the second is not, which shows that a null text does not disturb
    // the one after it.
    hostInfo.text = TextRecipe{true, 0, 0};
    hostInfo.text2 = TextRecipe{false, 3, 200};
    calls.push_back({"host info with a null name", hostInfo});
    PlugCall group = plugMain(FF_GET_PARAMETER_GROUP);
    group.number = 3;
    group.maxToWrite = 0xFFFFFFFF;
    calls.push_back({"group with a huge buffer size", group});
    PlugCall thumbnail = plugMain(FF_GET_THUMBNAIL);
    thumbnail.maxToWrite = 64;
    thumbnail.number2 = 48;
    calls.push_back({"thumbnail", thumbnail});
    // Needs all 32 bits, so an encoding that shortened unknown codes would be caught.
    calls.push_back({"unknown wide code", plugMain(0xDEADBEEF, 1)});
    calls.push_back({"retired code", plugMain(FF_PROCESS_FRAME, 0)});
    // The log calls are told apart by kind rather than by code, so they do not go through
    // plugMain.
    PlugCall install;
    install.kind = CallKind::InstallLog;
    calls.push_back({"install the log", install});
    PlugCall remove;
    remove.kind = CallKind::RemoveLog;
    calls.push_back({"remove the log", remove});
    return calls;
}

TEST(CallSequence, EveryKindOfCallSurvivesEncoding) {
    for (const NamedCall& named : everyKindOfCall()) {
        SCOPED_TRACE(named.name);
        const std::vector<uint8_t> bytes = encodeCalls({named.call});
        const std::vector<PlugCall> decoded = decodeCalls(bytes.data(), bytes.size());
        // Fatal on purpose, because decoded[0] is read next.
        ASSERT_EQ(decoded.size(), 1u);
        EXPECT_TRUE(sameCall(decoded[0], named.call)) << describeCall(decoded[0]);
    }
    // All of them in one sequence, as the seeds are written.
    std::vector<PlugCall> all;
    // A call that reads back too many or too few bytes may still pass alone; in a sequence it
    // shifts every call behind it.
    for (const NamedCall& named : everyKindOfCall()) all.push_back(named.call);
    const std::vector<uint8_t> bytes = encodeCalls(all);
    const std::vector<PlugCall> decoded = decodeCalls(bytes.data(), bytes.size());
    ASSERT_EQ(decoded.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i) EXPECT_TRUE(sameCall(decoded[i], all[i])) << i;
}

TEST(CallSequence, ArbitraryBytesDecodeToCallsAHostMayMake) {
    // A fixed seed makes each run produce the same bytes, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 0 to 399, so empty input can occur too.
        std::vector<uint8_t> bytes(random() % 400);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        const std::vector<PlugCall> calls = decodeCalls(bytes.data(), bytes.size());
        for (const PlugCall& call : calls) {
            // Equality is allowed here because kNoInstance is itself a legal slot. kHostTargets
            // and kInputKinds below are counts, so the values checked against them must stay
            // strictly lower.
            ASSERT_LE(call.slot, kNoInstance);
            ASSERT_LE(call.frame.inputCount, kMaxInputsPerFrame);
            ASSERT_LT(static_cast<uint8_t>(call.frame.target), kHostTargets);
            // Goes through the whole array, including entries beyond inputCount, so unused inputs
            // must hold a valid kind as well.
            for (const InputRecipe& input : call.frame.inputs) ASSERT_LT(static_cast<uint8_t>(input.kind), kInputKinds);
            ASSERT_FALSE(call.text.null && call.text.length != 0);
        }
        // Decoding is a fixed point of encoding: what the fuzzer keeps can be written back as a seed.
        const std::vector<uint8_t> again = encodeCalls(calls);
        // Calls are compared, not bytes: the new encoding need not equal the random input, it only
        // has to decode to the same calls.
        const std::vector<PlugCall> redecoded = decodeCalls(again.data(), again.size());
        ASSERT_EQ(redecoded.size(), calls.size());
        for (size_t i = 0; i < calls.size(); ++i)
            ASSERT_TRUE(sameCall(redecoded[i], calls[i])) << describeCall(calls[i]);
    }
}

TEST(CallSequence, CompactSizesKeepSmallAndFarValuesAndRoundOthersToTheNearestFarOne) {
    struct Case {
        const char* name;
        uint32_t width, expected;
    };
    const Case cases[] = {
        {"zero", 0, 0},
        {"an everyday size", 1920, 1920},
        {"just below the far values", 0xFFEF, 0xFFEF},
        {"past the texture limit", 70000, 70000},
        {"largest positive int", 0x7FFFFFFF, 0x7FFFFFFF},
        {"negative as int", 0x80000000, 0x80000000},
        {"all ones", 0xFFFFFFFF, 0xFFFFFFFF},
        {"between far values", 80000, 70000},
    };
    // Only the width varies. For 80000 the far value 70000 is 10000 away, while 0x7FFFFFFF is more
    // than two billion away, so 70000 is expected.
    for (const Case& c : cases) {
        PlugCall resize = plugMain(FF_RESIZE, 0);
        resize.viewport = FFGLViewport{0, 0, c.width, 1};
        const std::vector<uint8_t> bytes = encodeCalls({resize});
        const std::vector<PlugCall> decoded = decodeCalls(bytes.data(), bytes.size());
        ASSERT_EQ(decoded.size(), 1u) << c.name;
        EXPECT_EQ(decoded[0].viewport.width, c.expected) << c.name;
    }
}

}  // namespace
