// `glintary info`, run as a separate process on the fake plugin.
#include "tests/support/tool_process.h"

#include <gtest/gtest.h>

namespace {

using tool_test::run;
using tool_test::shellQuote;

// Quoted here because run() takes one shell command line; callers append arguments that start with
// their own space.
std::string tool() { return shellQuote(HOST_TEST_GLINTARY_TOOL); }

// Compares the whole of stdout as text, so key order, indentation and the final newline all count.
// A field added to the report, or moved within it, has to be added or moved in the expected text
// as well.
TEST(InfoTool, JsonOfTheFakePlugin) {
    const std::string plugin = HOST_TEST_FAKE_PLUGIN;
    const tool_test::RunResult r = run(tool() + " info --plugin " + shellQuote(plugin) + " --json");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The raw string is closed and reopened around the plugin path, which goes in unescaped. The
    // path therefore has to be one that JSON writes unchanged, without quotes or backslashes.
    const std::string expected = R"({
  "format": "glintary-info",
  "formatVersion": 1,
  "module": ")" + plugin + R"(",
  "plugin": {
    "name": "Fake Plugin",
    "id": "FAKE",
    "type": 0,
    "typeName": "effect",
    "apiMajor": 2,
    "apiMinor": 1,
    "versionMajor": 1,
    "versionMinor": 2,
    "description": "A fake plugin for host tests",
    "about": "Glintary tests",
    "shortName": null
  },
  "capabilities": {
    "setTime": true,
    "minimumInputFrames": 1,
    "maximumInputFrames": 1,
    "topLeftTextureOrientation": false
  },
  "parameters": [
    {
      "index": 0,
      "name": "Brightness",
      "type": 10,
      "typeName": "standard",
      "min": 0,
      "max": 1,
      "default": 0.5,
      "group": "Look",
      "displayName": null,
      "display": "0.50",
      "usage": 0,
      "usageName": "standard",
      "elements": 1,
      "visible": true,
      "separators": []
    },
    {
      "index": 1,
      "name": "Mode",
      "type": 11,
      "typeName": "option",
      "min": 0,
      "max": 2,
      "default": 1,
      "group": "Look",
      "displayName": null,
      "options": [
        {
          "index": 0,
          "name": "Red",
          "value": 0
        },
        {
          "index": 1,
          "name": "Green",
          "value": 1
        },
        {
          "index": 2,
          "name": "Blue",
          "value": 2
        }
      ],
      "display": "Green",
      "usage": 0,
      "usageName": "standard",
      "elements": 3,
      "visible": true,
      "separators": []
    },
    {
      "index": 2,
      "name": "Label",
      "type": 100,
      "typeName": "text",
      "min": 0,
      "max": 1,
      "default": "hello \"fake\"\n",
      "group": "",
      "displayName": null,
      "display": "hello \"fake\"\n",
      "usage": 0,
      "usageName": "standard",
      "elements": 1,
      "visible": true,
      "separators": []
    }
  ],
  "thumbnail": null
}
)";
    EXPECT_EQ(r.out, expected);
    // The plugin's own log goes to stderr with a prefix, which keeps stdout parseable as one JSON
    // document.
    EXPECT_EQ(r.err, "glintary info: plugin log: Fake: instantiate 64x64\n");
}

// Uses the joined form --plugin=PATH where the JSON test passes the path as a separate argument,
// so both spellings are covered. Only fragments are compared, which leaves the rest of the text
// layout free to change.
TEST(InfoTool, TextOfTheFakePlugin) {
    const tool_test::RunResult r = run(tool() + " info --plugin=" + shellQuote(HOST_TEST_FAKE_PLUGIN));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
    EXPECT_EQ(r.out.rfind("Fake Plugin  [FAKE]\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("Parameters (3)"), std::string::npos) << r.out;
    // Each option reads as index, quoted name, then value.
    EXPECT_NE(r.out.find("options: 0 \"Red\" = 0, 1 \"Green\" = 1, 2 \"Blue\" = 2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"0.50\""), std::string::npos) << r.out;
}

TEST(InfoTool, NotAPluginExitsWithOne) {
    const tool_test::RunResult r = run(tool() + " info --plugin " + shellQuote(HOST_TEST_NOT_A_PLUGIN));
    EXPECT_EQ(r.exitCode, 1);
    // The left operand must be a std::string, since two character pointers cannot be added.
    EXPECT_EQ(r.err, std::string("glintary info: '") + HOST_TEST_NOT_A_PLUGIN +
                         "' is not an FFGL module: it exports no plugMain\n");
    EXPECT_TRUE(r.out.empty());
}

TEST(InfoTool, MissingModuleExitsWithOne) {
    const tool_test::RunResult r = run(tool() + " info --plugin /nonexistent/x.so --json");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("/nonexistent/x.so"), std::string::npos) << r.err;
    // One newline means one line of error, even with --json. The wording around the path is left
    // open.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
}

// In order: no command, an unknown command, an unknown option, --plugin without a value and
// --plugin with an empty one. Exit code 2 marks a wrong command line, while 1 in the tests above
// marks a module that could not be used.
TEST(InfoTool, UsageErrorsExitWithTwo) {
    for (const char* args : {"", " bogus", " info --bogus", " info --plugin", " info --plugin="}) {
        const tool_test::RunResult r = run(tool() + args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_FALSE(r.err.empty()) << args;
        EXPECT_TRUE(r.out.empty()) << args;
    }
    // Asking for help is a normal request, so it must not share the exit code of the mistakes
    // above.
    EXPECT_EQ(run(tool() + " help").exitCode, 0);
}

}  // namespace
