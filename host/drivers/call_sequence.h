// A sequence of host calls decoded from arbitrary bytes: the fuzz target's input format, also
// replayed by the regression tests. Every byte string decodes to some sequence (missing bytes read
// as 0), and every call is one a host may legally make: records are real records built from the
// bytes, or null pointers; texts are real NUL-terminated texts of any length, or null; instances
// are ones the host created and has not destroyed, or null. What the bytes choose freely is
// everything else: function codes (known, retired and unknown), indices, capability codes, float
// bit patterns (NaN and infinities included), sizes and offsets, frame records with zero to four
// inputs, and text lengths past the plugin's 1 MiB cut.
//
// Byte layout of one call (all integers little-endian):
//   code byte: 0..63 the function code itself; 64..253 the code byte modulo 64; 254 a log-callback
//              switch (next byte: even installs the host's log, odd removes it); 255 a 32-bit code
//   slot byte: bits 0-1 the instance slot (3: no instance); a slot byte of 0xF0 or more passes a
//              null pointer where the call takes a record
//   payload:   the fields the code needs, in the order of PlugCall below. Indices, sizes, offsets
//              and lengths take two bytes: values below 0xFFF0 as they are, the 16 from 0xFFF0 on
//              stand for the far values hosts get wrong (2^16, 70000, 2^20 +- 1, 2^31 - 1, 2^31,
//              2^32 - 1 and others; see call_sequence.cpp). Floats and doubles come as their bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ffgl/FFGLTypes.h"

namespace host::drivers {

constexpr int kInstanceSlots = 3;  // at most this many instances alive at once
constexpr uint8_t kNoInstance = 3;
constexpr uint32_t kMaxInputsPerFrame = 4;

// A text that the runner builds: `length` bytes (each from 1 to 255, derived from `seed`) and a
// terminator, or a null pointer.
struct TextRecipe {
    bool null = false;
    uint32_t length = 0;
    uint8_t seed = 0;
};

// One entry of a frame record's input array.
enum class InputKind : uint8_t {
    Null = 0,       // a null pointer in the array
    Picture8 = 1,   // the runner's RGBA8 picture, used part of a larger allocation
    PictureF = 2,   // the runner's RGBA32F picture, filling its allocation
    NoTexture = 3,  // a record with handle 0
    OddSizes = 4,   // the RGBA8 picture's handle with the sizes given below (0, used > allocated...)
};
constexpr uint8_t kInputKinds = 5;

struct InputRecipe {
    InputKind kind = InputKind::Null;
    uint32_t width = 0, height = 0, hardwareWidth = 0, hardwareHeight = 0;  // OddSizes only
};

enum class HostTarget : uint8_t {
    Own = 0,      // the framebuffer the host made for the instance
    Sibling = 1,  // the framebuffer of the next live instance slot (the own one when alone)
};
constexpr uint8_t kHostTargets = 2;

struct FrameRecipe {
    bool nullArray = false;
    uint32_t inputCount = 0;  // 0 .. kMaxInputsPerFrame entries in the array
    InputRecipe inputs[kMaxInputsPerFrame];
    HostTarget target = HostTarget::Own;
};

enum class CallKind : uint8_t {
    PlugMain,    // plugMain(code, input, instance)
    InstallLog,  // SetLogCallback(the host's log)
    RemoveLog,   // SetLogCallback(null)
};

struct PlugCall {
    CallKind kind = CallKind::PlugMain;
    uint32_t code = 0;
    uint8_t slot = kNoInstance;  // 0 .. kInstanceSlots - 1, or kNoInstance
    bool nullRecord = false;     // pass a null pointer where the code takes a record

    uint32_t number = 0;                  // index, capability, input index or sample rate
    uint32_t element = 0;                 // 35, 36, 37, 44, 48: the second index of the record
    uint32_t valueBits = 0;               // 8, 37: a float as its bits
    TextRecipe text;                      // 8 (text parameters), 39 (host name)
    TextRecipe text2;                     // 39 (host version)
    FFGLViewport viewport{};              // 18, 23
    FrameRecipe frame;                    // 17
    uint64_t secondsBits = 0;             // 20: a double as its bits
    uint32_t bpmBits = 0, phaseBits = 0;  // 38
    uint32_t maxToWrite = 0;              // 50, 51: the host's buffer size; 42: thumbnail width; 46: event count
    uint32_t number2 = 0;                 // 42: thumbnail height
};

// Field by field, only the fields the call's code uses.
bool sameCall(const PlugCall& a, const PlugCall& b);

// Decodes every call the bytes hold, in order.
std::vector<PlugCall> decodeCalls(const uint8_t* data, size_t size);

// The bytes that decode to exactly these calls (the seeds of the fuzz corpus are written this way).
// Values that the compact forms cannot carry (see call_sequence.cpp) are replaced by the nearest
// ones they can.
std::vector<uint8_t> encodeCalls(const std::vector<PlugCall>& calls);

// One line for logs and failure messages: "17 process frame, slot 0, 1 input (picture8), own target".
std::string describeCall(const PlugCall& call);

}  // namespace host::drivers
