// Writing the tool's JSON documents: build an OrderedJson (members keep the order they were added
// in) and hand it to writeJsonDocument, which writes it with two-space indentation and a final
// newline. Strings are escaped by nlohmann-json (quote, backslash and control characters); valid
// UTF-8 passes through. Bytes from a module that are not UTF-8 are read as Latin-1: each such byte
// becomes the character of the same number (0xE9 becomes "é"), so the output is always valid JSON
// whatever bytes a plugin hands over, and nothing of them is lost. Floats are written as the
// shortest text that reads back as the same 32-bit float (nlohmann-json would write the double
// they widen to, 0.1f as 0.10000000149011612); non-finite ones as null.
// The fields of `glintary info --json` are documented in info_command.cpp above writeJson().
#pragma once

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace tools {

using OrderedJson = nlohmann::ordered_json;

// Shortest text that reads back as the same float ("0.5", "0.1", "1e+20"); "nan", "inf" as given.
inline std::string shortestFloat(float value) {
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

// Length of the valid UTF-8 sequence at s[i], or 0 when the byte starts none.
inline size_t utf8SequenceLength(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    size_t n;
    uint32_t cp;
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF)
        n = 2, cp = b & 0x1Fu;
    else if (b >= 0xE0 && b <= 0xEF)
        n = 3, cp = b & 0x0Fu;
    else if (b >= 0xF0 && b <= 0xF4)
        n = 4, cp = b & 0x07u;
    else
        return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    return overlong || surrogate || cp > 0x10FFFF ? 0 : n;
}

// The text as valid UTF-8: valid sequences kept, every other byte read as Latin-1.
inline std::string utf8OrLatin1(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t n = utf8SequenceLength(s, i);
        if (n > 0) {
            out.append(s, i, n);
            i += n;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(s[i++]);
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The value, or null when there is none.
template <class T>
OrderedJson jsonOrNull(const std::optional<T>& value) {
    return value ? OrderedJson(*value) : OrderedJson();
}

inline void writeJsonValue(std::ostream& out, const OrderedJson& value, int depth) {
    const auto text = [](const std::string& s) { return OrderedJson(utf8OrLatin1(s)).dump(); };
    if (value.is_structured() && !value.empty()) {
        const bool object = value.is_object();
        const std::string indent(2 * size_t(depth + 1), ' ');
        out << (object ? '{' : '[');
        const char* separator = "\n";
        for (const auto& item : value.items()) {
            out << separator << indent;
            if (object) out << text(item.key()) << ": ";
            writeJsonValue(out, item.value(), depth + 1);
            separator = ",\n";
        }
        out << '\n' << std::string(2 * size_t(depth), ' ') << (object ? '}' : ']');
    } else if (value.is_number_float()) {
        const float f = static_cast<float>(value.get<double>());
        out << (std::isfinite(f) ? shortestFloat(f) : std::string("null"));
    } else if (value.is_string()) {
        out << text(value.get_ref<const std::string&>());
    } else {
        out << value.dump();  // integers, booleans, null, {} and []
    }
}

// The whole document, ending with a newline.
inline void writeJsonDocument(std::ostream& out, const OrderedJson& document) {
    writeJsonValue(out, document, 0);
    out << '\n';
}

}  // namespace tools
