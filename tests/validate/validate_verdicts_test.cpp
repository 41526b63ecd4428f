// Verdicts an author can act on: a module that animates by its own clock and differs per instance
// gets the same verdicts on every run, with notes where frames cannot be compared; a module whose
// instance cannot be made fails once; every detail is in --json; a check process that stops
// writing has hung, one that keeps writing is only slow.
#include "tests/support/tool_process.h"
#include "validate/probe.h"
#include "validate/report.h"
#include "validation_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

using tool_test::run;
using tool_test::shellQuote;

using validate_test::Validation;

Validation validateJson(const std::string& module, const std::string& options) {
    return validate_test::runValidate(module, "--seconds 1 " + options);
}

// Every check that compares frames of different instances or runs.
const std::set<std::string> kComparing = {
    "stability.interleaved",
    "output.follows-input",
    "host-habits.instances-before-initialise",
    "host-habits.initialise-again",
    "host-habits.no-resize",
    "host-habits.resize-every-frame",
    "host-habits.default-framebuffer",
    "host-habits.two-contexts",
    "host-habits.two-threads",
    "host-habits.dirty-state",
    "inputs.formats",
    "inputs.used-size",
    "inputs.sizes",
};

struct Animated {
    const char* name;
    const char* path;
    const char* noteHas;  // in every note of a comparing check
};

void PrintTo(const Animated& m, std::ostream* out) { *out << m.name; }

class AnimatedModules : public ::testing::TestWithParam<Animated> {};

// Three runs: the same verdicts each time, the comparing checks noted, nothing failed or warned.
TEST_P(AnimatedModules, GetTheSameVerdictsEveryRun) {
    const Animated& m = GetParam();
    std::vector<std::map<std::string, std::string>> verdicts;
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE("run " + std::to_string(attempt + 1));
        const Validation r = validateJson(m.path, "--strict");
        EXPECT_EQ(r.exitCode, 0) << r.all();
        EXPECT_TRUE(r.failed.empty()) << r.all();
        EXPECT_TRUE(r.warned.empty()) << r.all();
        std::set<std::string> expectedNotes = kComparing;
        expectedNotes.insert("identity.instance");
        if (!validate_test::kHeapMeasured) expectedNotes.insert("leaks.heap");  // "not measured"
        EXPECT_EQ(r.noted, expectedNotes) << r.all();
        for (const std::string& name : kComparing)
            EXPECT_NE(r.detailOf(name).find(std::string("not comparable: ") + m.noteHas), std::string::npos)
                << name << ": " << r.detailOf(name);
        std::map<std::string, std::string> seen;
        for (const auto& [name, verdict] : r.verdicts) seen[name] = verdict;
        verdicts.push_back(seen);
    }
    EXPECT_EQ(verdicts[0], verdicts[1]);
    EXPECT_EQ(verdicts[0], verdicts[2]);
}

// Both have a clock, which every note names. Whether it also says "differs per instance" depends
// on how far apart two fresh instances' random phases fell and how busy the machine was (the
// instance probe weighs the difference of instances drawn back to back against what a pause
// changes): the words may vary, the verdicts may not.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, AnimatedModules,
    ::testing::Values(Animated{"ClockAndSeedPerInstance", VALIDATE_ANIMATED, "the module animates by its own clock"},
                      Animated{"ClockOnly", VALIDATE_CLOCKED, "the module animates by its own clock"},
                      // No clock, and a first frame the same for every instance: only later frames of
                      // two fresh instances tell the seed.
                      Animated{"SeedShownFromTheSecondFrame", VALIDATE_SEEDED, "the module differs per instance"}),
    [](const ::testing::TestParamInfo<Animated>& info) { return std::string(info.param.name); });

// Seeded per instance as above and broken besides: every run fails the check aimed at its fault, and
// only that one, with the same verdicts for every check.
TEST(ValidateVerdicts, SeededModuleStillFailsItsAimedCheckEveryRun) {
    std::vector<std::map<std::string, std::string>> verdicts;
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE("run " + std::to_string(attempt + 1));
        const Validation r = validateJson(BROKEN_SEEDED_UNPREMULTIPLIED, "--strict");
        EXPECT_EQ(r.exitCode, 1) << r.all();
        EXPECT_EQ(r.failed, std::set<std::string>{"output.premultiplied"}) << r.all();
        EXPECT_TRUE(r.warned.empty()) << r.all();
        EXPECT_EQ(r.verdictOf("identity.instance"), "note") << r.all();
        EXPECT_NE(r.detailOf("identity.instance").find("the module differs per instance"), std::string::npos)
            << r.all();
        std::map<std::string, std::string> seen;
        for (const auto& [name, verdict] : r.verdicts) seen[name] = verdict;
        verdicts.push_back(seen);
    }
    EXPECT_EQ(verdicts[0], verdicts[1]);
    EXPECT_EQ(verdicts[0], verdicts[2]);
}

// The deterministic copy effect is compared exactly: identity.instance says so, and no check notes.
TEST(ValidateVerdicts, RepeatableModuleIsComparedExactly) {
    const Validation r = validateJson(VALIDATE_COPY, "--strict --only identity.instance,inputs.formats");
    EXPECT_EQ(r.exitCode, 0) << r.all();
    EXPECT_EQ(r.passed, (std::set<std::string>{"identity.instance", "inputs.formats"})) << r.all();
    EXPECT_NE(r.detailOf("identity.instance").find("compared exactly"), std::string::npos) << r.all();
}

TEST(ValidateVerdicts, NoInstanceIsOneFailure) {
    struct Case {
        const char* name;
        const char* only;
        const char* notRun;  // a check that needs an instance
    };
    const Case cases[] = {{"every check", "", "lifecycle.calls"}, {"only inputs", "--only inputs", "inputs.formats"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Validation r = validateJson(VALIDATE_NO_INSTANCE, c.only);
        EXPECT_EQ(r.exitCode, 1) << r.all();
        EXPECT_EQ(r.failed, std::set<std::string>{"identity.instance"}) << r.all();
        EXPECT_NE(r.detailOf("identity.instance").find("instantiate (18) at 96x54 failed"), std::string::npos)
            << r.all();
        EXPECT_EQ(r.verdictOf(c.notRun), "note") << r.all();
        EXPECT_NE(r.detailOf(c.notRun).find("not run: no instance could be made"), std::string::npos) << r.all();
    }
}

// The terminal shortens a long list and says where the rest is; --json has every finding. The
// module leaves a texture bound after every frame of every instance: one finding per call.
TEST(ValidateVerdicts, JsonHasEveryDetail) {
    const Validation json = validateJson(BROKEN_TEXTURE_BOUND, "--only lifecycle");
    const std::string full = json.detailOf("lifecycle.gl-state");
    EXPECT_EQ(full.find("more"), std::string::npos) << full;
    EXPECT_NE(full.find("; "), std::string::npos) << full;

    const tool_test::RunResult text = run(shellQuote(GLINTARY_TOOL) + " validate " + shellQuote(BROKEN_TEXTURE_BOUND) +
                                          " --seconds 1 --only lifecycle");
    EXPECT_NE(text.out.find("more; --json has all)"), std::string::npos) << text.out;
    // Not a terminal: the text report alone, no progress lines; with --json, progress as plain lines.
    EXPECT_EQ(text.err.find("check 1"), std::string::npos) << text.err;
    EXPECT_NE(json.err.find("glintary validate: check 2-4 of 4: lifecycle.calls"), std::string::npos) << json.err;
}

TEST(ValidateVerdicts, TextCutsALongDetailAndSaysWhereItIs) {
    validate::Report report;
    report.checks = {{"a.b", validate::Verdict::Fail, std::string(5000, 'x'), ""}};
    std::ostringstream text, json;
    validate::writeText(text, report);
    EXPECT_NE(text.str().find(std::string(1000, 'x') + "... (--json has all)\n"), std::string::npos) << text.str();
    validate::writeJson(json, report);
    EXPECT_NE(json.str().find(std::string(5000, 'x')), std::string::npos);
}

TEST(ValidateVerdicts, ProbeCarriesBriefsAndFacts) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    validate::Probe probe(file);
    probe.fact("variation", "clock");
    probe.result("lifecycle.gl-state", validate::Verdict::Fail,
                 "after frames: " + validate::listed({"texture 3 bound", "texture 4 bound", "texture 5 bound"}));
    std::rewind(file);
    std::string written;
    for (int c; (c = std::fgetc(file)) != EOF;) written += static_cast<char>(c);
    std::fclose(file);

    const validate::ProbeOutput parsed = validate::parseProbeOutput(written);
    EXPECT_EQ(parsed.fact("variation"), "clock");
    EXPECT_EQ(parsed.fact("instance"), "");
    ASSERT_EQ(parsed.results.size(), 1u);
    EXPECT_EQ(parsed.results[0].detail, "after frames: texture 3 bound; texture 4 bound; texture 5 bound");
    EXPECT_EQ(parsed.results[0].brief, "after frames: texture 3 bound (and 2 more; --json has all)");
}

// A process that stops writing has hung; one that keeps writing is stopped at the total limit
// and reported slow, with the rate of the frames it announced.
TEST(ValidateVerdicts, HungAndSlowProcesses) {
    const validate::ProcessOutcome silent =
        validate::runCheckProcess({"/bin/sh", "-c", "echo 'call\tthe first frame (17)'; exec sleep 30"}, {30, 0.5});
    EXPECT_TRUE(silent.timedOut);
    EXPECT_TRUE(silent.silent);
    const validate::CheckResult hung = validate::unfinishedResult(silent, validate::parseProbeOutput(silent.output));
    EXPECT_EQ(hung.verdict, validate::Verdict::Fail);
    EXPECT_EQ(hung.detail.rfind("hung during the first frame (17): no progress, nothing written for", 0), 0u)
        << hung.detail;

    const validate::ProcessOutcome busy = validate::runCheckProcess(
        {"/bin/sh", "-c", "while :; do echo 'call\tframe 2 at 1280x720'; sleep 0.05; done"}, {1, 30});
    EXPECT_TRUE(busy.timedOut);
    EXPECT_FALSE(busy.silent);
    const validate::CheckResult slow = validate::unfinishedResult(busy, validate::parseProbeOutput(busy.output));
    EXPECT_EQ(slow.verdict, validate::Verdict::Warn);
    EXPECT_EQ(slow.detail.rfind("slow: ", 0), 0u) << slow.detail;
    EXPECT_NE(slow.detail.find(" frames/s ("), std::string::npos) << slow.detail;
    EXPECT_NE(slow.detail.find("still running after 1 s (killed)"), std::string::npos) << slow.detail;
}

}  // namespace
