// The strict JSON reader behind presets.
#include <gtest/gtest.h>

#include "json_reader.h"

namespace {

using tools::JsonValue;

TEST(JsonReader, ReadsValidDocuments) {
    JsonValue v;
    std::string error;
    ASSERT_TRUE(tools::parseJson("\xEF\xBB\xBF { \"a\": [1, -0.5e2, true, null, \"x\\u00e9\\ud83d\\ude00\\n\"],\n"
                                 "  \"b\": {}, \"c\": [] }",
                                 &v, &error))
        << error;
    ASSERT_TRUE(v.is(JsonValue::Kind::Object));
    const JsonValue* a = v.find("a");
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

TEST(JsonReader, RefusesWhatRfc8259Refuses) {
    struct Case {
        const char* name;
        std::string document;
        std::string message;
    };
    const Case cases[] = {
        {"trailing comma in an object", "{\"a\": 1,}", "line 1, column 9: expected a key in double quotes, got '}'"},
        {"trailing comma in an array", "[1, 2,]", "line 1, column 7: expected a value, got ']'"},
        {"comment", "{\"a\": 1 // no\n}", "expected ',' or '}', got '/'"},
        {"single quotes", "{'a': 1}", "expected a key in double quotes, got '''"},
        {"leading zero", "[01]", "a number may not start with 0"},
        {"bare dot", "[1.]", "expected a digit"},
        {"NaN", "[NaN]", "expected a value, got 'N'"},
        {"number too large", "[1e999]", "number 1e999 is too large"},
        {"raw newline in a string", "[\"a\nb\"]", "control character \\x0a inside a string"},
        {"unknown escape", "[\"\\q\"]", "line 1, column 4: unknown escape '\\q'"},
        {"lone low surrogate", "[\"\\udc00\"]", "low surrogate"},
        {"high surrogate without low", "[\"\\ud800x\"]", "without its low half"},
        {"invalid UTF-8", "[\"\xC3\x28\"]", "bytes that are not UTF-8"},
        {"duplicate key", "{\"a\": 1,\n \"a\": 2}", "line 2, column 2: duplicate key \"a\""},
        {"text after the document", "{} {}", "unexpected text after the end of the document"},
        {"unclosed string", "[\"abc", "a string is not closed"},
        {"empty file", "", "line 1, column 1: expected a value, got the end of the file"},
        {"too deep", std::string(100, '[') + std::string(100, ']'), "nested deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JsonValue v;
        std::string error;
        EXPECT_FALSE(tools::parseJson(c.document, &v, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
