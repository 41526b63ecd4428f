// The A/B crossfade over one parameter of each kind: continuous kinds blend linearly and are
// exactly A at 0 and exactly B at 1; the other kinds switch at the midpoint; events never fire.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "presets/preset_blend.h"

namespace {

using tools::Assignment;

struct BlendCase {
    const char* name;
    uint32_t type;
    std::optional<Assignment> a, b;  // none: the look does not hold the parameter
    float t;
    std::optional<Assignment> expected;  // none: left out of the blend
};

Assignment number(float v) { return Assignment{0, false, v, {}}; }
Assignment text(const char* s) { return Assignment{0, true, 0.0f, s}; }

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class PresetBlend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(PresetBlend, GivesTheValueOfItsKind) {
    const BlendCase& c = GetParam();
    tools::Parameter p;
    p.index = 0;
    p.name = "P";
    p.type = c.type;
    p.min = 0.0f;
    p.max = 10.0f;
    std::vector<Assignment> a, b, out{number(99.0f)};  // what *out held before is dropped
    if (c.a) a.push_back(*c.a);
    if (c.b) b.push_back(*c.b);
    tools::blendLooks({p}, a, b, c.t, &out);
    if (!c.expected) {
        EXPECT_TRUE(out.empty());
        return;
    }
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].index, 0u);
    EXPECT_EQ(out[0].isText, c.expected->isText);
    EXPECT_EQ(out[0].value, c.expected->value);
    EXPECT_EQ(out[0].text, c.expected->text);
}

// 0.1 and 0.7 are not exact in binary: a + t (b - a) would miss B at t = 1.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PresetBlend,
    ::testing::Values(
        BlendCase{"StandardAtZeroIsA", FF_TYPE_STANDARD, number(0.1f), number(0.7f), 0.0f, number(0.1f)},
        BlendCase{"StandardAtOneIsExactlyB", FF_TYPE_STANDARD, number(0.1f), number(0.7f), 1.0f, number(0.7f)},
        BlendCase{"StandardAtAQuarter", FF_TYPE_STANDARD, number(0.2f), number(0.6f), 0.25f,
                  number(0.75f * 0.2f + 0.25f * 0.6f)},
        BlendCase{"RedChannel", FF_TYPE_RED, number(0.0f), number(1.0f), 0.5f, number(0.5f)},
        BlendCase{"Hue", FF_TYPE_HUE, number(0.25f), number(0.75f), 0.5f, number(0.5f)},
        BlendCase{"Position", FF_TYPE_XPOS, number(0.0f), number(0.5f), 0.75f, number(0.375f)},
        BlendCase{"OptionJustBeforeTheMidpointIsA", FF_TYPE_OPTION, number(1.0f), number(3.0f), 0.499f, number(1.0f)},
        BlendCase{"OptionAtTheMidpointIsB", FF_TYPE_OPTION, number(1.0f), number(3.0f), 0.5f, number(3.0f)},
        BlendCase{"BooleanAtTheMidpointIsB", FF_TYPE_BOOLEAN, number(0.0f), number(1.0f), 0.5f, number(1.0f)},
        BlendCase{"IntegerNeverBetween", FF_TYPE_INTEGER, number(2.0f), number(7.0f), 0.3f, number(2.0f)},
        BlendCase{"TextAtTheMidpointIsB", FF_TYPE_TEXT, text("one"), text("two"), 0.5f, text("two")},
        BlendCase{"FileBeforeTheMidpointIsA", FF_TYPE_FILE, text("a.png"), text("b.png"), 0.2f, text("a.png")},
        BlendCase{"EventNeverFires", FF_TYPE_EVENT, number(1.0f), number(1.0f), 0.5f, std::nullopt},
        BlendCase{"BufferIsLeftOut", FF_TYPE_BUFFER, number(1.0f), number(0.0f), 0.5f, std::nullopt},
        BlendCase{"OnlyAHoldsIt", FF_TYPE_STANDARD, number(0.4f), std::nullopt, 0.9f, number(0.4f)},
        BlendCase{"OnlyBHoldsIt", FF_TYPE_OPTION, std::nullopt, number(2.0f), 0.1f, number(2.0f)},
        BlendCase{"NeitherHoldsIt", FF_TYPE_STANDARD, std::nullopt, std::nullopt, 0.5f, std::nullopt},
        BlendCase{"BeyondOneIsHeldAtB", FF_TYPE_STANDARD, number(0.1f), number(0.7f), 1.5f, number(0.7f)},
        BlendCase{"BelowZeroIsHeldAtA", FF_TYPE_STANDARD, number(0.1f), number(0.7f), -1.0f, number(0.1f)}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

// Two looks over several parameters: the blend follows the table's order, whatever order the
// looks list their values in, and a look's later value of a parameter counts.
TEST(PresetBlendLooks, FollowsTheTableAndTheLastValueOfALook) {
    std::vector<tools::Parameter> table(2);
    table[0].index = 0, table[0].type = FF_TYPE_STANDARD;
    table[1].index = 1, table[1].type = FF_TYPE_OPTION;
    const std::vector<Assignment> a{{1, false, 4.0f, {}}, {0, false, 0.5f, {}}, {0, false, 0.0f, {}}};
    const std::vector<Assignment> b{{0, false, 1.0f, {}}, {1, false, 5.0f, {}}};
    std::vector<Assignment> out;
    tools::blendLooks(table, a, b, 0.5f, &out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].index, 0u);
    EXPECT_EQ(out[0].value, 0.5f);
    EXPECT_EQ(out[1].index, 1u);
    EXPECT_EQ(out[1].value, 5.0f);
}

}  // namespace
