// Reading the JSON files the tool reads back, such as presets: parsed by nlohmann-json (RFC 8259)
// into a tree that knows where each value stands, so a mistake can be shown at its line. Strict
// means: no comments, no trailing commas, no single quotes, no NaN or Infinity, no control
// characters inside strings, valid UTF-8 only, no duplicate keys in an object, nothing after the
// document. A UTF-8 byte-order mark at the start is skipped (some editors write one). Objects keep
// their members in file order. Numbers keep the text they were written as, so a value can be
// handed on exactly as the user typed it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tools {

struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };

    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;                                        // a string's content, or a number as written
    std::vector<JsonValue> items;                            // arrays
    std::vector<std::pair<std::string, JsonValue>> members;  // objects, in file order
    int line = 0, column = 0;                                // where the value starts, from 1

    bool is(Kind k) const { return kind == k; }
    // The member of that key, or null (objects only).
    const JsonValue* find(const std::string& key) const;
};

const char* jsonKindName(JsonValue::Kind kind);  // "null", "a number", "an object", ...

// Parses a whole document. False and *error ("line 3, column 14: expected ',' or '}'") on the
// first mistake.
bool parseJson(const std::string& document, JsonValue* value, std::string* error);

}  // namespace tools
