// host-habits.dirty-state run as a user runs it: a module that draws under whatever scissor, masks,
// tests and samplers the host left set fails it, naming the state; our plugin passes it and every
// other host-habit check.
#include "json_reader.h"
#include "tests/support/tool_process.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CheckResult {
    int exitCode = -1;
    std::string verdict, detail;  // of host-habits.dirty-state
    std::string failed;           // the names of the failed checks, comma-separated
    std::string report;
};

CheckResult validateOnly(const std::string& module, const std::string& groups) {
    const tool_test::RunResult result =
        tool_test::run(tool_test::shellQuote(GLINTARY_TOOL) + " validate " + tool_test::shellQuote(module) +
                       " --json --strict --only " + groups);
    CheckResult out;
    out.exitCode = result.exitCode;
    out.report = result.out + result.err;
    tools::JsonValue report;
    std::string error;
    if (!tools::parseJson(result.out, &report, &error)) {
        ADD_FAILURE() << "not JSON (" << error << "):\n" << out.report;
        return out;
    }
    if (const tools::JsonValue* checks = report.find("checks"))
        for (const tools::JsonValue& check : checks->items) {
            const std::string name = check.find("name")->text, verdict = check.find("verdict")->text;
            if (verdict == "fail") out.failed += (out.failed.empty() ? "" : ",") + name;
            if (name != "host-habits.dirty-state") continue;
            out.verdict = verdict;
            out.detail = check.find("detail")->text;
        }
    return out;
}

TEST(DirtyStateCheck, ModuleRelyingOnTheDefaultsFailsNamingTheState) {
    const CheckResult r = validateOnly(BROKEN_RELIES_ON_DEFAULT_STATE, "host-habits.dirty-state");
    EXPECT_EQ(r.exitCode, 1) << r.report;
    EXPECT_EQ(r.verdict, "fail") << r.report;
    EXPECT_EQ(r.failed, "host-habits.dirty-state") << r.report;
    // The JSON detail names every state the module fails under, each with how far its frame is off.
    for (const char* state : {"with a scissor box", "with a colour mask", "with polygon mode GL_LINE",
                              "with sampler objects", "with depth and stencil tests", "with every state"})
        EXPECT_NE(r.detail.find(state), std::string::npos) << state << " in: " << r.detail;
    EXPECT_NE(r.detail.find("differs from a clean host's by up to"), std::string::npos) << r.detail;
}

TEST(DirtyStateCheck, HealthyCopyEffectPasses) {
    const CheckResult r = validateOnly(VALIDATE_COPY, "host-habits.dirty-state");
    EXPECT_EQ(r.exitCode, 0) << r.report;
    EXPECT_EQ(r.verdict, "pass") << r.report;
}

TEST(DirtyStateCheck, ShippedEffectPassesEveryHostHabit) {
    const CheckResult r = validateOnly(GLINTARY_MODULE, "host-habits");
    EXPECT_EQ(r.exitCode, 0) << r.report;
    EXPECT_EQ(r.failed, "") << r.report;
    EXPECT_EQ(r.verdict, "pass") << r.report;
}

}  // namespace
