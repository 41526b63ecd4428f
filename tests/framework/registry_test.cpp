// The parameter registry, in-process on the test plugin: registration records, host setters and
// getters, and display texts. None of this touches GL.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/plugins/TestPlugin.h"
#include "tests/plugins/TestPluginApi.h"

namespace {

using testplugin::kAmount;
using testplugin::kCount;
using testplugin::kDirty;
using testplugin::kLabel;
using testplugin::kShape;
using testplugin::kSize;
using testplugin::kSteps;
using testplugin::kTint;

// Each parameter has a slot in both the number store and the text store, whatever its type, so one
// index serves both without a mapping. textParams marks which of them is in use, and only kLabel
// is marked as text.
TEST(Registry, HandsOutConsecutiveIndicesWithOneSlotEach) {
    TestPlugin plugin;
    EXPECT_EQ(plugin.paramCount, static_cast<int32_t>(kCount));
    EXPECT_EQ(plugin.values.size(), kCount);
    EXPECT_EQ(plugin.textValues.size(), kCount);
    // The loop below indexes this vector, so a wrong size has to end the test here.
    ASSERT_EQ(plugin.textParams.size(), kCount);
    for (uint32_t i = 0; i < kCount; ++i) EXPECT_EQ(plugin.textParams[i], i == kLabel ? 1 : 0) << i;
}

TEST(Registry, FloatParameterKeepsItsDeclaredDefaultAndRange) {
    TestPlugin plugin;
    const auto* size = plugin.FindParamInfo(kSize);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->name, "Size");
    EXPECT_EQ(size->type, FF_TYPE_STANDARD);
    EXPECT_FLOAT_EQ(size->defaultValue, 24.0f);  // not limited to 0..1
    EXPECT_FLOAT_EQ(size->min, 4.0f);
    EXPECT_FLOAT_EQ(size->max, 64.0f);
    EXPECT_EQ(size->group, "Main");
    // The stored value already equals the declared default, before any host has set it.
    EXPECT_FLOAT_EQ(plugin.values[kSize], 24.0f);
}

// Because an element's value is its position in the label list, the default of 2 selects
// "Diamond". Reordering the labels would change what a stored value means.
TEST(Registry, OptionParameterHasOneElementPerLabelValuedByPosition) {
    TestPlugin plugin;
    const auto* shape = plugin.FindParamInfo(kShape);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->type, FF_TYPE_OPTION);
    const char* labels[] = {"Square", "Round", "Diamond", "Plus"};
    ASSERT_EQ(shape->elements.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shape->elements[i].label, labels[i]);
        EXPECT_FLOAT_EQ(shape->elements[i].value, static_cast<float>(i));
    }
    EXPECT_FLOAT_EQ(shape->defaultValue, 2.0f);
    EXPECT_FLOAT_EQ(plugin.values[kShape], 2.0f);
}

// One colour control is registered as three parameters. The first keeps the plain name and carries
// red; the next two add "_green" and "_blue". The next free index is therefore kTint + 3.
TEST(Registry, ColourControlTakesThreeConsecutiveIndices) {
    TestPlugin plugin;
    struct Entry {
        uint32_t index;
        const char* name;
        uint32_t type;
        float value;
    };
    const Entry entries[] = {{kTint, "Tint", FF_TYPE_RED, 1.0f},
                             {kTint + 1, "Tint_green", FF_TYPE_GREEN, 0.5f},
                             {kTint + 2, "Tint_blue", FF_TYPE_BLUE, 0.25f}};
    for (const Entry& e : entries) {
        const auto* info = plugin.FindParamInfo(e.index);
        ASSERT_NE(info, nullptr) << e.name;
        EXPECT_EQ(info->name, e.name);
        EXPECT_EQ(info->type, e.type);
        EXPECT_EQ(info->group, "Color");
        EXPECT_FLOAT_EQ(info->min, 0.0f);
        EXPECT_FLOAT_EQ(info->max, 1.0f);
        EXPECT_FLOAT_EQ(plugin.values[e.index], e.value);
    }
}

// The declared range is not enforced on setting, so code that reads a value must cope with 150 in
// a parameter that runs from 0 to 1. Only values that are not finite are replaced.
TEST(Registry, SettersStoreFiniteValuesAsSentAndNonFiniteAsZero) {
    struct Case {
        const char* name;
        float sent;
        float stored;
    };
    const Case cases[] = {
        {"in range", 0.75f, 0.75f},
        {"above range, not clamped", 150.0f, 150.0f},
        {"below range, not clamped", -3.0f, -3.0f},
        {"nan", std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {"plus infinity", std::numeric_limits<float>::infinity(), 0.0f},
        {"minus infinity", -std::numeric_limits<float>::infinity(), 0.0f},
    };
    for (const Case& c : cases) {
        // A new plugin for each row starts Amount at its default of 0.5, so the expected 0 shows
        // that a NaN is stored as zero and not just ignored.
        TestPlugin plugin;
        EXPECT_EQ(plugin.SetFloatParameter(kAmount, c.sent), FF_SUCCESS) << c.name;
        EXPECT_EQ(plugin.GetFloatParameter(kAmount), c.stored) << c.name;
    }
}

// Setters report the bad index, while getters return 0 or an empty string and not null, so their
// result can be used without a check.
TEST(Registry, IndicesOutsideTheStoreFailOrReadNeutral) {
    TestPlugin plugin;
    EXPECT_EQ(plugin.SetFloatParameter(kCount, 1.0f), FF_FAIL);
    EXPECT_EQ(plugin.SetFloatParameter(0xFFFFFFFFu, 1.0f), FF_FAIL);
    EXPECT_EQ(plugin.SetTextParameter(kCount, "x"), FF_FAIL);
    EXPECT_EQ(plugin.GetFloatParameter(kCount), 0.0f);
    EXPECT_STREQ(plugin.GetTextParameter(kCount), "");
    EXPECT_STREQ(plugin.GetParameterDisplay(kCount), "");
    EXPECT_STREQ(plugin.GetParameterDisplay(0xFFFFFFFFu), "");
}

// The number of decimals shrinks as the magnitude grows: two below 10, one from 10 and none from
// 100. The sign does not count, so -12.345 is treated as 12.345 and shown as "-12.3". Options and
// integers are shown without decimals.
TEST(Registry, DisplayTextFollowsTypeAndMagnitude) {
    struct Case {
        const char* name;
        uint32_t index;
        float value;
        const char* text;
    };
    // 0.125 lies exactly halfway and prints as "0.12", because printf rounds such a tie to the
    // even digit. Options round halves away from zero, so 2.5 gives "3". 1e30 is limited to the
    // largest int, since converting it directly would be undefined.
    const Case cases[] = {
        {"standard default 24", kSize, 24.0f, "24.0"},
        {"standard at least 100", kSize, 150.0f, "150"},
        {"standard below 10", kSize, 0.5f, "0.50"},
        {"standard negative, at least 10", kSize, -12.345f, "-12.3"},
        {"standard rounds at two decimals", kAmount, 0.125f, "0.12"},
        {"option rounds to an integer", kShape, 2.0f, "2"},
        {"option half rounds away from zero", kShape, 2.5f, "3"},
        {"option negative half away from zero", kShape, -2.5f, "-3"},
        {"option huge value does not overflow", kShape, 1e30f, "2147483647"},
        {"integer parameter uses %d", kSteps, 6.49f, "6"},
        {"colour entry as a float", kTint + 1, 0.5f, "0.50"},
    };
    for (const Case& c : cases) {
        TestPlugin plugin;
        ASSERT_EQ(plugin.SetFloatParameter(c.index, c.value), FF_SUCCESS) << c.name;
        EXPECT_STREQ(plugin.GetParameterDisplay(c.index), c.text) << c.name;
    }
}

TEST(Registry, TextParameterIsStoredCutAndDisplayedAsItself) {
    TestPlugin plugin;
    EXPECT_EQ(plugin.SetTextParameter(kLabel, "neon"), FF_SUCCESS);
    EXPECT_STREQ(plugin.GetTextParameter(kLabel), "neon");
    EXPECT_STREQ(plugin.GetParameterDisplay(kLabel), "neon");

    EXPECT_EQ(plugin.SetTextParameter(kLabel, nullptr), FF_SUCCESS);  // null counts as empty
    EXPECT_STREQ(plugin.GetTextParameter(kLabel), "");

    // The text is 100 bytes longer than the limit of 1048576. The 'y' is the last byte that still
    // fits, so finding it at the end proves that the cut falls exactly there and not one byte
    // earlier.
    std::string huge(1048576 + 100, 'x');
    huge[1048575] = 'y';
    EXPECT_EQ(plugin.SetTextParameter(kLabel, huge.c_str()), FF_SUCCESS);
    std::string stored = plugin.GetTextParameter(kLabel);
    EXPECT_EQ(stored.size(), 1048576u);
    EXPECT_EQ(stored.back(), 'y');
}

// The counter is read after each step, so a call that keeps the text must leave it as it was. The
// first "a" replaces the default text and counts; the second does not.
TEST(Registry, TextChangeHookRunsOnlyForADifferentText) {
    TestPlugin plugin;
    plugin.SetTextParameter(kLabel, "a");
    plugin.SetTextParameter(kLabel, "a");
    EXPECT_EQ(plugin.textChanges, 1);
    plugin.SetTextParameter(kLabel, "ab");  // longer
    plugin.SetTextParameter(kLabel, "b");   // same length, other byte
    EXPECT_EQ(plugin.textChanges, 3);

    // Texts beyond the cut compare on their first 1048576 bytes.
    std::string first(1048576 + 10, 'z');
    // The two texts differ in length, but only beyond the cut. What would be stored is the same,
    // so the second one does not count as a change and the total stays at 4.
    std::string second(1048576 + 20, 'z');
    plugin.SetTextParameter(kLabel, first.c_str());
    plugin.SetTextParameter(kLabel, second.c_str());
    EXPECT_EQ(plugin.textChanges, 4);
}

// Both parameters are looked up by index, so if the registration order shifted, the name or type
// found here would be wrong.
TEST(Registry, DirtyStateParameterSitsAfterTheLayerRegisteredOnes) {
    TestPlugin plugin;
    const auto* dirty = plugin.FindParamInfo(kDirty);
    ASSERT_NE(dirty, nullptr);
    EXPECT_EQ(dirty->name, "Dirty State");
    const auto* steps = plugin.FindParamInfo(kSteps);
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->type, FF_TYPE_INTEGER);
    EXPECT_FLOAT_EQ(steps->max, 10.0f);
}

}  // namespace
