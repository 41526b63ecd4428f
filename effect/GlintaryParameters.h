// Glintary's controls, one row each in the order the host sees them: the effect registers its
// parameters from this table and feeds its uniforms by the names here, and the tests check the
// host's view, the CPU model's defaults and their own settings against it. Header-only and
// constexpr, so tests of the shipped module can name parameters without linking the effect.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace glintary {

enum class ControlKind : uint8_t {
    Float,   // one standard parameter with a range
    Option,  // one option parameter; element i has the value i
    Color,   // three parameters: the name (red), name + "_green", name + "_blue"
};

// How a frame hands a control's value to the programs.
enum class Feed : uint8_t {
    FinalUniform,      // the final program's uniform of that name gets the value (an option as an integer)
    FinalUniformPart,  // one component of a final-program uniform that the frame assembles
    RaysUniformPart,   // one component of a rays-program uniform that the frame assembles
    CellSize,          // no uniform: the frame derives the cell size from it
};

struct OptionLabels {
    const char* const* names = nullptr;
    std::size_t count = 0;
};

struct Control {
    const char* name;
    ControlKind kind;
    float minimum, maximum;         // as the host is told: options and colour entries report 0 to 1
    std::array<float, 3> defaults;  // a colour's red, green, blue; other kinds use the first only
    const char* group;
    OptionLabels labels;  // options only
    Feed feed;
    const char* uniform;  // nullptr for Feed::CellSize
};

namespace labels {
inline constexpr const char* kDotShape[] = {"Square", "Round", "Diamond", "Plus"};
inline constexpr const char* kPalette[] = {"Night Blue", "Rose", "Galaxy", "Gold",    "Silver",
                                           "Original",   "Ice",  "Ember",  "Rainbow", "Custom"};
inline constexpr const char* kSparkleColor[] = {"Palette", "White", "Gold", "Random"};
inline constexpr const char* kAlpha[] = {"Follow Input", "Dots Only"};
}  // namespace labels

template <std::size_t N>
constexpr OptionLabels optionLabels(const char* const (&names)[N]) {
    return OptionLabels{names, N};
}

// clang-format off
inline constexpr Control kControls[] = {
    // name            kind                  min      max    defaults             group      labels                                 feed                    uniform
    {"Dot Size",      ControlKind::Float,  0.0015f, 0.04f, {0.006f},           "Dots",    {},                                    Feed::CellSize,         nullptr},
    {"Dot Shape",     ControlKind::Option, 0.0f,    1.0f,  {0.0f},             "Dots",    optionLabels(labels::kDotShape),       Feed::FinalUniform,     "uShape"},
    {"Gap",           ControlKind::Float,  0.0f,    0.85f, {0.3f},             "Dots",    {},                                    Feed::FinalUniform,     "uGap"},
    {"Brightness",    ControlKind::Float,  0.0f,    5.0f,  {1.0f},             "Dots",    {},                                    Feed::FinalUniform,     "uBright"},
    {"Contrast",      ControlKind::Float,  0.3f,    4.0f,  {1.6f},             "Dots",    {},                                    Feed::FinalUniform,     "uContrast"},
    {"Threshold",     ControlKind::Float,  0.0f,    0.9f,  {0.08f},            "Dots",    {},                                    Feed::FinalUniform,     "uThresh"},
    {"Dark Dots",     ControlKind::Float,  0.0f,    1.0f,  {0.2f},             "Dots",    {},                                    Feed::FinalUniform,     "uDark"},
    {"Palette",       ControlKind::Option, 0.0f,    1.0f,  {0.0f},             "Color",   optionLabels(labels::kPalette),        Feed::FinalUniform,     "uPalette"},
    {"Color A",       ControlKind::Color,  0.0f,    1.0f,  {0.3f, 0.4f, 1.0f}, "Color",   {},                                    Feed::FinalUniform,     "uColA"},
    {"Color B",       ControlKind::Color,  0.0f,    1.0f,  {1.0f, 1.0f, 1.0f}, "Color",   {},                                    Feed::FinalUniform,     "uColB"},
    {"Hue Shift",     ControlKind::Float,  0.0f,    1.0f,  {0.0f},             "Color",   {},                                    Feed::FinalUniform,     "uHue"},
    {"Sparkles",      ControlKind::Float,  0.0f,    1.0f,  {0.35f},            "Sparkle", {},                                    Feed::FinalUniform,     "uSparkle"},
    {"Sparkle Size",  ControlKind::Float,  0.3f,    4.0f,  {1.0f},             "Sparkle", {},                                    Feed::FinalUniform,     "uSparkSize"},
    {"Twinkle Speed", ControlKind::Float,  0.0f,    5.0f,  {1.0f},             "Sparkle", {},                                    Feed::FinalUniform,     "uTwinkle"},
    {"Sparkle Color", ControlKind::Option, 0.0f,    1.0f,  {0.0f},             "Sparkle", optionLabels(labels::kSparkleColor),   Feed::FinalUniform,     "uSparkColor"},
    {"Bloom",         ControlKind::Float,  0.0f,    3.0f,  {0.35f},            "Glow",    {},                                    Feed::FinalUniform,     "uBloomAmt"},
    {"Rim Light",     ControlKind::Float,  0.0f,    3.0f,  {0.35f},            "Glow",    {},                                    Feed::FinalUniform,     "uRim"},
    {"Rim Color",     ControlKind::Color,  0.0f,    1.0f,  {1.0f, 0.85f, 0.8f},"Glow",    {},                                    Feed::FinalUniform,     "uRimCol"},
    {"Light Rays",    ControlKind::Float,  0.0f,    3.0f,  {0.0f},             "Glow",    {},                                    Feed::FinalUniform,     "uRaysAmt"},
    {"Rays X",        ControlKind::Float,  0.0f,    1.0f,  {0.5f},             "Glow",    {},                                    Feed::RaysUniformPart,  "uCenter"},
    {"Rays Y",        ControlKind::Float,  0.0f,    1.0f,  {0.0f},             "Glow",    {},                                    Feed::RaysUniformPart,  "uCenter"},
    {"Halo Ring",     ControlKind::Float,  0.0f,    2.0f,  {0.0f},             "Glow",    {},                                    Feed::FinalUniform,     "uHalo"},
    {"Halo Size",     ControlKind::Float,  0.05f,   1.5f,  {0.42f},            "Glow",    {},                                    Feed::FinalUniformPart, "uHaloP"},
    {"Halo Y",        ControlKind::Float,  0.0f,    1.0f,  {0.42f},            "Glow",    {},                                    Feed::FinalUniformPart, "uHaloP"},
    {"Mix Original",  ControlKind::Float,  0.0f,    1.0f,  {0.0f},             "Output",  {},                                    Feed::FinalUniform,     "uMix"},
    {"Alpha",         ControlKind::Option, 0.0f,    1.0f,  {0.0f},             "Output",  optionLabels(labels::kAlpha),          Feed::FinalUniform,     "uAlphaMode"},
};
// clang-format on

inline constexpr std::size_t kControlCount = std::size(kControls);

// FFGL parameters a control takes: a colour takes three consecutive ones.
constexpr int32_t parameterWidth(const Control& control) { return control.kind == ControlKind::Color ? 3 : 1; }

// Parameters the host sees, over all controls.
constexpr int32_t parameterCount() {
    int32_t count = 0;
    for (const Control& control : kControls) count += parameterWidth(control);
    return count;
}
inline constexpr int32_t kParameterCount = parameterCount();

// Position of the control `name` in the table. An unknown name fails to compile where the call
// is evaluated at compile time, and throws otherwise.
constexpr std::size_t controlRow(std::string_view name) {
    for (std::size_t row = 0; row < kControlCount; ++row)
        if (name == kControls[row].name) return row;
    throw std::invalid_argument("no Glintary control of that name");
}

// FFGL index of the control `name` (of its red entry for a colour), as the host sees it.
constexpr int32_t parameterIndex(std::string_view name) {
    const std::size_t row = controlRow(name);
    int32_t index = 0;
    for (std::size_t before = 0; before < row; ++before) index += parameterWidth(kControls[before]);
    return index;
}

}  // namespace glintary
