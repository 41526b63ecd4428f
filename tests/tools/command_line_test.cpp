// The glintary command line as a user meets it: --help on every command, --version, each --set
// taking exactly one value, and CLI11's own errors in our one-line form with exit code 2.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/tool_process.h"

namespace {

using tool_test::shellQuote;

tool_test::RunResult tool(const std::string& arguments) {
    return tool_test::run(shellQuote(GLINTARY_TOOL) + arguments);
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
    struct Case {
        const char* name;
        std::string arguments;
        std::string shows;   // in standard output
        std::string hidden;  // not in standard output ("" for nothing to check)
    };
    const Case cases[] = {
        {"the tool", " --help", "Commands (each takes --help)", ""},
        {"help as a command", " help", "render", ""},
        {"version", " --version", "glintary 1.0.0 (", ""},  // the commit: tests/tools/check_version_commit.cmake
        {"info", " info --help", "--json", ""},
        {"render", " render --help", "--save-preset", ""},
        {"gallery", " gallery -h", "--vary", ""},
        {"validate keeps its check-process option out of the help", " validate --help", "--seconds", "--check-unit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tool_test::RunResult r = tool(c.arguments);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;
        EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
        if (!c.hidden.empty()) {
            EXPECT_EQ(r.out.find(c.hidden), std::string::npos) << r.out;
        }
    }
}

TEST(CommandLine, MistakesGetOneLineInOurFormAndExitTwo) {
    struct Case {
        const char* name;
        std::string arguments;
        std::string message;  // after "glintary <command>: "
    };
    const Case cases[] = {
        {"render option without its value", " render --set", "glintary render: --set: "},
        {"render output without a name", " render -o", "glintary render: "},
        {"gallery option without its value", " gallery -o s.png --vary Gap --columns", "glintary gallery: --columns"},
        {"info option without its value", " info --plugin", "glintary info: --plugin"},
        {"validate option without its value", " validate --seconds", "glintary validate: --seconds"},
        {"unknown short option", " render -z -o out.png", "glintary render: unknown option '-z'"},
        {"host time unit by number", " render -o out.png --host-time-unit 1",
         "glintary render: --host-time-unit: 1 not in {s,ms}"},
        {"host time unit misspelt", " validate --host-time-unit sec", "glintary validate: --host-time-unit: sec"},
        {"unknown top-level option", " --frobnicate", "glintary: "},
        {"unknown command", " paint", "glintary: unknown command 'paint'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tool_test::RunResult r = tool(c.arguments);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "exactly one line: " << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

// A --set followed by the input: the input is still the input (here a missing file, which is
// named), not a second value of --set.
TEST(CommandLine, EachSetTakesOneValue) {
    for (const char* form : {" render --set Gap=0 /nonexistent/photo.png -o /nonexistent/out.png",
                             " render --set Gap=0 --set 'Dot Size=0.01' /nonexistent/photo.png -o /nonexistent/out.png",
                             " gallery --set Gap=0 /nonexistent/photo.png --vary Palette -o /nonexistent/s.png"}) {
        SCOPED_TRACE(form);
        const tool_test::RunResult r = tool(form);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("cannot read '/nonexistent/photo.png'"), std::string::npos) << r.err;
    }
}

}  // namespace
