#include "tools/json_writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace {

std::string stringJson(const std::string& text) {
    std::ostringstream out;
    tools::JsonWriter(out).string(text);
    return out.str();
}

TEST(JsonWriter, EscapesQuotesBackslashesAndControls) {
    EXPECT_EQ(stringJson("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(stringJson("\n\t\r\b\f"), "\"\\n\\t\\r\\b\\f\"");
    EXPECT_EQ(stringJson(std::string("\x01\x1f\x7f", 3)), "\"\\u0001\\u001f\\u007f\"");
    EXPECT_EQ(stringJson(std::string("a\0b", 3)), "\"a\\u0000b\"");
    EXPECT_EQ(stringJson("/"), "\"/\"");
}

TEST(JsonWriter, PassesValidUtf8AndEscapesInvalidBytesAsLatin1) {
    EXPECT_EQ(stringJson("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"), "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"");
    EXPECT_EQ(stringJson("caf\xe9"), "\"caf\\u00e9\"");              // Latin-1 é
    EXPECT_EQ(stringJson("\xc0\xaf"), "\"\\u00c0\\u00af\"");          // overlong '/'
    EXPECT_EQ(stringJson("\xed\xa0\x80"), "\"\\u00ed\\u00a0\\u0080\"");  // surrogate
    EXPECT_EQ(stringJson("\xe2\x82"), "\"\\u00e2\\u0082\"");          // truncated
}

TEST(JsonWriter, NestingAndCommas) {
    std::ostringstream out;
    tools::JsonWriter j(out);
    j.beginObject();
    j.key("a").integer(-3);
    j.key("b").beginArray().number(0.5f).boolean(true).null().endArray();
    j.key("c").beginObject().endObject();
    j.key("d").beginArray().endArray();
    j.key("e").stringOrNull(nullptr);
    j.endObject();
    j.finish();
    EXPECT_EQ(out.str(),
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
    std::ostringstream out;
    tools::JsonWriter j(out);
    j.beginArray().number(std::numeric_limits<float>::quiet_NaN()).number(std::numeric_limits<float>::infinity()).endArray();
    EXPECT_EQ(out.str(), "[\n  null,\n  null\n]");
}

}  // namespace
