// The fixed facts of the FFGL 2 binary interface: result codes, constants, function codes and
// the C records that cross plugMain. Shared by the plugin side (ffgl/) and the host side (host/),
// so both agree on every layout byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// One 64-bit slot that carries either a 32-bit number (a float travels as its bit pattern) or a
// pointer. Always zero the whole union before filling one member.
union FFMixed {
    uint32_t UIntValue;
    void* PointerValue;
};
static_assert(sizeof(FFMixed) == sizeof(void*), "FFMixed is one pointer wide");

using FFResult = uint32_t;

constexpr FFResult FF_SUCCESS = 0;
constexpr FFResult FF_FAIL = 0xFFFFFFFFu;
constexpr uint32_t FF_TRUE = 1;
constexpr uint32_t FF_FALSE = 0;

// Plugin types.
constexpr uint32_t FF_EFFECT = 0;
constexpr uint32_t FF_SOURCE = 1;
constexpr uint32_t FF_MIXER = 2;

// Capabilities (function code 10 and 49).
constexpr uint32_t FF_CAP_SET_TIME = 5;
constexpr uint32_t FF_CAP_MINIMUM_INPUT_FRAMES = 10;
constexpr uint32_t FF_CAP_MAXIMUM_INPUT_FRAMES = 11;
constexpr uint32_t FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION = 16;

// Parameter types.
constexpr uint32_t FF_TYPE_BOOLEAN = 0;
constexpr uint32_t FF_TYPE_EVENT = 1;
constexpr uint32_t FF_TYPE_RED = 2;
constexpr uint32_t FF_TYPE_GREEN = 3;
constexpr uint32_t FF_TYPE_BLUE = 4;
constexpr uint32_t FF_TYPE_XPOS = 5;
constexpr uint32_t FF_TYPE_YPOS = 6;
constexpr uint32_t FF_TYPE_STANDARD = 10;
constexpr uint32_t FF_TYPE_OPTION = 11;
constexpr uint32_t FF_TYPE_BUFFER = 12;
constexpr uint32_t FF_TYPE_INTEGER = 13;
constexpr uint32_t FF_TYPE_FILE = 14;
constexpr uint32_t FF_TYPE_TEXT = 100;
constexpr uint32_t FF_TYPE_HUE = 200;
constexpr uint32_t FF_TYPE_SATURATION = 201;
constexpr uint32_t FF_TYPE_BRIGHTNESS = 202;
constexpr uint32_t FF_TYPE_ALPHA = 203;

constexpr uint32_t FF_INPUT_NOT_IN_USE = 0;
constexpr uint32_t FF_INPUT_IN_USE = 1;

constexpr uint32_t FF_USAGE_STANDARD = 0;
constexpr uint32_t FF_USAGE_FFT = 1;

// Function codes of plugMain.
enum FFFunctionCode : uint32_t {
    FF_GET_INFO = 0,
    FF_INITIALISE = 1,  // retired FreeFrame 1 code
    FF_DEINITIALISE = 2,
    FF_PROCESS_FRAME = 3,  // retired
    FF_GET_NUM_PARAMETERS = 4,
    FF_GET_PARAMETER_NAME = 5,
    FF_GET_PARAMETER_DEFAULT = 6,
    FF_GET_PARAMETER_DISPLAY = 7,
    FF_SET_PARAMETER = 8,
    FF_GET_PARAMETER = 9,
    FF_GET_PLUGIN_CAPS = 10,
    FF_INSTANTIATE = 11,    // retired
    FF_DEINSTANTIATE = 12,  // retired
    FF_GET_EXTENDED_INFO = 13,
    FF_PROCESS_FRAME_COPY = 14,  // retired
    FF_GET_PARAMETER_TYPE = 15,
    FF_GET_INPUT_STATUS = 16,
    FF_PROCESS_OPENGL = 17,
    FF_INSTANTIATE_GL = 18,
    FF_DEINSTANTIATE_GL = 19,
    FF_SET_TIME = 20,
    FF_CONNECT = 21,
    FF_DISCONNECT = 22,
    FF_RESIZE = 23,
    FF_GET_NUM_PARAMETER_ELEMENTS = 31,
    FF_GET_PARAMETER_USAGE = 32,
    FF_GET_PLUGIN_SHORT_NAME = 33,
    FF_INITIALISE_V2 = 34,
    FF_GET_PARAMETER_ELEMENT_NAME = 35,
    FF_GET_PARAMETER_ELEMENT_VALUE = 36,
    FF_SET_PARAMETER_ELEMENT_VALUE = 37,
    FF_SET_BEAT_INFO = 38,
    FF_SET_HOST_INFO = 39,
    FF_SET_SAMPLE_RATE = 40,
    FF_GET_RANGE = 41,
    FF_GET_THUMBNAIL = 42,
    FF_GET_NUM_FILE_PARAMETER_EXTENSIONS = 43,
    FF_GET_FILE_PARAMETER_EXTENSION = 44,
    FF_GET_PARAMETER_VISIBILITY = 45,
    FF_GET_PARAMETER_EVENTS = 46,
    FF_GET_NUM_ELEMENT_SEPARATORS = 47,
    FF_GET_ELEMENT_SEPARATOR = 48,
    FF_ENABLE_PLUGIN_CAP = 49,
    FF_GET_PARAMETER_GROUP = 50,
    FF_GET_PARAMETER_DISPLAY_NAME = 51,
};

extern "C" {

struct FFPluginInfo {
    uint32_t APIMajorVersion;
    uint32_t APIMinorVersion;
    char PluginUniqueID[4];  // no terminator
    char PluginName[16];     // NUL-padded
    uint32_t PluginType;
};

struct FFPluginExtendedInfo {
    uint32_t PluginMajorVersion;
    uint32_t PluginMinorVersion;
    const char* Description;
    const char* About;
    uint32_t FreeFrameExtendedDataSize;
    void* FreeFrameExtendedDataBlock;
};

struct FFGLViewport {
    uint32_t x, y, width, height;
};

struct FFGLTexture {
    uint32_t Width, Height;                  // used size
    uint32_t HardwareWidth, HardwareHeight;  // allocated size
    uint32_t Handle;                         // GL texture name
};

struct FFGLFrame {
    uint32_t numInputTextures;
    FFGLTexture** inputTextures;
    uint32_t HostFBO;
};

struct FFSetParameter {  // code 8
    uint32_t ParameterNumber;
    FFMixed NewParameterValue;
};

struct FFGetParameterElement {  // codes 35, 36
    uint32_t ParameterNumber;
    uint32_t ElementNumber;
};

struct FFSetParameterElementValue {  // code 37
    uint32_t ParameterNumber;
    uint32_t ElementNumber;
    FFMixed NewParameterValue;
};

struct FFSetBeatInfo {  // code 38
    float bpm;
    float barPhase;
};

struct FFSetHostInfo {  // code 39
    const char* name;
    const char* version;
};

struct FFGetRange {  // code 41
    uint32_t ParameterNumber;
    float min;
    float max;
};

// The pixels are 32-bit words in the machine's own byte order, each 0xRRGGBBAA (red in the most
// significant byte), top row first: on a little-endian machine a pixel's bytes are A, B, G, R.
struct FFGetThumbnail {  // code 42
    uint32_t width;
    uint32_t height;
    void* rgbaPixelBuffer;
};

struct FFGetFileParameterExtension {  // code 44
    uint32_t ParameterNumber;
    uint32_t ExtensionNumber;
};

// One parameter's changes since the host last asked: flags of what to read again. The flags are
// 64 bits wide, so the record is 16 bytes with the flags at offset 8 (docs/host-interface.md).
struct FFParameterEvent {
    uint32_t ParameterNumber;
    uint64_t eventFlags;
};
constexpr uint64_t FF_EVENT_FLAG_VISIBILITY = 0x01;    // read code 45 again
constexpr uint64_t FF_EVENT_FLAG_DISPLAY_NAME = 0x02;  // read code 51 again
constexpr uint64_t FF_EVENT_FLAG_VALUE = 0x04;         // read code 9 again: the plugin changed the value
constexpr uint64_t FF_EVENT_FLAG_ELEMENTS = 0x08;      // read codes 31, 35, 36 (and 47, 48) again

// The host hands an array of numEvents records; the plugin fills up to that many, sets numEvents to
// the number written and keeps the rest for the next call.
struct FFParameterEvents {  // code 46
    uint32_t numEvents;
    FFParameterEvent* events;
};

struct FFGetElementSeparator {  // code 48
    uint32_t ParameterNumber;
    uint32_t SeparatorNumber;
};

struct FFCharBuffer {
    char* address;
    uint32_t maxToWrite;
};

struct FFGetParameterText {  // codes 50, 51
    uint32_t ParameterNumber;
    FFCharBuffer Buffer;
};

}  // extern "C"

using FFPlugMainFn = FFMixed (*)(uint32_t functionCode, FFMixed input, void* instance);
using FFLogFn = void (*)(const char* line);
using FFSetLogCallbackFn = void (*)(FFLogFn log);

// A float travels through plugMain as its 32-bit pattern in the low half of the union.
inline FFMixed ffFloat(float value) {
    FFMixed m{};
    m.PointerValue = nullptr;
    static_assert(sizeof(float) == sizeof(uint32_t), "float is 32 bits");
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    m.UIntValue = bits;
    return m;
}

inline float ffToFloat(FFMixed m) {
    float value;
    uint32_t bits = m.UIntValue;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline FFMixed ffUInt(uint32_t value) {
    FFMixed m{};
    m.PointerValue = nullptr;
    m.UIntValue = value;
    return m;
}

inline FFMixed ffPointer(const void* pointer) {
    FFMixed m{};
    m.PointerValue = const_cast<void*>(pointer);
    return m;
}
