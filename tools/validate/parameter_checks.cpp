// parameters.table, parameters.colour-triples and parameters.out-of-range: the parameter records
// a host reads before it shows a plugin's controls, and what unknown indices answer.
#include "check_unit.h"
#include "unit_support.h"

#include <cmath>
#include <cstring>
#include <set>

namespace validate {
namespace {

// Bounds both the number of parameters and the number of elements of one option. 4096 is still
// accepted, 4097 is not; an answer of FF_FAIL read as a count is far above it.
constexpr uint32_t kMostParameters = 4096;
// Characters without the terminator; the name check looks one byte further to tell a name of just
// this length from one that goes on.
constexpr size_t kLongestName = 256;

bool knownType(uint32_t type) {
    switch (type) {
    case FF_TYPE_BOOLEAN:
    case FF_TYPE_EVENT:
    case FF_TYPE_RED:
    case FF_TYPE_GREEN:
    case FF_TYPE_BLUE:
    case FF_TYPE_XPOS:
    case FF_TYPE_YPOS:
    case FF_TYPE_STANDARD:
    case FF_TYPE_OPTION:
    case FF_TYPE_BUFFER:
    case FF_TYPE_INTEGER:
    case FF_TYPE_FILE:
    case FF_TYPE_TEXT:
    case FF_TYPE_HUE:
    case FF_TYPE_SATURATION:
    case FF_TYPE_BRIGHTNESS:
    case FF_TYPE_ALPHA: return true;
    default: return false;
    }
}

// For these types the default is a pointer to text; for the others it is read as a float, so this
// has to be asked before a default is interpreted.
bool isTextType(uint32_t type) { return type == FF_TYPE_TEXT || type == FF_TYPE_FILE; }

// The whole answer in hex, pointer bits included.
std::string answerText(FFMixed answer) {
    char text[40];
    // Prints the full pointer width, since the low 32 bits alone can mislead: 0x100000000 would
    // look like 0. "0x", sixteen digits and the terminator take 19 of the 40 bytes.
    std::snprintf(text, sizeof text, "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(answer.PointerValue)));
    return text;
}

// Collects problems; the result line shows the first and how many more there were.
struct Problems {
    // An entry here makes the result a failure, while warnings alone only lower it to a warning.
    // summary() shows this list alone, so a caller that wants the warnings too has to append them
    // first.
    std::vector<std::string> list;
    std::vector<std::string> warnings;  // what a host puts right itself, such as a default it clamps
    void add(std::string text) { list.push_back(std::move(text)); }
    void warn(std::string text) { warnings.push_back(std::move(text)); }
    Detail summary() const { return listed(list); }
};

// A group or display-name call (50, 51) into a buffer with a guard zone: the plugin may write at
// most maxToWrite bytes. Returns the text written; adds a problem when the guard was touched.
std::string readGroupText(host::PluginModule& plugin, uint32_t code, uint32_t index, const std::string& label,
                          Problems& problems) {
    constexpr uint32_t kMax = 64;
    char buffer[kMax * 2];
    // Zeroed so that a module that writes nothing reads back as an empty text, not as whatever was
    // on the stack.
    std::memset(buffer, 0, kMax);
    // The guard is as long as the allowed part: a write of up to 64 bytes too many still lands in
    // this array and is seen below.
    std::memset(buffer + kMax, 0x5A, kMax);
    const FFGetParameterText record{index, {buffer, kMax}};
    // The answer is not looked at; only what the call did to the buffer counts, both for the guard
    // and for the returned text.
    plugin.call(code, ffPointer(&record));
    // Comparing a char with 0x5A works whether char is signed or not; a guard value above 0x7F
    // would come out negative where char is signed and match nothing.
    for (uint32_t i = kMax; i < 2 * kMax; ++i)
        if (buffer[i] != 0x5A) {
            problems.add(label + ": " + (code == FF_GET_PARAMETER_GROUP ? "group (50)" : "display name (51)") +
                         " wrote past the " + std::to_string(kMax) + " bytes it was allowed");
            break;
        }
    // Bounded by kMax because a module may fill all 64 bytes and leave no terminator; the text is
    // then 64 characters long.
    return std::string(buffer, strnlen(buffer, kMax));
}

// The elements of option parameter i: each with a label and a value of its own.
void checkElements(host::PluginModule& plugin, uint32_t i, const std::string& label, Problems& problems) {
    const uint32_t elements = plugin.numElements(i);
    // Refuses a senseless count before the loop below would ask for that many elements. The
    // message prints the count as signed, so 0xFFFFFFFF shows as -1.
    if (elements == 0 || elements > kMostParameters) {
        problems.add(label + ": an option parameter with " + std::to_string(int32_t(elements)) + " elements");
    } else {
        // Holds the raw 32 bits of each value, so two values are the same only when their bits
        // are: 0.0 and -0.0 count as different.
        std::set<uint32_t> values;
        for (uint32_t e = 0; e < elements; ++e) {
            const char* element = plugin.elementName(i, e);
            // The pointer test has to come first: only an answer that passes it is dereferenced to
            // see whether the label is empty.
            if (!host::isPointerAnswer(ffPointer(element)) || *element == '\0')
                problems.add(label + ": element " + std::to_string(e) + " has no label");
            const FFMixed value = plugin.elementValue(i, e);
            // FF_FAIL's bits, all ones, are a NaN when read as a float, so no ordinary element
            // value is mistaken for a failure.
            if (value.UIntValue == FF_FAIL)
                problems.add(label + ": element " + std::to_string(e) + " has no value");
            else if (!values.insert(value.UIntValue).second)
                problems.add(label + ": element " + std::to_string(e) + " repeats the value " +
                             floatText(ffToFloat(value)));
        }
    }
}

// Parameter i's entries: name, type, default, range, elements, usage, visibility, group and display
// name, each fault in `problems`. Returns its type; counts the options and texts.
uint32_t checkParameter(UnitContext& context, uint32_t i, Problems& problems, int* options, int* texts) {
    host::PluginModule& plugin = context.plugin();
    // Starts as the bare number and becomes the name with the number, such as 'Size' (3), once the
    // name has proved readable; later messages and probe calls then use that form.
    std::string label = "parameter " + std::to_string(i);
    context.probe.call("name (5) of parameter " + std::to_string(i));
    const char* name = plugin.parameterName(i);
    if (!host::isPointerAnswer(ffPointer(name))) {
        problems.add(label + ": name (5) answered nothing");
    } else {
        // Reads at most 257 bytes, so a name without an end cannot run on. A result of 257 means
        // no terminator was found; 256 characters are still accepted.
        const size_t length = strnlen(name, kLongestName + 1);
        if (length == 0)
            problems.add(label + ": the name is empty");
        else if (length > kLongestName)
            problems.add(label + ": the name does not end within 256 bytes");
        else
            label = "'" + std::string(name) + "' (" + std::to_string(i) + ")";
    }

    context.probe.call("type (15) of " + label);
    const uint32_t type = plugin.parameterType(i);
    // Stops here because the type decides how the default is read and which checks apply. The type
    // still goes back to the caller, where the colour check treats it as no colour.
    if (!knownType(type)) {
        problems.add(label + ": unknown type " + std::to_string(type));
        return type;
    }

    context.probe.call("default (6) of " + label);
    const FFMixed def = plugin.parameterDefault(i);
    float defaultValue = 0.0f;
    if (isTextType(type)) {
        ++*texts;
        // A null or FF_FAIL default is accepted as having no text and is not read. Otherwise the
        // scan stops at 1 MiB, and reaching that limit means no terminator was found.
        if (def.PointerValue != nullptr && def.UIntValue != FF_FAIL &&
            strnlen(static_cast<const char*>(def.PointerValue), 1 << 20) >= (1u << 20))
            problems.add(label + ": the default text does not end within 1 MiB");
    } else {
        defaultValue = ffToFloat(def);
        // A default that is not finite is reported here only; the range check below skips it, so
        // one fault does not give two messages.
        if (!std::isfinite(defaultValue)) problems.add(label + ": the default is " + floatText(defaultValue));
    }

    context.probe.call("range (41) of " + label);
    // The record starts as NaN, so that a range the module filled shows apart from one it left.
    FFGetRange record{i, std::nanf(""), std::nanf("")};
    // Asked for every known type, though the answer is judged only for standard and integer
    // parameters.
    const FFMixed range = plugin.call(FF_GET_RANGE, ffPointer(&record));
    const float minimum = record.min, maximum = record.max;
    const bool filled = !std::isnan(minimum) && !std::isnan(maximum);
    if (type == FF_TYPE_STANDARD || type == FF_TYPE_INTEGER) {
        // Both halves are compared so that a pointer whose low 32 bits happen to be all ones is
        // not taken for FF_FAIL. This has to precede the next branch, as FF_FAIL is not null
        // either.
        if (range.UIntValue == FF_FAIL && range.PointerValue == ffUInt(FF_FAIL).PointerValue) {
            problems.add(label + ": range (41) answered FF_FAIL");
        } else if (range.PointerValue != nullptr) {
            // Some modules answer a pointer (the record's address) where FF_SUCCESS belongs; a host
            // that reads the record still gets the range when the module filled it.
            const std::string answer = label + ": range (41) answered " + answerText(range) + ", not FF_SUCCESS";
            if (filled)
                problems.warn(answer + ", and filled the range " + floatText(minimum) + " .. " + floatText(maximum));
            else
                problems.add(answer + ", and filled no range");
        } else if (!std::isfinite(minimum) || !std::isfinite(maximum) || minimum > maximum) {
            problems.add(label + ": the range " + floatText(minimum) + " .. " + floatText(maximum) + " is not a range");
        } else if (std::isfinite(defaultValue) && (defaultValue < minimum || defaultValue > maximum)) {
            problems.warn(label + ": the default " + floatText(defaultValue) + " lies outside its range " +
                          floatText(minimum) + " .. " + floatText(maximum) + " (hosts clamp it)");
        }
    }

    if (type == FF_TYPE_OPTION) {
        ++*options;
        context.probe.call("elements (31, 35, 36) of " + label);
        checkElements(plugin, i, label, problems);
    }

    // Visibility (45) and display names (51) are the queries.* checks' (query_checks.cpp).
    context.probe.call("usage (32) and group (50) of " + label);
    const uint32_t usage = plugin.parameterUsage(i);
    if (usage != FF_USAGE_STANDARD && usage != FF_USAGE_FFT)
        problems.add(label + ": usage (32) answered " + std::to_string(usage));
    else if (usage == FF_USAGE_FFT && type != FF_TYPE_BUFFER)
        problems.add(label + ": usage (32) answered FFT for a parameter that is not a buffer");
    // Called for its guard check alone; the group's text is dropped, so an empty group is no
    // fault.
    readGroupText(plugin, FF_GET_PARAMETER_GROUP, i, label, problems);
    return type;
}

// Colours come as red, green, blue at consecutive indices.
void checkColourTriples(UnitContext& context, const std::vector<uint32_t>& types) {
    host::PluginModule& plugin = context.plugin();
    const uint32_t count = static_cast<uint32_t>(types.size());
    Problems colours;
    int triples = 0;
    // Walks the types by index and steps over each complete triple. Red, green, blue, red counts
    // one colour and reports the last red; red, green, hue gives two problems, one for the red and
    // one for the green left without its triple.
    for (uint32_t i = 0; i < count; ++i) {
        if (types[i] == FF_TYPE_RED) {
            // The bound comes first, so the two entries after i are read only if they exist.
            if (i + 2 < count && types[i + 1] == FF_TYPE_GREEN && types[i + 2] == FF_TYPE_BLUE) {
                ++triples;
                // Together with the loop's own increment this moves to the entry after blue;
                // without it the triple's green and blue would be reported as strays.
                i += 2;
            } else {
                colours.add(parameterLabel(plugin, i) + ": a red entry not followed by green and blue");
            }
        } else if (types[i] == FF_TYPE_GREEN || types[i] == FF_TYPE_BLUE) {
            colours.add(parameterLabel(plugin, i) + ": a " + (types[i] == FF_TYPE_GREEN ? "green" : "blue") +
                        " entry without the red (and green) before it");
        }
    }
    if (!colours.list.empty())
        context.probe.result("parameters.colour-triples", Verdict::Fail, colours.summary());
    else
        context.probe.result("parameters.colour-triples", Verdict::Pass,
                             triples == 0
                                 ? "no colour parameters"
                                 : countOf(triples, "colour", "colours") + ", each red, green and blue in a row");
}

}  // namespace

void runParameterTable(UnitContext& context) {
    const uint32_t count = context.facts.parameters;
    // Checked before the count sizes a vector and drives a loop over the module. Both results are
    // still given, so the colour check does not go without a verdict.
    if (count > kMostParameters) {
        const std::string detail = "number of parameters (4) answered " + std::to_string(count);
        context.probe.result("parameters.table", Verdict::Fail, detail);
        context.probe.result("parameters.colour-triples", Verdict::Fail, "not checked: " + detail);
        return;
    }
    Problems problems;
    // One entry per parameter, in index order: checkParameter fills it, and checkColourTriples
    // then relies on neighbours here being neighbours in the module.
    std::vector<uint32_t> types(count);
    int options = 0, texts = 0;
    for (uint32_t i = 0; i < count; ++i) types[i] = checkParameter(context, i, problems, &options, &texts);
    if (count == 0)
        context.probe.result("parameters.table", Verdict::Pass, "no parameters");
    else if (problems.list.empty() && !problems.warnings.empty())
        context.probe.result("parameters.table", Verdict::Warn, listed(problems.warnings));
    else if (problems.list.empty())
        context.probe.result("parameters.table", Verdict::Pass,
                             countOf(count, "parameter", "parameters") + " (" + countOf(options, "option", "options") +
                                 ", " + countOf(texts, "text", "texts") +
                                 "): names, types, defaults within ranges, elements, "
                                 "usage and groups in order");
    else {
        // Warnings go behind the faults, so the entry shown first is one that made the result a
        // failure.
        problems.list.insert(problems.list.end(), problems.warnings.begin(), problems.warnings.end());
        context.probe.result("parameters.table", Verdict::Fail, problems.summary());
    }

    checkColourTriples(context, types);
}

namespace {

// The answers the interface allows for an unknown index: a number is 0 or FF_FAIL (with a zero
// upper half), a text is null, FF_FAIL or empty.
bool neutralNumber(FFMixed answer) {
    return answer.PointerValue == nullptr || answer.PointerValue == ffUInt(FF_FAIL).PointerValue;
}

bool neutralText(FFMixed answer) {
    // Has to come first: it lets null and FF_FAIL through before the next line reads the answer as
    // an address.
    if (neutralNumber(answer)) return true;
    return *static_cast<const char*>(answer.PointerValue) == '\0';  // a garbage pointer crashes here
}

}  // namespace

void runParameterIndices(UnitContext& context) {
    host::PluginModule& plugin = context.plugin();
    const uint32_t count = context.facts.parameters;
    Problems problems;
    context.probe.call("instantiate (18) at 64x36");
    void* instance = context.session->instantiate(64, 36);
    // Counts as a problem, so the result fails, yet the codes that need no instance are still
    // tried; the later blocks test the pointer again.
    if (instance == nullptr) problems.add("instantiate (18) at 64x36 failed; instance codes not checked");

    auto expect = [&](bool neutral, const std::string& call, FFMixed answer) {
        if (!neutral) problems.add(call + " answered " + answerText(answer) + ", not a failure or a neutral value");
    };
    // With 10 parameters these are 10, 11, 110, the largest signed 32-bit number, and all bits
    // set, which is -1 to a module that keeps its indices signed.
    const uint32_t indices[] = {count, count + 1, count + 100, 0x7FFFFFFFu, 0xFFFFFFFFu};
    for (uint32_t index : indices) {
        const std::string at = " of unknown index " + std::to_string(index);
        // Codes that concern the module as a whole leave inst null; those that concern an instance
        // pass it. The text lambda below differs only in also accepting a pointer to an empty
        // string.
        auto number = [&](uint32_t code, const char* what, FFMixed input, void* inst = nullptr) {
            context.probe.call(std::string(what) + at);
            const FFMixed answer = plugin.call(code, input, inst);
            expect(neutralNumber(answer), what + at, answer);
        };
        auto text = [&](uint32_t code, const char* what, FFMixed input, void* inst = nullptr) {
            context.probe.call(std::string(what) + at);
            const FFMixed answer = plugin.call(code, input, inst);
            expect(neutralText(answer), what + at, answer);
        };
        text(FF_GET_PARAMETER_NAME, "name (5)", ffUInt(index));
        number(FF_GET_PARAMETER_DEFAULT, "default (6)", ffUInt(index));
        number(FF_GET_PARAMETER_TYPE, "type (15)", ffUInt(index));
        number(FF_GET_NUM_PARAMETER_ELEMENTS, "element count (31)", ffUInt(index));
        number(FF_GET_PARAMETER_USAGE, "usage (32)", ffUInt(index));
        number(FF_GET_NUM_FILE_PARAMETER_EXTENSIONS, "file extension count (43)", ffUInt(index));
        number(FF_GET_PARAMETER_VISIBILITY, "visibility (45)", ffUInt(index));
        number(FF_GET_NUM_ELEMENT_SEPARATORS, "separator count (47)", ffUInt(index));
        // Element 0 is asked for, so the parameter index is what makes the request invalid. The
        // record is a local and has to outlive both calls that are given its address.
        const FFGetParameterElement element{index, 0};
        text(FF_GET_PARAMETER_ELEMENT_NAME, "element name (35)", ffPointer(&element));
        number(FF_GET_PARAMETER_ELEMENT_VALUE, "element value (36)", ffPointer(&element));
        const FFGetFileParameterExtension extension{index, 0};
        text(FF_GET_FILE_PARAMETER_EXTENSION, "file extension (44)", ffPointer(&extension));
        const FFGetElementSeparator separator{index, 0};
        number(FF_GET_ELEMENT_SEPARATOR, "separator (48)", ffPointer(&separator));

        context.probe.call("range (41)" + at);
        // Starts as the valid range 0 .. 0, so a module that answers FF_SUCCESS and leaves the
        // record alone passes. Other answers are not judged, whatever the record holds.
        FFGetRange range{index, 0.0f, 0.0f};
        if (plugin.call(FF_GET_RANGE, ffPointer(&range)).UIntValue == FF_SUCCESS &&
            !(std::isfinite(range.min) && std::isfinite(range.max) && range.min <= range.max))
            problems.add("range (41)" + at + " answered " + floatText(range.min) + " .. " + floatText(range.max));
        // These two are judged by the buffer and not by the answer: writing any text for an
        // unknown index is a problem, and a touched guard adds another.
        for (uint32_t code : {uint32_t(FF_GET_PARAMETER_GROUP), uint32_t(FF_GET_PARAMETER_DISPLAY_NAME)}) {
            context.probe.call(std::string(code == FF_GET_PARAMETER_GROUP ? "group (50)" : "display name (51)") + at);
            if (!readGroupText(plugin, code, index, "unknown index " + std::to_string(index), problems).empty())
                problems.add(std::string(code == FF_GET_PARAMETER_GROUP ? "group (50)" : "display name (51)") + at +
                             " wrote a text");
        }
        if (instance != nullptr) {
            text(FF_GET_PARAMETER_DISPLAY, "display (7)", ffUInt(index), instance);
            number(FF_GET_PARAMETER, "get parameter (9)", ffUInt(index), instance);
            context.probe.call("set parameter (8)" + at);
            const FFSetParameter set{index, ffFloat(0.5f)};
            // The answers of the two set calls are not judged; what is tried is that the module
            // returns from them and that the instance can still be used for the calls that follow.
            plugin.call(FF_SET_PARAMETER, ffPointer(&set), instance);
            context.probe.call("set element value (37)" + at);
            const FFSetParameterElementValue setElement{index, 0, ffFloat(0.5f)};
            plugin.call(FF_SET_PARAMETER_ELEMENT_VALUE, ffPointer(&setElement), instance);
        }
    }
    // Elements beyond the end of real option parameters.
    for (uint32_t i = 0; i < count && i < kMostParameters; ++i) {
        if (plugin.parameterType(i) != FF_TYPE_OPTION) continue;
        const uint32_t elements = plugin.numElements(i);
        // For an option with 5 elements, numbered 0 to 4, these are 5, 6 and 4294967295. The
        // parameter index is valid here, so only the element is wrong.
        for (uint32_t e : {elements, elements + 1, 0xFFFFFFFFu}) {
            const std::string at = " of element " + std::to_string(e) + " of " + parameterLabel(plugin, i);
            const FFGetParameterElement element{i, e};
            context.probe.call("element name (35)" + at);
            const FFMixed name = plugin.call(FF_GET_PARAMETER_ELEMENT_NAME, ffPointer(&element));
            expect(neutralText(name), "element name (35)" + at, name);
            context.probe.call("element value (36)" + at);
            const FFMixed value = plugin.call(FF_GET_PARAMETER_ELEMENT_VALUE, ffPointer(&element));
            expect(neutralNumber(value), "element value (36)" + at, value);
        }
    }
    if (instance != nullptr) {
        context.probe.call("input status (16) of inputs 64 and 0xFFFFFFFF");
        for (uint32_t input : {64u, 0xFFFFFFFFu}) {
            const FFMixed answer = plugin.call(FF_GET_INPUT_STATUS, ffUInt(input), instance);
            expect(neutralNumber(answer), "input status (16) of input " + std::to_string(input), answer);
        }
        context.probe.call("deinstantiate (19)");
        // Comes after the last call that passes the instance: the loop over the unknown indices
        // and the input status calls both use it.
        context.session->deinstantiate(instance);
    }
    if (problems.list.empty())
        context.probe.result("parameters.out-of-range", Verdict::Pass,
                             "unknown parameter, element and input indices answer failure or neutral values");
    else
        context.probe.result("parameters.out-of-range", Verdict::Fail, problems.summary());
}

}  // namespace validate
