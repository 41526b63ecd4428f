// A tiny streaming JSON writer with two-space indentation. Strings are escaped per RFC 8259:
// quote, backslash and control characters are escaped; valid UTF-8 passes through; a byte that is
// not part of a valid UTF-8 sequence is read as Latin-1 and written as \u00XX, so the output is
// always valid JSON whatever bytes a plugin hands over. Non-finite numbers are written as null.
// The fields of `glintary info --json` are documented in info_command.cpp above writeJson().
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// Shortest text that reads back as the same float ("0.5", "0.1", "1e+20"); "nan", "inf" as given.
inline std::string shortestFloat(float value) {
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}

    JsonWriter& beginObject() { return open('{', true); }
    JsonWriter& endObject() { return close('}'); }
    JsonWriter& beginArray() { return open('[', false); }
    JsonWriter& endArray() { return close(']'); }

    // Inside an object every value follows a key.
    JsonWriter& key(std::string_view name) {
        separate();
        writeString(name);
        out_ << ": ";
        afterKey_ = true;
        return *this;
    }

    JsonWriter& string(std::string_view text) { return scalar([&] { writeString(text); }); }
    // A C string, or null for a null pointer.
    JsonWriter& stringOrNull(const char* text) { return text ? string(text) : null(); }
    JsonWriter& integer(int64_t value) { return scalar([&] { out_ << value; }); }
    JsonWriter& boolean(bool value) { return scalar([&] { out_ << (value ? "true" : "false"); }); }
    JsonWriter& null() { return scalar([&] { out_ << "null"; }); }
    JsonWriter& number(float value) {
        return scalar([&] { out_ << (std::isfinite(value) ? shortestFloat(value) : std::string("null")); });
    }

    // Ends the document with a newline.
    void finish() { out_ << '\n'; }

private:
    struct Level {
        bool object;
        int count;
    };

    template <class Write>
    JsonWriter& scalar(Write write) {
        separate();
        write();
        return *this;
    }

    JsonWriter& open(char bracket, bool object) {
        separate();
        out_ << bracket;
        levels_.push_back({object, 0});
        return *this;
    }

    JsonWriter& close(char bracket) {
        const bool empty = levels_.back().count == 0;
        levels_.pop_back();
        if (!empty) newline();
        out_ << bracket;
        return *this;
    }

    // Comma and newline before a key, or before a value that does not follow a key.
    void separate() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (levels_.empty()) return;
        if (levels_.back().count++ > 0) out_ << ',';
        newline();
    }

    void newline() {
        out_ << '\n';
        for (size_t i = 0; i < levels_.size(); ++i) out_ << "  ";
    }

    // Length of the valid UTF-8 sequence at s[i], or 0 when the byte starts none.
    static size_t utf8Length(std::string_view s, size_t i) {
        const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
        const unsigned char b = byte(i);
        size_t n;
        uint32_t cp;
        if (b < 0x80) return 1;
        if (b >= 0xC2 && b <= 0xDF) n = 2, cp = b & 0x1Fu;
        else if (b >= 0xE0 && b <= 0xEF) n = 3, cp = b & 0x0Fu;
        else if (b >= 0xF0 && b <= 0xF4) n = 4, cp = b & 0x07u;
        else return 0;
        if (i + n > s.size()) return 0;
        for (size_t k = 1; k < n; ++k) {
            if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
            cp = (cp << 6) | (byte(i + k) & 0x3Fu);
        }
        const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
        const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        return overlong || surrogate || cp > 0x10FFFF ? 0 : n;
    }

    void writeString(std::string_view s) {
        out_ << '"';
        for (size_t i = 0; i < s.size();) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            const size_t n = utf8Length(s, i);
            if (n > 1) {
                out_.write(s.data() + i, static_cast<std::streamsize>(n));
                i += n;
                continue;
            }
            ++i;
            switch (c) {
                case '"': out_ << "\\\""; break;
                case '\\': out_ << "\\\\"; break;
                case '\b': out_ << "\\b"; break;
                case '\f': out_ << "\\f"; break;
                case '\n': out_ << "\\n"; break;
                case '\r': out_ << "\\r"; break;
                case '\t': out_ << "\\t"; break;
                default:
                    if (c < 0x20 || c == 0x7F || n == 0) {
                        char buf[8];
                        std::snprintf(buf, sizeof buf, "\\u%04x", c);
                        out_ << buf;
                    } else {
                        out_ << static_cast<char>(c);
                    }
            }
        }
        out_ << '"';
    }

    std::ostream& out_;
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

}  // namespace tools
