// The records that cross plugMain, pinned to the interface's numbers: each record's size and each
// field's offset on 64-bit Windows and Linux (docs/host-interface.md, "Record layouts"). A host and
// a module built by different compilers meet only through these bytes, and our layer and our host
// share one header, so a wrong layout there would agree with itself: the expected numbers are
// written here, never taken from the structs under test.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "ffgl/FFGLTypes.h"

namespace {

struct Field {
    const char* name;
    std::size_t offset;    // offsetof in the struct under test
    std::size_t expected;  // from the interface
};

struct RecordCase {
    const char* record;
    std::size_t size;
    std::size_t expectedSize;
    std::vector<Field> fields;
};

// clang-format off
#define FIELD(type, member, expected) Field{#member, offsetof(type, member), expected}
// clang-format on

std::vector<RecordCase> recordCases() {
    // clang-format off
    return {
        {"FFMixed", sizeof(FFMixed), 8, {FIELD(FFMixed, UIntValue, 0), FIELD(FFMixed, PointerValue, 0)}},
        {"plugin information (0)", sizeof(FFPluginInfo), 32,
         {FIELD(FFPluginInfo, APIMajorVersion, 0), FIELD(FFPluginInfo, APIMinorVersion, 4),
          FIELD(FFPluginInfo, PluginUniqueID, 8), FIELD(FFPluginInfo, PluginName, 12),
          FIELD(FFPluginInfo, PluginType, 28)}},
        {"extended information (13)", sizeof(FFPluginExtendedInfo), 40,
         {FIELD(FFPluginExtendedInfo, PluginMajorVersion, 0), FIELD(FFPluginExtendedInfo, PluginMinorVersion, 4),
          FIELD(FFPluginExtendedInfo, Description, 8), FIELD(FFPluginExtendedInfo, About, 16),
          FIELD(FFPluginExtendedInfo, FreeFrameExtendedDataSize, 24),
          FIELD(FFPluginExtendedInfo, FreeFrameExtendedDataBlock, 32)}},
        {"viewport (18, 23)", sizeof(FFGLViewport), 16,
         {FIELD(FFGLViewport, x, 0), FIELD(FFGLViewport, y, 4), FIELD(FFGLViewport, width, 8),
          FIELD(FFGLViewport, height, 12)}},
        {"texture", sizeof(FFGLTexture), 20,
         {FIELD(FFGLTexture, Width, 0), FIELD(FFGLTexture, Height, 4), FIELD(FFGLTexture, HardwareWidth, 8),
          FIELD(FFGLTexture, HardwareHeight, 12), FIELD(FFGLTexture, Handle, 16)}},
        {"frame (17)", sizeof(FFGLFrame), 24,
         {FIELD(FFGLFrame, numInputTextures, 0), FIELD(FFGLFrame, inputTextures, 8), FIELD(FFGLFrame, HostFBO, 16)}},
        {"set parameter (8)", sizeof(FFSetParameter), 16,
         {FIELD(FFSetParameter, ParameterNumber, 0), FIELD(FFSetParameter, NewParameterValue, 8)}},
        {"element query (35, 36)", sizeof(FFGetParameterElement), 8,
         {FIELD(FFGetParameterElement, ParameterNumber, 0), FIELD(FFGetParameterElement, ElementNumber, 4)}},
        {"set element value (37)", sizeof(FFSetParameterElementValue), 16,
         {FIELD(FFSetParameterElementValue, ParameterNumber, 0), FIELD(FFSetParameterElementValue, ElementNumber, 4),
          FIELD(FFSetParameterElementValue, NewParameterValue, 8)}},
        {"beat info (38)", sizeof(FFSetBeatInfo), 8, {FIELD(FFSetBeatInfo, bpm, 0), FIELD(FFSetBeatInfo, barPhase, 4)}},
        {"host info (39)", sizeof(FFSetHostInfo), 16, {FIELD(FFSetHostInfo, name, 0), FIELD(FFSetHostInfo, version, 8)}},
        {"range (41)", sizeof(FFGetRange), 12,
         {FIELD(FFGetRange, ParameterNumber, 0), FIELD(FFGetRange, min, 4), FIELD(FFGetRange, max, 8)}},
        {"thumbnail (42)", sizeof(FFGetThumbnail), 16,
         {FIELD(FFGetThumbnail, width, 0), FIELD(FFGetThumbnail, height, 4), FIELD(FFGetThumbnail, rgbaPixelBuffer, 8)}},
        {"file extension (44)", sizeof(FFGetFileParameterExtension), 8,
         {FIELD(FFGetFileParameterExtension, ParameterNumber, 0), FIELD(FFGetFileParameterExtension, ExtensionNumber, 4)}},
        {"parameter event record (46)", sizeof(FFParameterEvent), 16,
         {FIELD(FFParameterEvent, ParameterNumber, 0), FIELD(FFParameterEvent, eventFlags, 8)}},
        {"parameter events (46)", sizeof(FFParameterEvents), 16,
         {FIELD(FFParameterEvents, numEvents, 0), FIELD(FFParameterEvents, events, 8)}},
        {"separator (48)", sizeof(FFGetElementSeparator), 8,
         {FIELD(FFGetElementSeparator, ParameterNumber, 0), FIELD(FFGetElementSeparator, SeparatorNumber, 4)}},
        {"text buffer (50, 51)", sizeof(FFCharBuffer), 16,
         {FIELD(FFCharBuffer, address, 0), FIELD(FFCharBuffer, maxToWrite, 8)}},
        {"group or display name (50, 51)", sizeof(FFGetParameterText), 24,
         {FIELD(FFGetParameterText, ParameterNumber, 0), FIELD(FFGetParameterText, Buffer, 8)}},
    };
    // clang-format on
}

#undef FIELD

TEST(RecordLayout, EveryRecordHasTheInterfacesSizeAndFieldOffsets) {
    for (const RecordCase& c : recordCases()) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(c.size, c.expectedSize) << c.record << " is " << c.size << " bytes";
        for (const Field& f : c.fields) EXPECT_EQ(f.offset, f.expected) << c.record << ": field " << f.name;
    }
}

// The flags of an event record hold 64 bits: a flag above bit 31 survives, as a host may send one.
TEST(RecordLayout, EventFlagsAreSixtyFourBitsWide) {
    FFParameterEvent event{};
    event.eventFlags = 0x100000002ull;
    EXPECT_EQ(event.eventFlags, 0x100000002ull);
    EXPECT_EQ(sizeof event.eventFlags, 8u);
}

}  // namespace
