/*
 * Converts between arbitrary bytes and lists of plugin calls, compares two calls and prints one as
 * a line of text. A single table, fieldsOf, says which payload fields a function code has;
 * decoding, encoding, comparing and describing all consult it, so they agree on what belongs to a
 * call. The decoder and the encoder must also visit those fields in the same order, because the
 * bytes carry no tags or lengths. Decoding has no error path: missing bytes read as 0 and
 * out-of-range choices are folded by a mask or a modulo. Encoding can lose detail, because the
 * two-byte form carries just a limited set of large values.
 */
#include "host/drivers/call_sequence.h"

#include "host/plugin_module.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace host::drivers {
namespace {

// Bytes 254 and 255 are tested before the modulo is applied, so they do not act as the codes 62
// and 63 that 254 % 64 and 255 % 64 would give.
constexpr uint8_t kLogSwitchByte = 254;
constexpr uint8_t kWideCodeByte = 255;
constexpr uint8_t kNullRecordBits = 0xF0;  // slot byte values from 0xF0 on pass a null record
// This value is reserved as the null marker, so a real text can have a seed from 0 to 254.
constexpr uint8_t kNullTextSeed = 0xFF;

// Two bytes carry a 32-bit quantity (an index, a size, a length): values below kFarBase as they
// are, and the 16 values from kFarBase on stand for the far values hosts get wrong.
constexpr uint32_t kFarBase = 0xFFF0;
// The index is the two-byte word minus kFarBase, so word 0xFFF1 means 0xFFFF and word 0xFFF3 means
// 70000. Reordering the entries changes what already encoded bytes decode to, and there must be 16
// of them because the word can go up to 0xFFFF.
constexpr uint32_t kFarValues[16] = {
    0xFFF0,  0xFFFF,   0x10000,    70000,      100000,     1048575,    1048576,    1048577,
    2097152, 16777216, 0x7FFFFFFE, 0x7FFFFFFF, 0x80000000, 0x80000001, 0xFFFFFFFE, 0xFFFFFFFF,
};

// Which payload fields a function code reads, in this order.
enum Field : uint32_t {
    kNumber = 1u << 0,
    kElement = 1u << 1,
    kValue = 1u << 2,
    kText = 1u << 3,
    kText2 = 1u << 4,
    kViewport = 1u << 5,
    kFrame = 1u << 6,
    kSeconds = 1u << 7,
    kBeat = 1u << 8,
    kMaxToWrite = 1u << 9,
    kNumber2 = 1u << 10,
};

// The result fixes how many payload bytes follow the slot byte. Changing the fields of a code
// shifts everything after such a call, so bytes encoded earlier would decode to other calls from
// there on.
uint32_t fieldsOf(uint32_t code) {
    switch (code) {
    case FF_GET_PARAMETER_NAME:
    case FF_GET_PARAMETER_DEFAULT:
    case FF_GET_PARAMETER_DISPLAY:
    case FF_GET_PARAMETER:
    case FF_GET_PLUGIN_CAPS:
    case FF_GET_PARAMETER_TYPE:
    case FF_GET_INPUT_STATUS:
    case FF_GET_NUM_PARAMETER_ELEMENTS:
    case FF_GET_PARAMETER_USAGE:
    case FF_SET_SAMPLE_RATE:
    case FF_GET_RANGE:
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS:
    case FF_GET_PARAMETER_VISIBILITY:
    case FF_GET_NUM_ELEMENT_SEPARATORS:
    case FF_ENABLE_PLUGIN_CAP: return kNumber;
    // Both a float and a text are carried, because nothing at this level knows the type of the
    // parameter that the index selects.
    case FF_SET_PARAMETER: return kNumber | kValue | kText;
    case FF_PROCESS_OPENGL: return kFrame;
    case FF_INSTANTIATE_GL:
    case FF_RESIZE: return kViewport;
    case FF_SET_TIME: return kSeconds;
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE:
    case FF_GET_FILE_PARAMETER_EXTENSION:
    case FF_GET_ELEMENT_SEPARATOR: return kNumber | kElement;
    case FF_SET_PARAMETER_ELEMENT_VALUE: return kNumber | kElement | kValue;
    case FF_SET_BEAT_INFO: return kBeat;
    case FF_SET_HOST_INFO: return kText | kText2;
    case FF_GET_THUMBNAIL: return kMaxToWrite | kNumber2;
    case FF_GET_PARAMETER_EVENTS: return kMaxToWrite;
    case FF_GET_PARAMETER_GROUP:
    case FF_GET_PARAMETER_DISPLAY_NAME: return kNumber | kMaxToWrite;
    // With no payload, the byte after the slot byte is already the code byte of the next call.
    default: return 0;  // no input, retired and unknown codes
    }
}

// Reads little-endian integers from a buffer it does not own, so the buffer must outlive the
// reader. Past the end every byte is 0 and at_ stays at size_, which is why callers never check
// for a short read.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(u8()) << (8 * i);
        return v;
    }
    uint64_t u64() {
        // The low half is read in a statement of its own, which fixes it as the first four bytes.
        const uint64_t low = u32();
        return low | (uint64_t(u32()) << 32);
    }
    uint32_t compact() {
        const uint32_t v = u8() | (uint32_t(u8()) << 8);
        // A word is at most 0xFFFF, so the table index stays within 0 to 15. For example 0x1234 is
        // returned unchanged, while 0xFFF2 gives 0x10000.
        return v < kFarBase ? v : kFarValues[v - kFarBase];
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

class ByteWriter {
public:
    void u8(uint8_t v) { bytes.push_back(v); }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(uint8_t(v >> (8 * i)));
    }
    void u64(uint64_t v) {
        u32(uint32_t(v));
        u32(uint32_t(v >> 32));
    }
    // The nearest value the two-byte form carries.
    void compact(uint32_t v) {
        uint32_t word = v;
        // Values from kFarBase on are replaced by the closest table entry: 70001 is 1 away from
        // 70000 and is written as word 0xFFF3.
        if (v >= kFarBase) {
            word = kFarBase;
            for (uint32_t i = 0; i < 16; ++i) {
                const uint32_t far = kFarValues[i];
                const uint32_t best = kFarValues[word - kFarBase];
                // Each distance is taken as larger minus smaller, since an unsigned difference the
                // other way round would wrap. The strict comparison keeps the earlier entry on a
                // tie, so 85000, which is 15000 from both 70000 and 100000, becomes 70000.
                if ((far > v ? far - v : v - far) < (best > v ? best - v : v - best)) word = kFarBase + i;
            }
        }
        u8(uint8_t(word));
        u8(uint8_t(word >> 8));
    }
    std::vector<uint8_t> bytes;
};

TextRecipe readText(ByteReader& in) {
    TextRecipe text;
    const uint8_t seed = in.u8();
    text.null = seed == kNullTextSeed;
    text.seed = text.null ? 0 : seed;
    text.length = in.compact();
    // The length bytes were consumed above even for a null text, so a text takes three bytes
    // either way. Clearing seed and length gives null texts one form, so two of them compare equal
    // in sameText.
    if (text.null) text.length = 0;
    return text;
}

void writeText(ByteWriter& out, const TextRecipe& text) {
    // A real text whose seed is 0xFF is written with seed 0, because 0xFF would turn it into a
    // null text on decoding.
    out.u8(text.null ? kNullTextSeed : (text.seed == kNullTextSeed ? 0 : text.seed));
    out.compact(text.null ? 0 : text.length);
}

FrameRecipe readFrame(ByteReader& in) {
    FrameRecipe frame;
    const uint8_t flags = in.u8();
    // Bits 0-2 hold the count, bit 3 the null array and bits 4-5 the target. Flags 0x1A give two
    // inputs, a null array and the sibling's target; a count of 5, 6 or 7 folds to 0, 1 or 2.
    frame.inputCount = (flags & 7u) % (kMaxInputsPerFrame + 1);
    frame.nullArray = (flags & 8u) != 0;
    frame.target = static_cast<HostTarget>(((flags >> 4) & 3u) % kHostTargets);
    // The entries are read even when the array is null, so nullArray does not change the length of
    // the record.
    for (uint32_t i = 0; i < frame.inputCount; ++i) {
        InputRecipe& input = frame.inputs[i];
        input.kind = static_cast<InputKind>(in.u8() % kInputKinds);
        if (input.kind == InputKind::OddSizes) {
            input.width = in.compact();
            input.height = in.compact();
            input.hardwareWidth = in.compact();
            input.hardwareHeight = in.compact();
        }
    }
    return frame;
}

void writeFrame(ByteWriter& out, const FrameRecipe& frame) {
    // The clamped count goes into the flags and also bounds the loop, so the reader finds as many
    // entries as the flags announce. Counts of 0 to 4 pass through its modulo unchanged.
    const uint32_t count = std::min(frame.inputCount, kMaxInputsPerFrame);
    out.u8(uint8_t(count | (frame.nullArray ? 8u : 0u) | (uint32_t(frame.target) << 4)));
    for (uint32_t i = 0; i < count; ++i) {
        const InputRecipe& input = frame.inputs[i];
        out.u8(uint8_t(input.kind));
        if (input.kind == InputKind::OddSizes) {
            out.compact(input.width);
            out.compact(input.height);
            out.compact(input.hardwareWidth);
            out.compact(input.hardwareHeight);
        }
    }
}

bool sameText(const TextRecipe& a, const TextRecipe& b) {
    return a.null == b.null && a.length == b.length && a.seed == b.seed;
}

// Entries past inputCount, and sizes of inputs other than OddSizes, are ignored because they are
// not encoded either.
bool sameFrame(const FrameRecipe& a, const FrameRecipe& b) {
    if (a.nullArray != b.nullArray || a.inputCount != b.inputCount || a.target != b.target) return false;
    for (uint32_t i = 0; i < a.inputCount && i < kMaxInputsPerFrame; ++i) {
        const InputRecipe& x = a.inputs[i];
        const InputRecipe& y = b.inputs[i];
        if (x.kind != y.kind) return false;
        if (x.kind == InputKind::OddSizes &&
            (x.width != y.width || x.height != y.height || x.hardwareWidth != y.hardwareWidth ||
             x.hardwareHeight != y.hardwareHeight))
            return false;
    }
    return true;
}

std::string textDescription(const TextRecipe& text) {
    return text.null ? "null text" : "text of " + std::to_string(text.length) + " bytes";
}

// The bits are printed beside the number because %g rounds to six digits and does not tell one NaN
// pattern from another. 0x3F800000 prints as "1 (0x3f800000)".
std::string floatDescription(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%g (0x%08x)", static_cast<double>(value), bits);
    return buffer;
}

const char* inputName(InputKind kind) {
    switch (kind) {
    case InputKind::Null: return "null";
    case InputKind::Picture8: return "picture8";
    case InputKind::PictureF: return "pictureF";
    case InputKind::NoTexture: return "handle 0";
    case InputKind::OddSizes: return "odd sizes";
    }
    return "?";
}

}  // namespace

// Log switches are equal when their kinds are, whatever the other members hold. Floats are
// compared as bits, so a NaN equals the same NaN while 0.0 and -0.0 differ. The payload fields
// count even when both calls pass a null record.
bool sameCall(const PlugCall& a, const PlugCall& b) {
    if (a.kind != b.kind) return false;
    if (a.kind != CallKind::PlugMain) return true;
    if (a.code != b.code || a.slot != b.slot || a.nullRecord != b.nullRecord) return false;
    const uint32_t fields = fieldsOf(a.code);
    return (!(fields & kNumber) || a.number == b.number) && (!(fields & kElement) || a.element == b.element) &&
           (!(fields & kValue) || a.valueBits == b.valueBits) && (!(fields & kText) || sameText(a.text, b.text)) &&
           (!(fields & kText2) || sameText(a.text2, b.text2)) &&
           (!(fields & kViewport) ||
            (a.viewport.x == b.viewport.x && a.viewport.y == b.viewport.y && a.viewport.width == b.viewport.width &&
             a.viewport.height == b.viewport.height)) &&
           (!(fields & kFrame) || sameFrame(a.frame, b.frame)) &&
           (!(fields & kSeconds) || a.secondsBits == b.secondsBits) &&
           (!(fields & kBeat) || (a.bpmBits == b.bpmBits && a.phaseBits == b.phaseBits)) &&
           (!(fields & kMaxToWrite) || a.maxToWrite == b.maxToWrite) &&
           (!(fields & kNumber2) || a.number2 == b.number2);
}

// Each pass consumes at least the code byte, so the loop ends. The bytes 0x11 0x00 0x01 0x01 give
// code 17 on slot 0 with one input of kind Picture8 and the instance's own target. A call cut off
// at the end of the data is still added, with zeros for what is missing.
std::vector<PlugCall> decodeCalls(const uint8_t* data, size_t size) {
    std::vector<PlugCall> calls;
    ByteReader in(data, size);
    while (!in.done()) {
        PlugCall call;
        const uint8_t codeByte = in.u8();
        if (codeByte == kLogSwitchByte) {
            call.kind = (in.u8() & 1u) ? CallKind::RemoveLog : CallKind::InstallLog;
            calls.push_back(call);
            continue;
        }
        // Byte 81 selects code 17, since 81 % 64 is 17. The wide form may also hold a code below
        // 64.
        call.code = codeByte == kWideCodeByte ? in.u32() : codeByte % 64u;
        const uint8_t slotByte = in.u8();
        call.slot = slotByte & 3u;
        // All four high bits must be set: 0xF2 is slot 2 with a null record, while 0xE2 is slot 2
        // with a real one.
        call.nullRecord = (slotByte & kNullRecordBits) == kNullRecordBits;

        // The payload is read whether or not the record is null, so the layout depends on the code
        // alone.
        const uint32_t fields = fieldsOf(call.code);
        if (fields & kNumber) call.number = in.compact();
        if (fields & kElement) call.element = in.compact();
        if (fields & kValue) call.valueBits = in.u32();
        if (fields & kText) call.text = readText(in);
        if (fields & kText2) call.text2 = readText(in);
        if (fields & kViewport) {
            call.viewport.x = in.compact();
            call.viewport.y = in.compact();
            call.viewport.width = in.compact();
            call.viewport.height = in.compact();
        }
        if (fields & kFrame) call.frame = readFrame(in);
        if (fields & kSeconds) call.secondsBits = in.u64();
        if (fields & kBeat) {
            call.bpmBits = in.u32();
            call.phaseBits = in.u32();
        }
        if (fields & kMaxToWrite) call.maxToWrite = in.compact();
        if (fields & kNumber2) call.number2 = in.compact();
        calls.push_back(call);
    }
    return calls;
}

// The result need not match the bytes a list was decoded from: a call read from code byte 81 is
// written with code byte 17.
std::vector<uint8_t> encodeCalls(const std::vector<PlugCall>& calls) {
    ByteWriter out;
    for (const PlugCall& call : calls) {
        if (call.kind != CallKind::PlugMain) {
            out.u8(kLogSwitchByte);
            out.u8(call.kind == CallKind::RemoveLog ? 1 : 0);
            continue;
        }
        // Codes from 64 on need the wide form, because a single byte would be folded by the
        // decoder's modulo and 64 would come back as 0.
        if (call.code < 64) {
            out.u8(uint8_t(call.code));
        } else {
            out.u8(kWideCodeByte);
            out.u32(call.code);
        }
        out.u8(uint8_t((call.slot & 3u) | (call.nullRecord ? kNullRecordBits : 0u)));

        // The order of the writes below must stay the same as the order of the reads in
        // decodeCalls.
        const uint32_t fields = fieldsOf(call.code);
        if (fields & kNumber) out.compact(call.number);
        if (fields & kElement) out.compact(call.element);
        if (fields & kValue) out.u32(call.valueBits);
        if (fields & kText) writeText(out, call.text);
        if (fields & kText2) writeText(out, call.text2);
        if (fields & kViewport) {
            out.compact(call.viewport.x);
            out.compact(call.viewport.y);
            out.compact(call.viewport.width);
            out.compact(call.viewport.height);
        }
        if (fields & kFrame) writeFrame(out, call.frame);
        if (fields & kSeconds) out.u64(call.secondsBits);
        if (fields & kBeat) {
            out.u32(call.bpmBits);
            out.u32(call.phaseBits);
        }
        if (fields & kMaxToWrite) out.compact(call.maxToWrite);
        if (fields & kNumber2) out.compact(call.number2);
    }
    return out.bytes;
}

std::string describeCall(const PlugCall& call) {
    if (call.kind == CallKind::InstallLog) return "SetLogCallback(host log)";
    if (call.kind == CallKind::RemoveLog) return "SetLogCallback(null)";

    std::string text = std::to_string(call.code) + " " + ffglCallName(call.code);
    text += call.slot == kNoInstance ? ", no instance" : ", slot " + std::to_string(call.slot);
    const uint32_t fields = fieldsOf(call.code);
    // A code whose only field is the number counts as taking no record here, so its null flag is
    // not mentioned and the number is still printed.
    const bool takesRecord = call.code != FF_SET_SAMPLE_RATE && call.code != FF_GET_PLUGIN_CAPS &&
                             call.code != FF_ENABLE_PLUGIN_CAP && (fields & ~kNumber) != 0;
    if (takesRecord && call.nullRecord) return text + ", null record";
    if (fields & kNumber) text += ", " + std::to_string(call.number);
    if (fields & kElement) text += "/" + std::to_string(call.element);
    if (fields & kValue) text += ", value " + floatDescription(call.valueBits);
    // The host info call also has kText, but its first text is printed together with the second
    // one below; without the code test it would appear twice.
    if ((fields & kText) && call.code == FF_SET_PARAMETER) text += " or " + textDescription(call.text);
    if (fields & kText2) text += ", name " + textDescription(call.text) + ", version " + textDescription(call.text2);
    if (fields & kViewport) {
        const FFGLViewport& v = call.viewport;
        text += ", viewport (" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.width) +
                ", " + std::to_string(v.height) + ")";
    }
    if (fields & kFrame) {
        const FrameRecipe& f = call.frame;
        text += ", " + std::to_string(f.inputCount) + (f.inputCount == 1 ? " input" : " inputs");
        if (f.nullArray) {
            // The input count is still shown for a null array, but its entries are left out.
            text += " (null array)";
        } else if (f.inputCount > 0) {
            text += " (";
            for (uint32_t i = 0; i < f.inputCount; ++i) {
                const InputRecipe& input = f.inputs[i];
                text += (i ? ", " : "") + std::string(inputName(input.kind));
                if (input.kind == InputKind::OddSizes)
                    text += " " + std::to_string(input.width) + "x" + std::to_string(input.height) + " in " +
                            std::to_string(input.hardwareWidth) + "x" + std::to_string(input.hardwareHeight);
            }
            text += ")";
        }
        text += f.target == HostTarget::Own ? ", own target" : ", sibling's target";
    }
    if (fields & kSeconds) {
        double seconds;
        std::memcpy(&seconds, &call.secondsBits, sizeof seconds);
        text += ", " + std::to_string(seconds) + " s";
    }
    if (fields & kBeat)
        text += ", bpm " + floatDescription(call.bpmBits) + ", phase " + floatDescription(call.phaseBits);
    if (fields & kMaxToWrite) text += ", size " + std::to_string(call.maxToWrite);
    // Completes the size printed just before, so a maxToWrite of 64 and a number2 of 48 read as
    // "size 64x48".
    if (fields & kNumber2) text += "x" + std::to_string(call.number2);
    return text;
}

}  // namespace host::drivers
