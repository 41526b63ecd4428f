/*
 * Pins down the exact text the JSON writer produces: escapes, bytes that are not UTF-8, layout and
 * number formatting. Document checks go through documentText, which writes into a string stream,
 * so expected strings include the newline that ends a document. Number formatting is also checked
 * directly through shortestFloat, to separate the digits from the layout around them.
 */
#include "common/json_writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace {

using tools::OrderedJson;

std::string documentText(const OrderedJson& document) {
    std::ostringstream out;
    tools::writeJsonDocument(out, document);
    return out.str();
}

// The string converts to a JSON string value; it is not parsed as JSON.
std::string stringJson(const std::string& text) { return documentText(text); }

TEST(JsonWriter, EscapesQuotesBackslashesAndControls) {
    EXPECT_EQ(stringJson("a\"b\\c"), "\"a\\\"b\\\\c\"\n");
    EXPECT_EQ(stringJson("\n\t\r\b\f"), "\"\\n\\t\\r\\b\\f\"\n");
    EXPECT_EQ(stringJson(std::string("\x01\x1f", 2)), "\"\\u0001\\u001f\"\n");
    // The explicit length keeps the zero byte and what follows it; built from the literal alone,
    // the string would end after the a.
    EXPECT_EQ(stringJson(std::string("a\0b", 3)), "\"a\\u0000b\"\n");
    EXPECT_EQ(stringJson("/"), "\"/\"\n");
    EXPECT_EQ(stringJson("\x7f"), "\"\x7f\"\n") << "DEL needs no escape in JSON";
}

// Bytes that are not UTF-8 are read as Latin-1: each becomes the character U+0080..U+00FF of the
// same number, written as its UTF-8 bytes. Keys get the same treatment as values.
TEST(JsonWriter, PassesValidUtf8AndReadsInvalidBytesAsLatin1) {
    EXPECT_EQ(stringJson("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"),
              "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"\n");
    // E9 is 11101001 in binary: its top two bits go into C3 and its low six into A9.
    EXPECT_EQ(stringJson("caf\xe9"), "\"caf\xc3\xa9\"\n");                    // Latin-1 é
    EXPECT_EQ(stringJson("\xc0\xaf"), "\"\xc3\x80\xc2\xaf\"\n");              // overlong '/'
    EXPECT_EQ(stringJson("\xed\xa0\x80"), "\"\xc3\xad\xc2\xa0\xc2\x80\"\n");  // surrogate
    EXPECT_EQ(stringJson("\xe2\x82"), "\"\xc3\xa2\xc2\x82\"\n");              // truncated
    // A braced list of pairs that start with a string becomes an object, so the invalid byte here
    // sits in a key.
    EXPECT_EQ(documentText({{"caf\xe9", 1}}), "{\n  \"caf\xc3\xa9\": 1\n}\n");
}

// Containers with content put one element on each line, indented by two spaces per level, while
// empty ones stay closed on the same line. An empty optional is written as null, so its key
// remains.
TEST(JsonWriter, NestingAndCommas) {
    const OrderedJson document = {{"a", -3},
                                  {"b", {0.5f, true, nullptr}},
                                  {"c", OrderedJson::object()},
                                  {"d", OrderedJson::array()},
                                  {"e", tools::jsonOrNull(std::optional<std::string>())}};
    EXPECT_EQ(documentText(document),
              "{\n"
              "  \"a\": -3,\n"
              "  \"b\": [\n"
              "    0.5,\n"
              "    true,\n"
              "    null\n"
              "  ],\n"
              "  \"c\": {},\n"
              "  \"d\": [],\n"
              "  \"e\": null\n"
              "}\n");
}

TEST(JsonWriter, NumbersAreShortestRoundTripAndNonFiniteIsNull) {
    EXPECT_EQ(tools::shortestFloat(0.1f), "0.1");
    EXPECT_EQ(tools::shortestFloat(100.0f), "100");
    EXPECT_EQ(tools::shortestFloat(-0.25f), "-0.25");
    // Widened to double, 0.1f would print as 0.10000000149011612. Whole values get no decimal
    // point.
    EXPECT_EQ(documentText({0.1f, 100.0f, 1e-4f, 1e20f}), "[\n  0.1,\n  100,\n  1e-04,\n  1e+20\n]\n")
        << "a float's own shortest text, not the double's";
    // JSON has no spelling for NaN or infinity.
    EXPECT_EQ(documentText({std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}),
              "[\n  null,\n  null\n]\n");
}

}  // namespace
