#include "common/json_reader.h"
#include "common/line_cut.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <unordered_set>

namespace tools {

namespace {

// Deep enough for any file the tool reads, shallow enough that a hostile file cannot exhaust the
// stack when the tree is taken apart.
constexpr int kMaxDepth = 64;
constexpr std::size_t kKeyShown = 100;  // of a duplicate key, in the message

// Where the reader stands. nlohmann-json reports no positions for the values it parses, so the
// input runs through CountingIterator, which tells this the characters as the parser takes them.
// From them it keeps the line and column of the next character and those of the value that began
// last (a string, a bracket, or a run of number or literal characters outside strings). When the
// parser hands over a value, that value is the one that began last: the only character it may
// have read beyond it is the one that ends a number, which begins no value.
struct Place {
    const std::string* document = nullptr;
    size_t start = 0;   // offset of the first character after a byte-order mark
    size_t offset = 0;  // of the next character
    int line = 1, column = 1;
    size_t valueOffset = 0;
    int valueLine = 1, valueColumn = 1;
    bool inString = false, escaped = false, inWord = false;

    void take(char c) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"' || c == '{' || c == '[') {
            beginValue();
            inString = c == '"';
            inWord = false;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ':' || c == '}' || c == ']') {
            inWord = false;
        } else if (!inWord) {
            beginValue();
            inWord = true;
        }
        ++offset;
        if (c == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }

    void beginValue() {
        valueOffset = offset;
        valueLine = line;
        valueColumn = column;
    }
};

// The document's characters for the parser, each one told to the Place as it is taken.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* at, Place* place) : at_(at), place_(place) {}
    const char& operator*() const { return *at_; }
    CountingIterator& operator++() {
        place_->take(*at_++);
        return *this;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
    bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

private:
    const char* at_;
    Place* place_;
};

// Builds the JsonValue tree from the parser's events, with the place of each value, refusing
// duplicate keys and deep nesting.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    TreeBuilder(JsonValue* root, Place* place) : root_(root), place_(place) {}

    const std::string& error() const { return error_; }

    bool null() override { return place(JsonValue::Kind::Null) != nullptr; }
    bool boolean(bool value) override {
        place(JsonValue::Kind::Boolean)->boolean = value;
        return true;
    }
    bool number_integer(number_integer_t) override { return number(); }
    bool number_unsigned(number_unsigned_t) override { return number(); }
    bool number_float(number_float_t, const string_t&) override { return number(); }
    bool string(string_t& text) override {
        place(JsonValue::Kind::String)->text = std::move(text);
        return true;
    }
    bool binary(binary_t&) override { return fail("binary data is not JSON"); }

    bool start_object(std::size_t) override { return open(JsonValue::Kind::Object); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonValue::Kind::Array); }
    bool end_array() override { return close(); }

    bool key(string_t& name) override {
        JsonValue* object = open_.back();
        // The keys seen in each open object, so a duplicate is found in constant time: a linear
        // scan made an object of 160,000 keys take most of a minute.
        if (!keys_.back().insert(name).second) return fail("duplicate key \"" + cutLine(name, kKeyShown) + "\"");
        object->members.emplace_back(std::move(name), JsonValue{});
        return true;
    }

    // nlohmann-json's text reads "[json.exception.parse_error.101] parse error at line 1, column 9:
    // syntax error while parsing object key - unexpected '}'; expected string literal". The reason
    // is kept; the place is counted here from the offset of the character it stopped at, the same
    // way as for values (its own column of a raw newline would be 0 on the next line).
    bool parse_error(std::size_t charactersRead, const std::string&, const nlohmann::detail::exception& e) override {
        std::string reason = e.what();
        const size_t tag = reason.find("] ");
        if (tag != std::string::npos) reason.erase(0, tag + 2);
        if (dynamic_cast<const nlohmann::detail::parse_error*>(&e) == nullptr) return fail(reason);
        const size_t colon = reason.find(": ");
        if (reason.rfind("parse error", 0) == 0 && colon != std::string::npos) reason.erase(0, colon + 2);
        const std::string& document = *place_->document;
        const size_t at = std::min(place_->start + (charactersRead > 0 ? charactersRead - 1 : 0), document.size());
        const size_t lineStart = at == 0 ? std::string::npos : document.rfind('\n', at - 1);
        const size_t first = lineStart == std::string::npos ? place_->start : lineStart + 1;
        const int line = 1 + int(std::count(document.begin() + std::ptrdiff_t(place_->start),
                                            document.begin() + std::ptrdiff_t(at), '\n'));
        error_ = where(line, int(at - first) + 1) + reason;
        return false;
    }

private:
    static std::string where(int line, int column) {
        return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
    }

    bool fail(const std::string& reason) {
        error_ = where(place_->valueLine, place_->valueColumn) + reason;
        return false;
    }

    // The value that has just begun: the root, the next item of an array or the member whose key
    // came last.
    JsonValue* place(JsonValue::Kind kind) {
        JsonValue* value = root_;
        if (!open_.empty()) {
            JsonValue* parent = open_.back();
            if (parent->is(JsonValue::Kind::Array)) {
                parent->items.emplace_back();
                value = &parent->items.back();
            } else {
                value = &parent->members.back().second;
            }
        }
        value->kind = kind;
        value->line = place_->valueLine;
        value->column = place_->valueColumn;
        return value;
    }

    // A number keeps the text it was written as: the run of number characters where it began.
    bool number() {
        JsonValue* value = place(JsonValue::Kind::Number);
        const std::string& document = *place_->document;
        const size_t end = document.find_first_not_of("0123456789+-.eE", place_->valueOffset);
        value->text = document.substr(place_->valueOffset, end - place_->valueOffset);
        value->number = std::strtod(value->text.c_str(), nullptr);
        return true;
    }

    bool open(JsonValue::Kind kind) {
        if (open_.size() >= size_t(kMaxDepth))
            return fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");
        // The containers above stay put while this one is open: values are added to them only
        // after it closes, so the pointers held here stay valid.
        open_.push_back(place(kind));
        keys_.emplace_back();
        return true;
    }

    bool close() {
        open_.pop_back();
        keys_.pop_back();
        return true;
    }

    JsonValue* root_;
    Place* place_;
    std::vector<JsonValue*> open_;
    std::vector<std::unordered_set<std::string>> keys_;  // one set per open container (arrays' stay empty)
    std::string error_;
};

}  // namespace

const JsonValue* JsonValue::find(const std::string& key) const {
    for (const auto& member : members)
        if (member.first == key) return &member.second;
    return nullptr;
}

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
    Place place;
    place.document = &document;
    // A byte-order mark is skipped here rather than by the parser, so columns count from after it.
    const size_t start = document.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    place.start = place.offset = start;
    const char* begin = document.data() + start;
    const char* end = document.data() + document.size();
    TreeBuilder builder(value, &place);
    if (nlohmann::json::sax_parse(CountingIterator(begin, &place), CountingIterator(end, &place), &builder))
        return true;
    *error = builder.error();
    return false;
}

}  // namespace tools
