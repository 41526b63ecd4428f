// The parameter registry of fx::FxPlugin: registration from the effect's constructor, the host's
// setters and getters, and display texts.
#include <cmath>
#include <string>

#include "framework/Format.h"
#include "framework/FxPlugin.h"

namespace fx {

namespace {

// Texts longer than this are cut, so a runaway host cannot make an instance hold unbounded memory.
constexpr std::size_t kMaxTextBytes = 1048576;

// The result becomes the slot's textParams flag, which makes GetParameterDisplay return the stored
// text instead of formatting the float.
bool isTextType(uint32_t type) { return type == FF_TYPE_TEXT || type == FF_TYPE_FILE; }

}  // namespace

// Grows the three vectors together, so they keep one length and an index valid in one is valid in
// all. The index handed out is the count before the increment: the first slot is 0.
int32_t FxPlugin::addValueSlot(uint32_t type, float defaultValue) {
    int32_t index = paramCount++;
    values.push_back(defaultValue);
    textValues.emplace_back();
    textParams.push_back(isTextType(type) ? 1 : 0);
    return index;
}

int32_t FxPlugin::addFloatParam(const char* name, float defaultValue, float minimum, float maximum, const char* group) {
    int32_t index = addValueSlot(FF_TYPE_STANDARD, defaultValue);
    uint32_t slot = static_cast<uint32_t>(index);
    // The record has to be registered before the lookup below, which writes through the pointer it
    // gets.
    SetParamInfo(slot, name, FF_TYPE_STANDARD, defaultValue);
    // The record's default was limited to 0..1 on registration; the declared default replaces it.
    FindParamInfo(slot)->defaultValue = defaultValue;
    SetParamRange(slot, minimum, maximum);
    if (group != nullptr) SetParamGroup(slot, group);
    return index;
}

int32_t FxPlugin::addOptionParam(const char* name, const std::vector<std::string>& labels, int defaultPosition,
                                 const char* group) {
    // An option's value is its position in the list, since element i is registered with value i: a
    // default of 1 selects the second label.
    float defaultValue = static_cast<float>(defaultPosition);
    int32_t index = addValueSlot(FF_TYPE_OPTION, defaultValue);
    uint32_t slot = static_cast<uint32_t>(index);
    SetOptionParamInfo(slot, name, static_cast<uint32_t>(labels.size()), defaultValue);
    for (std::size_t i = 0; i < labels.size(); ++i)
        SetParamElementInfo(slot, static_cast<uint32_t>(i), labels[i].c_str(), static_cast<float>(i));
    if (group != nullptr) SetParamGroup(slot, group);
    return index;
}

// Registers three consecutive parameters and returns the index of the red one. Red keeps the bare
// name: "Tint" gives "Tint", "Tint_green" and "Tint_blue".
int32_t FxPlugin::addColorParam(const char* name, float red, float green, float blue, const char* group) {
    // A std::string must not be built from a null pointer, so a null name becomes an empty one.
    const std::string base = name != nullptr ? name : "";
    const std::string names[3] = {base, base + "_green", base + "_blue"};
    const uint32_t types[3] = {FF_TYPE_RED, FF_TYPE_GREEN, FF_TYPE_BLUE};
    const float defaults[3] = {red, green, blue};

    int32_t first = -1;
    for (int c = 0; c < 3; ++c) {
        int32_t index = addValueSlot(types[c], defaults[c]);
        SetParamInfo(static_cast<uint32_t>(index), names[c].c_str(), types[c], defaults[c]);
        if (c == 0) first = index;
    }
    // Relies on the slots being consecutive: with first at 4, the group goes to 4, 5 and 6.
    if (group != nullptr)
        for (int c = 0; c < 3; ++c) SetParamGroup(static_cast<uint32_t>(first + c), group);
    return first;
}

float FxPlugin::valueAt(int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= values.size()) return 0.0f;
    return values[static_cast<std::size_t>(index)];
}

FFResult FxPlugin::SetFloatParameter(uint32_t index, float value) {
    if (index >= values.size()) return FF_FAIL;
    values[index] = std::isfinite(value) ? value : 0.0f;  // stored as sent: no clamping, no mapping
    return FF_SUCCESS;
}

// Treats null as empty text, cuts at the limit, and calls the hook only when the stored text
// really changes.
FFResult FxPlugin::SetTextParameter(uint32_t index, const char* text) {
    if (index >= textValues.size()) return FF_FAIL;
    if (text == nullptr) text = "";
    std::size_t length = 0;
    while (length < kMaxTextBytes && text[length] != '\0') ++length;  // never reads past the cut
    std::string& stored = textValues[index];
    if (stored.size() != length || stored.compare(0, length, text, length) != 0) {
        stored.assign(text, length);
        // Called after the store, so the hook can already read the new text.
        textParameterChanged(index);
    }
    return FF_SUCCESS;
}

float FxPlugin::GetFloatParameter(uint32_t index) { return index < values.size() ? values[index] : 0.0f; }

// The pointer leads into the stored string, so it holds only until that text is next replaced.
const char* FxPlugin::GetTextParameter(uint32_t index) {
    return index < textValues.size() ? textValues[index].c_str() : "";
}

// Numbers are formatted into displayText, which the instance's parameters share: the next numeric
// call overwrites the text an earlier pointer refers to.
const char* FxPlugin::GetParameterDisplay(uint32_t index) {
    if (index >= values.size()) return "";
    if (textParams[index] != 0) return textValues[index].c_str();

    float value = values[index];
    uint32_t type = GetParamType(index);
    if (type == FF_TYPE_OPTION || type == FF_TYPE_INTEGER) {
        // Rounded half away from zero; limited to the int range so a wild host value cannot
        // overflow the conversion.
        double rounded = std::round(static_cast<double>(value));
        rounded = std::fmin(std::fmax(rounded, -2147483648.0), 2147483647.0);
        displayText = format("%d", static_cast<int>(rounded));
    } else {
        double wide = static_cast<double>(value);
        double magnitude = std::fabs(wide);
        // Fewer decimals as the magnitude grows: 150.4 shows as "150", 12.34 as "12.3" and 1.5 as
        // "1.50". The choice is made before rounding, so 9.996 shows as "10.00".
        displayText = format(magnitude >= 100.0 ? "%.0f" : (magnitude >= 10.0 ? "%.1f" : "%.2f"), wide);
    }
    return displayText.c_str();
}

}  // namespace fx
