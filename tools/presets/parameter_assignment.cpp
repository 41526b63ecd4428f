/*
 * Turns NAME=VALUE text into parameter assignments, checked against a module's parameter table. An
 * assignment is split at its equals sign, the name is looked up without regard to case, and the
 * parameter's type then decides how the value is read: as text, an option, a colour, a boolean or
 * a number. Text input that does not fit is refused with a message saying what would be accepted,
 * while acceptedValue instead bends a number to the nearest one the parameter takes.
 */
#include "presets/parameter_assignment.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "media/media_kind.h"

namespace tools {

namespace {

std::string lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    // A string of blanks only gives npos, which must not reach substr as a start: that would
    // throw.
    std::size_t begin = s.find_first_not_of(" \t");
    std::size_t end = s.find_last_not_of(" \t");
    return begin == std::string::npos ? std::string() : s.substr(begin, end - begin + 1);
}

// Edit distance between two names, for suggesting what the user may have meant.
std::size_t editDistance(const std::string& a, const std::string& b) {
    // One row of the edit-distance table is enough: row[j] is the cost of turning the part of a
    // read so far into the first j characters of b. It starts as j insertions into an empty
    // string.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saves the old row[j] before it is overwritten, because the next column needs it as
            // its diagonal. "mix" against "max" ends at 1, for the one replaced letter.
            std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string closestNames(const std::string& wanted, const std::vector<Parameter>& table) {
    std::vector<std::pair<std::size_t, std::string>> ranked;
    for (const Parameter& p : table)
        if (p.name) ranked.emplace_back(editDistance(lower(wanted), lower(*p.name)), *p.name);
    // The stable sort keeps names of equal distance in table order, so the same typing mistake
    // gives the same suggestions.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::string list;
    for (std::size_t i = 0; i < ranked.size() && i < 3; ++i) list += (i ? ", \"" : "\"") + ranked[i].second + "\"";
    return list;
}

bool parseNumber(const std::string& text, float* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double parsed = std::strtod(text.c_str(), &end);
    // The end check refuses trailing text such as "1.5x", and isfinite refuses "inf", "nan" and
    // numbers too large for a double.
    if (end != text.c_str() + text.size() || !std::isfinite(parsed)) return false;
    *value = static_cast<float>(parsed);
    // A number such as 1e39 fits a double but not a float, so the result is tested again. *value
    // may therefore have been written although the answer is false.
    return std::isfinite(*value);
}

bool parseHexColour(const std::string& text, float rgb[3]) {
    if (text.size() != 7 || text[0] != '#') return false;
    for (int c = 0; c < 3; ++c) {
        const std::string pair = text.substr(1 + 2 * c, 2);
        // Both characters are checked first because strtol alone would also take a sign or a
        // blank, as in "+f". "#ff8000" gives 1, 128 / 255 and 0.
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1])))
            return false;
        rgb[c] = static_cast<float>(std::strtol(pair.c_str(), nullptr, 16)) / 255.0f;
    }
    return true;
}

std::string formatNumber(float v) {
    std::ostringstream out;
    // Stream output drops trailing zeros and keeps six significant digits, so a range reads "0 to
    // 1" and not "0.000000 to 1.000000".
    out << v;
    return out.str();
}

// A file parameter's path: a readable file of an extension the module takes. "" is no file.
bool checkFileValue(const Parameter& p, const std::string& path, std::string* error) {
    if (path.empty()) return true;
    if (!p.extensions.empty()) {
        std::string listed;
        bool taken = false;
        for (const std::string& extension : p.extensions) {
            listed += (listed.empty() ? "" : ", ") + extension;
            std::string bare = lower(extension);
            if (!bare.empty() && bare[0] == '.') bare.erase(0, 1);  // ".png" and "png" both name PNG files
            // extensionOf already answers in lower case without a dot, so the module's spelling is
            // brought to that form; the message keeps it as declared.
            taken = taken || bare == extensionOf(path);
        }
        if (!taken) {
            *error = "\"" + *p.name + "\" takes files of " + listed + ", got '" + path + "'";
            return false;
        }
    }
    std::error_code ignored;
    // The type is tested before the open, so a FIFO is refused without being opened, which could
    // block. The open then shows whether the file may be read.
    if (!std::filesystem::is_regular_file(path, ignored) || !std::ifstream(path, std::ios::binary).good()) {
        *error = "\"" + *p.name + "\": cannot read '" + path + "'";
        return false;
    }
    return true;
}

// A boolean's words: on/off, true/false, or the numbers 0 and 1 in any form ("1.0" from a preset).
bool parseBoolean(const std::string& text, float* value) {
    const std::string word = lower(text);
    // Starts at -1 so that a word that is no number matches neither 1 nor 0. parseNumber in the
    // first condition also fills it for the test against 0 in the second.
    float number = -1.0f;
    if (word == "on" || word == "true" || (parseNumber(word, &number) && number == 1.0f))
        *value = 1.0f;
    else if (word == "off" || word == "false" || number == 0.0f)
        *value = 0.0f;
    else
        return false;
    return true;
}

// Hue, saturation, brightness, alpha and positions are fractions 0..1 when the module declares no range.
bool isUnitType(uint32_t type) {
    return type == FF_TYPE_HUE || type == FF_TYPE_SATURATION || type == FF_TYPE_BRIGHTNESS || type == FF_TYPE_ALPHA ||
           type == FF_TYPE_XPOS || type == FF_TYPE_YPOS;
}

}  // namespace

bool acceptedRange(const Parameter& p, float* min, float* max) {
    // A declared range needs both ends; with only one, the parameter is treated as if it had none.
    // On false, *min and *max are left untouched.
    if (p.min && p.max) {
        *min = *p.min, *max = *p.max;
        return true;
    }
    if (!isUnitType(p.type)) return false;
    *min = 0.0f, *max = 1.0f;
    return true;
}

float acceptedValue(const Parameter& p, float value) {
    if (p.type == FF_TYPE_OPTION) return value;  // taken by its elements, not by a range
    // Exactly 0.5 counts as off.
    if (p.type == FF_TYPE_BOOLEAN) return value > 0.5f ? 1.0f : 0.0f;
    float min = 0.0f, max = 0.0f;
    const bool ranged = acceptedRange(p, &min, &max) && min <= max;
    if (p.type == FF_TYPE_INTEGER) {
        value = std::round(value);
        // The ends move inward to whole numbers, so clamping cannot give a fraction: a range of
        // 0.5 to 3.7 becomes 1 to 3, and 3.6 is rounded to 4, then clamped to 3.
        if (ranged) min = std::ceil(min), max = std::floor(max);
    }
    // The range is tested again because moving inward can empty it (0.2 to 0.8 becomes 1 to 0),
    // and std::clamp needs min <= max. The rounded value is then returned unclamped.
    return ranged && min <= max ? std::clamp(value, min, max) : value;
}

bool resolveAssignment(const std::string& assignment, const std::vector<Parameter>& table, std::vector<Assignment>* out,
                       std::string* error) {
    // The first equals sign splits, so a value may contain more of them: "Title=a=b" sets Title to
    // "a=b". Nothing after the sign is an empty value.
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
        *error = "--set needs NAME=VALUE, got '" + assignment + "'";
        return false;
    }
    return resolveValue(assignment.substr(0, equals), assignment.substr(equals + 1), table, out, error);
}

// Returns the first match in table order, as a pointer into the caller's table that is valid only
// while the table is unchanged. Entries without a name are passed over.
const Parameter* findParameter(const std::string& rawName, const std::vector<Parameter>& table, std::string* error) {
    const std::string name = trim(rawName);
    for (const Parameter& p : table)
        if (p.name && lower(*p.name) == lower(name)) return &p;
    *error = "unknown parameter '" + name + "'; closest: " + closestNames(name, table);
    return nullptr;
}

// Appends to *out only after the value has passed its checks, so a refused value adds nothing.
// Entries already in *out stay.
bool resolveValue(const std::string& rawName, const std::string& rawValue, const std::vector<Parameter>& table,
                  std::vector<Assignment>* out, std::string* error) {
    const std::string value = trim(rawValue);
    const Parameter* found = findParameter(rawName, table, error);
    if (found == nullptr) return false;
    const Parameter& p = *found;
    // findParameter returns only entries that have a name, so it can be read without a test.
    const std::string& shown = *p.name;

    // Text types come first so that a value such as "12" or "#ff0000" stays text and is not read
    // as a number or colour.
    if (isTextType(p.type)) {
        if (p.type == FF_TYPE_FILE && !checkFileValue(p, value, error)) return false;
        out->push_back(Assignment{p.index, true, 0.0f, value});
        return true;
    }

    if (p.type == FF_TYPE_OPTION) {
        // Labels are tried before numbers: if an option labelled "2" has the value 5, typing 2
        // picks that option and assigns 5.
        for (const Option& option : p.options)
            if (option.value && lower(option.name) == lower(value)) {
                out->push_back(Assignment{p.index, false, *option.value, {}});
                return true;
            }
        float number = 0.0f;
        if (parseNumber(value, &number)) {
            // The number must equal an option's value exactly; there is no rounding to the nearest
            // one.
            for (const Option& option : p.options)
                if (option.value && *option.value == number) {
                    out->push_back(Assignment{p.index, false, number, {}});
                    return true;
                }
        }
        std::string labels;
        for (const Option& option : p.options) labels += (labels.empty() ? "\"" : ", \"") + option.name + "\"";
        *error = "unknown option '" + value + "' for \"" + shown + "\"; choose one of " + labels;
        return false;
    }

    // A colour control is its red entry followed by green and blue.
    float rgb[3];
    // A value that is not #rrggbb falls through to the number code below, which sets the red entry
    // alone.
    if (p.type == FF_TYPE_RED && parseHexColour(value, rgb)) {
        for (uint32_t c = 0; c < 3; ++c) out->push_back(Assignment{p.index + c, false, rgb[c], {}});
        return true;
    }

    float number = 0.0f;
    if (p.type == FF_TYPE_BOOLEAN) {
        if (!parseBoolean(value, &number)) {
            *error = "\"" + shown + "\" takes 0, 1, on, off, true or false, got '" + value + "'";
            return false;
        }
        out->push_back(Assignment{p.index, false, number, {}});
        return true;
    }
    if (!parseNumber(value, &number)) {
        *error = "\"" + shown + "\" takes a number" + std::string(p.type == FF_TYPE_RED ? " or #rrggbb" : "") +
                 ", got '" + value + "'";
        return false;
    }
    // "2.0" passes and "2.5" is refused, unlike in acceptedValue, which rounds.
    if (p.type == FF_TYPE_INTEGER && number != std::floor(number)) {
        *error = "\"" + shown + "\" takes whole numbers, got '" + value + "'";
        return false;
    }
    float min = 0.0f, max = 0.0f;
    // Both ends of the range are accepted. Without a range, any finite number passes.
    if (acceptedRange(p, &min, &max) && (number < min || number > max)) {
        *error =
            "\"" + shown + "\" = " + value + " is outside its range " + formatNumber(min) + " to " + formatNumber(max);
        return false;
    }
    out->push_back(Assignment{p.index, false, number, {}});
    return true;
}

}  // namespace tools
