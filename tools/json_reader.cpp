/*
 * Turns JSON text into a tree of JsonValue nodes by recursive descent and stops at the first
 * error, giving its line and column. parseJson clears the result and runs a Parser over the text.
 * value() picks a routine from the next character, and objects and arrays call value() again for
 * their contents. The routines share one read position, which only moves forward. One that fails
 * sets message_ and returns false, its callers return false in turn, and document() joins message
 * and position into the error text.
 */
#include "json_reader.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tools {

namespace {

// Deep enough for any file the tool reads, shallow enough that a hostile file cannot exhaust the
// stack through recursion.
constexpr int kMaxDepth = 64;

// Serves one document: position and message are never reset, so each text needs a new Parser.
// advance() and the routines that start on a known character do not check for the end themselves;
// the caller must have done so.
class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}

    bool document(JsonValue* out, std::string* error) {
        // Skips a UTF-8 byte order mark. lineStart_ moves with column_, so the first character
        // after the mark is still column 1 (3 - 3 + 1).
        if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = column_ = lineStart_ = 3;
        skipSpace();
        // An empty or blank document fails here with "expected a value, got the end of the file".
        if (!value(out, 0)) return fail(error);
        skipSpace();
        if (pos_ < s_.size()) {
            message_ = "unexpected text after the end of the document";
            return fail(error);
        }
        return true;
    }

private:
    bool fail(std::string* error) const {
        *error = "line " + std::to_string(line_) + ", column " + std::to_string(column_ - lineStart_ + 1) + ": " +
                 message_;
        return false;
    }

    // Returns false in all cases, so a caller can set the message and fail in one statement. The
    // message names the character at pos_, so call it before moving past the offending one.
    bool expected(const char* what) {
        if (pos_ >= s_.size())
            message_ = std::string("expected ") + what + ", got the end of the file";
        else
            message_ = std::string("expected ") + what + ", got '" + printable(s_[pos_]) + "'";
        return false;
    }

    static std::string printable(char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F) return std::string(1, c);
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", u);
        return buf;
    }

    // The only place that moves pos_ after the byte order mark, which keeps the line count right.
    // The new line starts at column_ + 1 because column_ still stands on the newline. "\r\n"
    // counts as one line, and a lone '\r' does not start one.
    void advance() {
        if (s_[pos_] == '\n') {
            ++line_;
            lineStart_ = column_ + 1;
        }
        ++pos_;
        ++column_;
    }

    void skipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            advance();
    }

    bool literal(const char* word) {
        for (std::size_t i = 0; word[i]; ++i) {
            // Fails on the first character that differs: "trve" is reported at the 'v'. Text after
            // a complete word, as in "truex", is left for the caller to refuse.
            if (pos_ >= s_.size() || s_[pos_] != word[i]) return expected("a value");
            advance();
        }
        return true;
    }

    bool value(JsonValue* out, int depth) {
        // Taken before anything is read, so the node keeps the place of its first character.
        out->line = line_;
        out->column = static_cast<int>(column_ - lineStart_ + 1);
        if (pos_ >= s_.size()) return expected("a value");
        switch (s_[pos_]) {
            case '{': return object(out, depth);
            case '[': return array(out, depth);
            case '"': out->kind = JsonValue::Kind::String; return string(&out->text);
            case 't': out->kind = JsonValue::Kind::Boolean; out->boolean = true; return literal("true");
            case 'f': out->kind = JsonValue::Kind::Boolean; out->boolean = false; return literal("false");
            case 'n': out->kind = JsonValue::Kind::Null; return literal("null");
            // Everything else is tried as a number, and number() refuses a stray character such as
            // 'x' with "expected a value".
            default: out->kind = JsonValue::Kind::Number; return number(out);
        }
    }

    bool nested(int depth) {
        // The outermost container has depth 0, so 64 levels pass (depths 0 to 63) and the 65th is
        // refused.
        if (depth + 1 > kMaxDepth) {
            message_ = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
            return false;
        }
        return true;
    }

    bool object(JsonValue* out, int depth) {
        if (!nested(depth)) return false;
        out->kind = JsonValue::Kind::Object;
        advance();  // '{'
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] == '}') {
            advance();
            return true;
        }
        for (;;) {
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_] != '"') return expected("a key in double quotes");
            const int keyLine = line_;
            const std::size_t keyColumn = column_ - lineStart_ + 1;
            std::string key;
            if (!string(&key)) return false;
            // Checked before the member is added, or the key would find itself.
            if (out->find(key) != nullptr) {
                line_ = keyLine;  // point at the repeated key, not past it
                // Undoes the column for the message only; pos_ stays where it is. lineStart_ still
                // belongs to the key's line, since a string cannot contain a raw newline.
                column_ = lineStart_ + keyColumn - 1;
                message_ = "duplicate key \"" + key + "\"";
                return false;
            }
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_] != ':') return expected("':'");
            advance();
            skipSpace();
            out->members.emplace_back(key, JsonValue{});
            // The pointer into members stays valid during the call: deeper levels add only to
            // their own node's lists, never to this one.
            if (!value(&out->members.back().second, depth + 1)) return false;
            skipSpace();
            // After a comma the loop insists on another key, so {"a":1,} is refused at the '}'.
            if (pos_ < s_.size() && s_[pos_] == ',') {
                advance();
                continue;
            }
            if (pos_ < s_.size() && s_[pos_] == '}') {
                advance();
                return true;
            }
            return expected("',' or '}'");
        }
    }

    bool array(JsonValue* out, int depth) {
        if (!nested(depth)) return false;
        out->kind = JsonValue::Kind::Array;
        advance();  // '['
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] == ']') {
            advance();
            return true;
        }
        for (;;) {
            skipSpace();
            out->items.emplace_back();
            // After a comma a value must follow, so [1,] fails with "expected a value, got ']'".
            if (!value(&out->items.back(), depth + 1)) return false;
            skipSpace();
            if (pos_ < s_.size() && s_[pos_] == ',') {
                advance();
                continue;
            }
            if (pos_ < s_.size() && s_[pos_] == ']') {
                advance();
                return true;
            }
            return expected("',' or ']'");
        }
    }

    // Needs at least one digit, which is what refuses "1." and "1e".
    bool digits() {
        if (pos_ >= s_.size() || s_[pos_] < '0' || s_[pos_] > '9') return expected("a digit");
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') advance();
        return true;
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    bool number(JsonValue* out) {
        const std::size_t begin = pos_;
        if (s_[pos_] == '-') advance();
        if (pos_ >= s_.size() || s_[pos_] < '0' || s_[pos_] > '9') return expected("a value");
        // A leading 0 must stand alone before the point or exponent: "0.5" passes, "05" does not.
        if (s_[pos_] == '0') {
            advance();
            if (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
                message_ = "a number may not start with 0";
                return false;
            }
        } else if (!digits()) {
            return false;
        }
        if (pos_ < s_.size() && s_[pos_] == '.') {
            advance();
            if (!digits()) return false;
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            advance();
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) advance();
            if (!digits()) return false;
        }
        // Keeps the number as it was spelled, beside the converted value.
        out->text = s_.substr(begin, pos_ - begin);
        out->number = std::strtod(out->text.c_str(), nullptr);
        // strtod returns infinity for a number beyond the range of double, such as 1e999.
        if (!std::isfinite(out->number)) {
            message_ = "number " + out->text + " is too large";
            return false;
        }
        return true;
    }

    // Reads exactly four digits, most significant first: "00e9" runs through 0, 0, 14 and 14 * 16
    // + 9 = 233.
    bool hex4(uint32_t* code) {
        *code = 0;
        for (int i = 0; i < 4; ++i) {
            if (pos_ >= s_.size()) return expected("four hex digits after \\u");
            const char c = s_[pos_];
            uint32_t digit;
            if (c >= '0' && c <= '9') digit = uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f') digit = uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') digit = uint32_t(c - 'A' + 10);
            else return expected("four hex digits after \\u");
            *code = *code * 16 + digit;
            advance();
        }
        return true;
    }

    // Expects a code point up to 0x10FFFF that is not a surrogate; the string reader ensures both.
    // 0xE9 takes the two-byte form: 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
    static void appendUtf8(uint32_t cp, std::string* out) {
        if (cp < 0x80) {
            *out += char(cp);
        } else if (cp < 0x800) {
            *out += char(0xC0 | (cp >> 6));
            *out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *out += char(0xE0 | (cp >> 12));
            *out += char(0x80 | ((cp >> 6) & 0x3F));
            *out += char(0x80 | (cp & 0x3F));
        } else {
            *out += char(0xF0 | (cp >> 18));
            *out += char(0x80 | ((cp >> 12) & 0x3F));
            *out += char(0x80 | ((cp >> 6) & 0x3F));
            *out += char(0x80 | (cp & 0x3F));
        }
    }

    // Length of the valid UTF-8 sequence at pos_, 0 when the bytes there are not one.
    std::size_t utf8Length() const {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s_[pos_ + k]); };
        const unsigned char b = byte(0);
        std::size_t n;
        uint32_t cp;
        // The lead byte gives the length and the top bits. C0 and C1 could only start overlong
        // forms and F5 upwards would exceed 0x10FFFF, so they fall through to 0.
        if (b >= 0xC2 && b <= 0xDF) n = 2, cp = b & 0x1Fu;
        else if (b >= 0xE0 && b <= 0xEF) n = 3, cp = b & 0x0Fu;
        else if (b >= 0xF0 && b <= 0xF4) n = 4, cp = b & 0x07u;
        else return 0;
        // Must come before the loop, which reads n bytes without further checks.
        if (pos_ + n > s_.size()) return 0;
        for (std::size_t k = 1; k < n; ++k) {
            if ((byte(k) & 0xC0u) != 0x80u) return 0;
            cp = (cp << 6) | (byte(k) & 0x3Fu);
        }
        // Catches what the lead byte alone does not show: E0 80 AF decodes to 0x2F, which fits in
        // one byte, and ED A0 80 decodes to the surrogate 0xD800.
        const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
        const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        return overlong || surrogate || cp > 0x10FFFF ? 0 : n;
    }

    // Starts on the opening quote and appends to *out without clearing it, so the caller passes an
    // empty string.
    bool string(std::string* out) {
        advance();  // opening quote
        for (;;) {
            if (pos_ >= s_.size()) {
                message_ = "a string is not closed";
                return false;
            }
            const unsigned char c = static_cast<unsigned char>(s_[pos_]);
            if (c == '"') {
                advance();
                return true;
            }
            if (c < 0x20) {
                message_ = "control character " + printable(char(c)) + " inside a string (write it as an escape)";
                return false;
            }
            if (c >= 0x80) {
                const std::size_t n = utf8Length();
                if (n == 0) {
                    message_ = "bytes that are not UTF-8 inside a string";
                    return false;
                }
                out->append(s_, pos_, n);
                // One step per byte, so columns count bytes here too: a character of three bytes
                // moves the column by 3.
                for (std::size_t k = 0; k < n; ++k) advance();
                continue;
            }
            if (c != '\\') {
                *out += char(c);
                advance();
                continue;
            }
            advance();
            if (pos_ >= s_.size()) return expected("an escape after '\\'");
            const char e = s_[pos_];
            advance();
            switch (e) {
                case '"': *out += '"'; break;
                case '\\': *out += '\\'; break;
                case '/': *out += '/'; break;
                case 'b': *out += '\b'; break;
                case 'f': *out += '\f'; break;
                case 'n': *out += '\n'; break;
                case 'r': *out += '\r'; break;
                case 't': *out += '\t'; break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!hex4(&cp)) return false;
                    if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        message_ = "a low surrogate \\u escape without a high one before it";
                        return false;
                    }
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        uint32_t low = 0;
                        // The order matters: the two characters are tested first, then the comma
                        // operator steps over them, and only then does hex4 read the digits. A bad
                        // digit there also ends in the message below, which replaces the one from
                        // hex4.
                        if (pos_ + 1 >= s_.size() || s_[pos_] != '\\' || s_[pos_ + 1] != 'u' ||
                            (advance(), advance(), !hex4(&low)) || low < 0xDC00 || low > 0xDFFF) {
                            message_ = "a high surrogate \\u escape without its low half";
                            return false;
                        }
                        // Each half carries 10 bits: D83D and DE00 give 0x10000 + (0x3D << 10) +
                        // 0x200 = 0x1F600. The largest pair gives 0x10FFFF.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8(cp, out);
                    break;
                }
                default:
                    --column_;  // point at the escape letter
                    message_ = std::string("unknown escape '\\") + printable(e) + "'";
                    return false;
            }
        }
    }

    // A reference, not a copy: the text must outlive the parser.
    const std::string& s_;
    // Moves in step with column_, except where an error pulls column_ back to point at its cause.
    std::size_t pos_ = 0;
    int line_ = 1;
    std::size_t column_ = 0;     // bytes consumed so far
    std::size_t lineStart_ = 0;  // value of column_ at the start of the current line
    std::string message_;
};

}  // namespace

// Compares keys one by one in document order and returns null when none matches. In a parsed
// object the parser has already refused duplicates, so there is at most one match.
const JsonValue* JsonValue::find(const std::string& key) const {
    for (const auto& member : members)
        if (member.first == key) return &member.second;
    return nullptr;
}

// The names carry their own article, so they fit straight into a sentence.
const char* jsonKindName(JsonValue::Kind kind) {
    switch (kind) {
        case JsonValue::Kind::Null: return "null";
        case JsonValue::Kind::Boolean: return "true or false";
        case JsonValue::Kind::Number: return "a number";
        case JsonValue::Kind::String: return "a string";
        case JsonValue::Kind::Array: return "an array";
        case JsonValue::Kind::Object: return "an object";
    }
    return "?";
}

bool parseJson(const std::string& document, JsonValue* value, std::string* error) {
    *value = JsonValue{};
    // On failure *value may hold the part read so far, so use it only after true. *error is
    // written only on failure.
    return Parser(document).document(value, error);
}

}  // namespace tools
