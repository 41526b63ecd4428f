// The strict JSON reader behind presets.
#include <gtest/gtest.h>

#include "common/json_reader.h"

namespace {

using tools::JsonValue;

// One document covers the accepted syntax and what the reader records about each value: its source
// text, its converted number, its position and the order of members.
TEST(JsonReader, ReadsValidDocuments) {
    JsonValue v;
    std::string error;
    // The text starts with a byte-order mark and breaks the line after the array, so the marker
    // must be skipped and the line count must advance for the position checks below to hold.
    ASSERT_TRUE(
        tools::parseJson("\xEF\xBB\xBF { \"a\": [1, -0.5e2, true, null, \"x\\u00e9\\ud83d\\ude00\\n\"],\n"
                         "  \"b\": {}, \"c\": [] }",
                         &v, &error))
        << error;
    ASSERT_TRUE(v.is(JsonValue::Kind::Object));
    const JsonValue* a = v.find("a");
    // Fatal on purpose: the lines below dereference the pointer.
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->items.size(), 5u);
    EXPECT_EQ(a->items[0].text, "1");
    EXPECT_EQ(a->items[1].text, "-0.5e2") << "numbers keep the text they were written as";
    EXPECT_EQ(a->items[1].number, -50.0);
    EXPECT_TRUE(a->items[2].boolean);
    EXPECT_TRUE(a->items[3].is(JsonValue::Kind::Null));
    EXPECT_EQ(a->items[4].text, "x\xC3\xA9\xF0\x9F\x98\x80\n");
    EXPECT_EQ(v.find("b")->line, 2);
    EXPECT_EQ(v.find("b")->column, 8);
    EXPECT_EQ(v.members[2].first, "c") << "members stay in file order";
}

// Most cases break the JSON grammar. Duplicate keys, numbers too large for a double and deep
// nesting are grammatical, and are refused by the reader's own rules.
TEST(JsonReader, RefusesWhatRfc8259Refuses) {
    struct Case {
        const char* name;
        std::string document;
        // Only the start of the error is given here, so text may follow it.
        std::string message;
    };
    // The place and what was expected; the wording after it is nlohmann-json's.
    const Case cases[] = {
        {"trailing comma in an object", "{\"a\": 1,}",
         "line 1, column 9: syntax error while parsing object key - unexpected '}'; expected string literal"},
        {"trailing comma in an array", "[1, 2,]",
         "line 1, column 7: syntax error while parsing value - unexpected ']'; expected '[', '{', or a literal"},
        {"comment", "{\"a\": 1 // no\n}",
         "line 1, column 9: syntax error while parsing object - invalid literal; last read: '1 /'; expected '}'"},
        {"single quotes", "{'a': 1}", "line 1, column 2: syntax error while parsing object key - invalid literal"},
        {"leading zero", "[01]",
         "line 1, column 3: syntax error while parsing array - unexpected number literal; expected ']'"},
        {"bare dot", "[1.]",
         "line 1, column 4: syntax error while parsing value - invalid number; expected digit after '.'"},
        {"NaN", "[NaN]", "line 1, column 2: syntax error while parsing value - invalid literal"},
        {"number too large", "[1e999]", "line 1, column 2: number overflow parsing '1e999'"},
        {"raw newline in a string", "[\"a\nb\"]",
         "line 1, column 4: syntax error while parsing value - invalid string: control character U+000A (LF) must be "
         "escaped"},
        {"unknown escape", "[\"\\q\"]",
         "line 1, column 4: syntax error while parsing value - invalid string: forbidden character after backslash"},
        {"lone low surrogate", "[\"\\udc00\"]",
         "line 1, column 8: syntax error while parsing value - invalid string: surrogate U+DC00..U+DFFF must follow "
         "U+D800..U+DBFF"},
        {"high surrogate without low", "[\"\\ud800x\"]",
         "line 1, column 9: syntax error while parsing value - invalid string: surrogate U+D800..U+DBFF must be "
         "followed by U+DC00..U+DFFF"},
        {"invalid UTF-8", "[\"\xC3\x28\"]",
         "line 1, column 4: syntax error while parsing value - invalid string: ill-formed UTF-8 byte"},
        {"duplicate key", "{\"a\": 1,\n \"a\": 2}", "line 2, column 2: duplicate key \"a\""},
        {"duplicate key in a nested object", "{\"a\": {\"b\": 1, \"b\": 2}, \"b\": 3}",
         "line 1, column 16: duplicate key \"b\""},
        {"text after the document", "{} {}",
         "line 1, column 4: syntax error while parsing value - unexpected '{'; expected end of input"},
        {"unclosed string", "[\"abc",
         "line 1, column 6: syntax error while parsing value - invalid string: missing closing quote"},
        {"empty file", "",
         "line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
         "literal"},
        {"error after a byte-order mark", "\xEF\xBB\xBF[1,]",
         "line 1, column 4: syntax error while parsing value - unexpected ']'"},
        {"too deep", std::string(100, '[') + std::string(100, ']'), "line 1, column 65: nested deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so no value or message carries over from the one before.
        JsonValue v;
        std::string error;
        EXPECT_FALSE(tools::parseJson(c.document, &v, &error));
        // A prefix test: rfind from position 0 finds the message only at the start of the error.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

}  // namespace
