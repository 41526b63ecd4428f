// What a host learns through plugMain before and around instances: identity, capabilities,
// parameter information, and the answers to every code the test plugin does not use.
#include <cmath>
#include <cstring>
#include <string>

#include "tests/ffgl/test_module_fixture.h"

namespace {

using PlugMainQueries = TestModule;

// The identity data comes as two records, and both pointers are asserted before any field is read,
// because a null record would otherwise crash the test instead of failing it.
TEST_F(PlugMainQueries, IdentityRecords) {
    const FFPluginInfo* info = plugin().getInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->APIMajorVersion, 2u);
    EXPECT_EQ(info->APIMinorVersion, 1u);
    // The ID is compared as exactly four characters, since the field has no terminator that a
    // string comparison could stop at.
    EXPECT_EQ(std::string(info->PluginUniqueID, 4), "FXTS");
    EXPECT_STREQ(info->PluginName, "Fx Test Plugin");
    // EXPECT_STREQ stops at the first NUL, so this loop looks at the rest of the field. The name
    // has 14 characters, so the check begins at index 14 and runs to the end of the array;
    // leftover bytes behind the name would fail here.
    for (std::size_t i = std::strlen(info->PluginName); i < sizeof info->PluginName; ++i)
        EXPECT_EQ(info->PluginName[i], '\0') << "name field padded with NUL at " << i;
    EXPECT_EQ(info->PluginType, FF_EFFECT);

    const FFPluginExtendedInfo* extended = plugin().getExtendedInfo();
    ASSERT_NE(extended, nullptr);
    EXPECT_EQ(extended->PluginMajorVersion, 0u);
    EXPECT_EQ(extended->PluginMinorVersion, 1u);
    EXPECT_STREQ(extended->Description, "Framework test effect");
    EXPECT_STREQ(extended->About, "Test module of the plugin framework");
    EXPECT_EQ(extended->FreeFrameExtendedDataSize, 0u);
    EXPECT_EQ(extended->FreeFrameExtendedDataBlock, nullptr);
    EXPECT_EQ(plugin().shortName(), nullptr);
}

// Dropping the prototype first shows that the capability answers do not depend on one. The plugin
// is then initialised again, and the parameter count at the end shows that parameter queries work
// after that.
TEST_F(PlugMainQueries, CapabilitiesAnswerBeforeAnyInstanceExists) {
    ASSERT_EQ(plugin().deinitialise(), FF_SUCCESS);  // no prototype left
    struct Case {
        uint32_t capability;
        uint32_t answer;
    };
    // The bare numbers 0, 7 and 12345 expect 0, so a capability without support is answered with 0
    // and not with FF_FAIL, unlike an unknown function code.
    const Case cases[] = {{FF_CAP_MINIMUM_INPUT_FRAMES, 1},
                          {FF_CAP_MAXIMUM_INPUT_FRAMES, 1},
                          {FF_CAP_SET_TIME, 1},
                          {FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION, 0},
                          {0, 0},
                          {7, 0},
                          {12345, 0}};
    for (const Case& c : cases) EXPECT_EQ(plugin().capability(c.capability), c.answer) << c.capability;
    EXPECT_EQ(plugin().initialise(), FF_SUCCESS);
    EXPECT_EQ(plugin().initialise(), FF_SUCCESS);  // again: the prototype is kept
    EXPECT_EQ(plugin().numParameters(), testplugin::kCount);
}

// Walks a table with one row per parameter and compares each host query with it. The colour
// control fills three rows, because a host sees its red, green and blue parts as separate
// parameters.
TEST_F(PlugMainQueries, ParameterInformationOfEveryIndex) {
    struct Case {
        uint32_t index;
        const char* name;
        uint32_t type;
        float defaultValue;
        float min, max;
        const char* group;
        uint32_t elements;
    };
    // Defaults and ranges are reported as they were declared, so Size answers 24 within 4 to 64.
    // Shape reports the range 0 to 1 although its default is 2, because an option's choices are
    // its elements. Parameters that are not options report one element.
    const Case cases[] = {
        {testplugin::kAmount, "Amount", FF_TYPE_STANDARD, 0.5f, 0, 1, "Main", 1},
        {testplugin::kSize, "Size", FF_TYPE_STANDARD, 24.0f, 4, 64, "Main", 1},
        {testplugin::kShape, "Shape", FF_TYPE_OPTION, 2.0f, 0, 1, "Main", 4},
        {testplugin::kTint, "Tint", FF_TYPE_RED, 1.0f, 0, 1, "Color", 1},
        {testplugin::kTint + 1, "Tint_green", FF_TYPE_GREEN, 0.5f, 0, 1, "Color", 1},
        {testplugin::kTint + 2, "Tint_blue", FF_TYPE_BLUE, 0.25f, 0, 1, "Color", 1},
        {testplugin::kLabel, "Label", FF_TYPE_TEXT, 0.0f, 0, 1, "", 1},
        {testplugin::kSteps, "Steps", FF_TYPE_INTEGER, 3.0f, 0, 10, "", 1},
        {testplugin::kDirty, "Dirty State", FF_TYPE_STANDARD, 0.0f, 0, 1, "Debug", 1},
    };
    // A parameter added to the test plugin stops the test here until it has a row of its own.
    ASSERT_EQ(plugin().numParameters(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(plugin().parameterName(c.index), nullptr);
        EXPECT_STREQ(plugin().parameterName(c.index), c.name);
        EXPECT_EQ(plugin().parameterType(c.index), c.type);
        FFMixed def = plugin().parameterDefault(c.index);
        // A text default travels as a pointer and the others as a float in the same FFMixed, so
        // the type decides which member may be read.
        if (c.type == FF_TYPE_TEXT)
            EXPECT_STREQ(static_cast<const char*>(def.PointerValue), "hello");
        else
            EXPECT_EQ(ffToFloat(def), c.defaultValue);
        // No row expects -1, so a call that reports success without writing the range is caught.
        float min = -1, max = -1;
        EXPECT_EQ(plugin().range(c.index, &min, &max), FF_SUCCESS);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
        EXPECT_EQ(plugin().parameterGroup(c.index), c.group);
        EXPECT_EQ(plugin().numElements(c.index), c.elements);
        EXPECT_EQ(plugin().parameterUsage(c.index), FF_USAGE_STANDARD);
        EXPECT_EQ(plugin().parameterVisibility(c.index), 1u);
    }
    const char* labels[] = {"Square", "Round", "Diamond", "Plus"};
    // An element's value is its position, so Diamond answers 2. Index 4 is the first one past the
    // end and gets a null name and FF_FAIL as its value.
    for (uint32_t e = 0; e < 4; ++e) {
        EXPECT_STREQ(plugin().elementName(testplugin::kShape, e), labels[e]);
        EXPECT_EQ(ffToFloat(plugin().elementValue(testplugin::kShape, e)), static_cast<float>(e));
    }
    EXPECT_EQ(plugin().elementName(testplugin::kShape, 4), nullptr);
    EXPECT_EQ(plugin().elementValue(testplugin::kShape, 4).UIntValue, FF_FAIL);
}

// The index kCount is the first one past the last parameter. 0xFFFFFFFF becomes -1 when converted
// to a signed integer, so it would slip past a check that only compares with the upper bound.
TEST_F(PlugMainQueries, UnknownParameterIndicesAnswerTheNeutralValue) {
    for (uint32_t index : {static_cast<uint32_t>(testplugin::kCount), 100u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(plugin().parameterName(index), nullptr);
        EXPECT_EQ(plugin().parameterDefault(index).UIntValue, FF_FAIL);
        EXPECT_EQ(plugin().parameterType(index), FF_FAIL);
        EXPECT_EQ(plugin().numElements(index), FF_FAIL);
        EXPECT_EQ(plugin().parameterUsage(index), FF_FAIL);
        EXPECT_EQ(plugin().parameterVisibility(index), FF_FAIL);
        float min = 7, max = 7;
        EXPECT_EQ(plugin().range(index, &min, &max), FF_FAIL);
        char buffer[8] = {};
        // The group query is the exception among these calls: it succeeds with an empty answer,
        // just as for a parameter that has no group, while the others fail or return null.
        EXPECT_EQ(plugin().parameterGroup(index, buffer, sizeof buffer), FF_SUCCESS);
        EXPECT_EQ(buffer[0], '\0') << "an unknown parameter copies nothing";
        EXPECT_EQ(plugin().elementName(index, 0), nullptr);
    }
}

// The caller has to supply the terminator. The group "Color" with a limit of 3 gives "Col", and
// the '#' still standing at index 3 proves that neither a fourth letter nor a NUL was written.
TEST_F(PlugMainQueries, GroupCopiesAtMostMaxToWriteBytesWithoutTerminator) {
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(plugin().parameterGroup(testplugin::kTint, buffer, 3), FF_SUCCESS);
    EXPECT_EQ(std::string(buffer, 4), "Col#");
    // A limit of zero or a null buffer is a failure even though this parameter has a group to
    // report.
    EXPECT_EQ(plugin().parameterGroup(testplugin::kTint, buffer, 0), FF_FAIL);
    EXPECT_EQ(plugin().parameterGroup(testplugin::kTint, nullptr, 8), FF_FAIL);
}

TEST_F(PlugMainQueries, CodesThePluginHasNoUseForAnswerAsTheInterfaceSays) {
    char buffer[16] = {};
    EXPECT_EQ(plugin().parameterDisplayName(0, buffer, sizeof buffer), FF_FAIL);  // no display names
    // The request starts at 64 by 64, so the zeros checked below must have been written by the
    // plugin. A host that ignores the failure still sees an empty picture size.
    FFGetThumbnail thumbnail{64, 64, nullptr};
    EXPECT_EQ(plugin().thumbnail(&thumbnail), FF_FAIL);
    EXPECT_EQ(thumbnail.width, 0u);
    EXPECT_EQ(thumbnail.height, 0u);
    // The neutral answer depends on what is asked for: counts are 0, names are null and values are
    // FF_FAIL.
    EXPECT_EQ(plugin().numFileExtensions(0), 0u);
    EXPECT_EQ(plugin().fileExtension(0, 0), nullptr);
    EXPECT_EQ(plugin().numElementSeparators(0), 0u);
    EXPECT_EQ(plugin().elementSeparator(0, 0).UIntValue, FF_FAIL);
}

TEST_F(PlugMainQueries, RetiredAndUnknownCodesFail) {
    for (uint32_t code : {1u, 3u, 11u, 12u, 14u, 24u, 30u, 52u, 99u, 1000u, 0xFFFFFFFFu}) {
        // These codes go through the raw call with no instance, so the answer comes from the
        // plugin's own dispatch.
        FFMixed answer = plugin().call(code, ffUInt(0), nullptr);
        EXPECT_EQ(answer.UIntValue, FF_FAIL) << "code " << code;
    }
}

// FFMixed holds a 32-bit integer and a pointer in the same storage. Reading the answer through the
// pointer shows whether the upper half was cleared on a 64-bit build: a failure must read as
// 0x00000000FFFFFFFF, not as 64 set bits, which a sign-extended -1 would give.
TEST_F(PlugMainQueries, AnswersOfThirtyTwoBitsLeaveTheUpperHalfZero) {
    FFMixed count = plugin().call(FF_GET_NUM_PARAMETERS, ffUInt(0), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(count.PointerValue), static_cast<uintptr_t>(testplugin::kCount));
    FFMixed fail = plugin().call(1000, ffUInt(0), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(fail.PointerValue), static_cast<uintptr_t>(0xFFFFFFFFu));
}

}  // namespace
