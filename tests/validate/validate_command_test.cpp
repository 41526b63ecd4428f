// `glintary validate` run as a user runs it, on real modules: the shipped effect and a healthy copy
// effect must pass with --strict; each deliberately broken module must fail exactly the check
// aimed at its fault, and nothing else in the group it is run with (--only, so the suite does not
// pay for a full run per module). The report is read back from --json.
#include "common/json_reader.h"
#include "tests/support/tool_process.h"
#include "validation_run.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using tool_test::run;
using tool_test::shellQuote;

using validate_test::kAllChecks;
using validate_test::kHeapMeasured;
using validate_test::Validation;

Validation validate(const std::string& module, const std::string& options = "--strict") {
    return validate_test::runValidate(module, "--seconds 2 " + options);
}

TEST(ValidateCommand, ShippedEffectPassesStrict) {
    const Validation v = validate(GLINTARY_MODULE);
    EXPECT_EQ(v.exitCode, 0) << v.all() << v.err;
    EXPECT_EQ(v.verdict, "pass");
    EXPECT_TRUE(v.failed.empty()) << v.all();
    EXPECT_TRUE(v.warned.empty()) << v.all();
    EXPECT_EQ(v.checks, kAllChecks);
    EXPECT_NE(v.detailOf("identity.info").find("effect"), std::string::npos);
    EXPECT_NE(v.detailOf("timing.frame").find("1280x720"), std::string::npos);
    EXPECT_NE(v.detailOf("identity.gl-entry-points").find("loads its own GL entry points"), std::string::npos);
    EXPECT_EQ(v.notesCounted, kHeapMeasured ? 0 : 1);  // leaks.heap: not measured under a sanitizer
}

// A module linked against the system's GLEW that never initialises it: the host does, and says
// so in a note, which passes even with --strict. With --no-host-glew it crashes, and the crash
// says why.
TEST(ValidateCommand, GlewReliantModulePassesWithANote) {
    const Validation v = validate(GLEW_RELIANT);
    EXPECT_EQ(v.exitCode, 0) << v.all() << v.err;
    EXPECT_EQ(v.verdict, "pass");
    EXPECT_EQ(v.checks, kAllChecks);
    EXPECT_TRUE(v.failed.empty()) << v.all();
    EXPECT_TRUE(v.warned.empty()) << v.all();
    std::set<std::string> notes = {"identity.gl-entry-points"};
    if (!kHeapMeasured) notes.insert("leaks.heap");
    EXPECT_EQ(v.noted, notes) << v.all();
    EXPECT_EQ(v.notesCounted, static_cast<int>(notes.size()));
    EXPECT_NE(v.detailOf("identity.gl-entry-points")
                  .find("the module relies on its host to load GL entry points through GLEW; this host did"),
              std::string::npos)
        << v.all();
}

TEST(ValidateCommand, GlewReliantModuleCrashesWithTheHintUnderNoHostGlew) {
    const Validation v = validate(GLEW_RELIANT, "--strict --no-host-glew --only identity,lifecycle");
    EXPECT_EQ(v.exitCode, 1) << v.all() << v.err;
    EXPECT_EQ(v.verdict, "fail");
    EXPECT_EQ(v.warned, std::set<std::string>{"identity.gl-entry-points"}) << v.all();
    ASSERT_TRUE(v.failed.count("lifecycle.calls")) << v.all();
    const std::string detail = v.detailOf("lifecycle.calls");
    EXPECT_NE(detail.find("crashed during"), std::string::npos) << detail;
    EXPECT_NE(detail.find("relies on its host to load GL entry points through GLEW"), std::string::npos) << detail;
    EXPECT_NE(detail.find("--no-host-glew was given"), std::string::npos) << detail;
}

// info and render host the GLEW-reliant module too; each command that loads a module takes
// --no-host-glew (on a module that loads its own entry points it changes nothing).
TEST(HostGlew, InfoRenderAndGalleryRunTheModules) {
    const std::string tool = shellQuote(GLINTARY_TOOL), dir = ::testing::TempDir();
    struct Case {
        const char* name;
        std::string command;
        const char* outHas;
    };
    const Case cases[] = {
        {"info", "info --plugin " + shellQuote(GLEW_RELIANT), "GLEW Reliant"},
        {"render",
         "render -o " + shellQuote(dir + "glew_reliant.png") + " --size 64x36 --plugin " + shellQuote(GLEW_RELIANT),
         ""},
        {"info without host GLEW", "info --no-host-glew --plugin " + shellQuote(GLINTARY_MODULE), "Ovrin"},
        {"render without host GLEW", "render -o " + shellQuote(dir + "ovrin.png") + " --size 64x36 --no-host-glew", ""},
        {"gallery without host GLEW",
         "gallery -o " + shellQuote(dir + "sheet.png") + " --vary " + shellQuote("Dot Size=0.003,0.006") +
             " --size 64x36 --no-host-glew",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tool_test::RunResult result = run(tool + " " + c.command);
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_NE(result.out.find(c.outHas), std::string::npos) << result.out;
    }
}

struct BrokenModule {
    const char* name;
    const char* path;
    const char* failingCheck;  // the one check that must fail; "" for a healthy module
    const char* detailHas;     // a piece of that check's detail line
    const char* only;          // the group to run (--only); "" runs every check
    // What the aimed check gets: "fail", or "warn" for robustness beyond the contract
    // (docs/validate-verdicts.md), which fails the run only with --strict.
    const char* verdict = "fail";
};

void PrintTo(const BrokenModule& m, std::ostream* out) { *out << m.name; }

class ValidateModules : public ::testing::TestWithParam<BrokenModule> {};

TEST_P(ValidateModules, FailsExactlyTheAimedCheck) {
    const BrokenModule& m = GetParam();
    const Validation v = validate(m.path, std::string("--strict") + (*m.only ? " --only " + std::string(m.only) : ""));
    if (*m.only == '\0') {
        ASSERT_EQ(v.checks, kAllChecks) << v.err;
    }
    ASSERT_NE(v.detailOf(*m.failingCheck ? m.failingCheck : "identity.info"), "(no such check)") << v.all() << v.err;
    if (*m.failingCheck == '\0') {
        EXPECT_EQ(v.exitCode, 0) << v.all();
        EXPECT_TRUE(v.failed.empty()) << v.all();
        EXPECT_TRUE(v.warned.empty()) << v.all();
        return;
    }
    EXPECT_EQ(v.exitCode, 1);  // --strict: a warning fails the run too
    EXPECT_EQ(v.verdict, "fail");
    const std::set<std::string> aimed = {m.failingCheck};
    EXPECT_EQ(v.failed, std::string(m.verdict) == "fail" ? aimed : std::set<std::string>{}) << v.all();
    if (std::string(m.verdict) == "warn") {
        EXPECT_EQ(v.warned.count(m.failingCheck), 1u) << v.all();
    }
    EXPECT_NE(v.detailOf(m.failingCheck).find(m.detailHas), std::string::npos) << v.detailOf(m.failingCheck);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ValidateModules,
    ::testing::Values(
        BrokenModule{"HealthyCopy", VALIDATE_COPY, "", "", ""},
        // No host sends a null record: robustness beyond the contract, a warning.
        BrokenModule{"CrashesOnNullRecord", BROKEN_NULL_RECORD, "bad-input.null-records",
                     "crashed during instantiate (18) with a null viewport record", "bad-input", "warn"},
        BrokenModule{"LeavesTextureBound", BROKEN_TEXTURE_BOUND, "lifecycle.gl-state",
                     "process frame (17): texture 3 bound to GL_TEXTURE_2D on unit 0", "lifecycle"},
        BrokenModule{"LeaksProgramPerInstance", BROKEN_PROGRAM_LEAK, "leaks.gl-objects", " programs (", "leaks"},
        BrokenModule{"WritesNanPixels", BROKEN_NAN_PIXELS, "output.finite",
                     "129600 of 129600 pixels have a NaN or infinite channel, first with the defaults", "output"},
        BrokenModule{"CrashesOnQueryBeforeInitialise", BROKEN_EARLY_QUERY, "host-habits.queries-before-initialise",
                     "crashed during number of parameters (4) before initialise (34)", "host-habits"},
        BrokenModule{"CrashesOnInstanceBeforeInitialise", BROKEN_EARLY_INSTANCE,
                     "host-habits.instances-before-initialise", "crashed during instantiate (18)", "host-habits"},
        BrokenModule{"ForgetsInstancesOnInitialiseAgain", BROKEN_REINITIALISE, "host-habits.initialise-again",
                     "answered its frame with FF_FAIL", "host-habits"},
        BrokenModule{"CrashesOnDeinstantiateAfterDeinitialise", BROKEN_SHUTDOWN_ORDER, "host-habits.shutdown-order",
                     "crashed during deinstantiate (19) of instance 1 after deinitialise (2)", "host-habits"},
        // Alone: resize-every-frame compares with fresh, never resized instances, so it fails too.
        BrokenModule{"DrawsNothingWithoutResize", BROKEN_NEEDS_RESIZE, "host-habits.no-resize",
                     "at 96x54, an instance never resized draws another first frame than one resized to 96x54",
                     "host-habits.no-resize"},
        BrokenModule{"CreatesTexturePerFrame", BROKEN_OBJECT_PER_FRAME, "host-habits.resize-every-frame", "30 textures",
                     "host-habits"},
        BrokenModule{"TakesFloatInputFor255", BROKEN_FLOAT_INPUT, "inputs.formats", "RGBA16F input", "inputs"},
        BrokenModule{"IgnoresUsedSize", BROKEN_IGNORES_USED_SIZE, "inputs.used-size", "is ignored", "inputs"},
        BrokenModule{"ViewportOfInputSize", BROKEN_INPUT_VIEWPORT, "inputs.sizes", "does not cover", "inputs"},
        BrokenModule{"DrawsNothingIntoFramebufferZero", BROKEN_NO_DEFAULT_FRAMEBUFFER,
                     "host-habits.default-framebuffer", "drawn into framebuffer 0", "host-habits.default-framebuffer"},
        BrokenModule{"SharesProgramAcrossContexts", BROKEN_SHARED_PROGRAM, "host-habits.two-contexts",
                     "in context 2 of 2", "host-habits.two-contexts"},
        BrokenModule{"SharesProgramAcrossThreads", BROKEN_SHARED_PROGRAM, "host-habits.two-threads",
                     "the first frame of an instance at 96x54 differs from the same instance drawn alone by up to",
                     "host-habits.two-threads"}),
    [](const ::testing::TestParamInfo<BrokenModule>& info) { return std::string(info.param.name); });

// Modules that keep the contract, as many built on the public interface do: one relies on the
// context arriving in the default state, one answers FF_FAIL to visibility (45), written before the
// code. A whole run without --strict fails nothing for either; the first warns where it relies on
// the default state.
TEST(ValidateCommand, ContractKeepingModulesFailNothing) {
    struct Case {
        const char* name;
        const char* path;
        std::set<std::string> warns;
    };
    const Case cases[] = {
        {"relies on the default state", BROKEN_RELIES_ON_DEFAULT_STATE, {"host-habits.dirty-state"}},
        {"FF_FAIL to visibility (45)", VALIDATE_NO_VISIBILITY, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Validation v = validate(c.path, "");
        EXPECT_EQ(v.exitCode, 0) << v.all();
        EXPECT_EQ(v.checks, kAllChecks) << v.all();
        EXPECT_TRUE(v.failed.empty()) << v.all();
        EXPECT_EQ(v.warned, c.warns) << v.all();
    }
}

// The crash is named by the call the plugin died in, and the run goes on to the checks after it.
TEST(ValidateCommand, CrashNamesTheCallAndTheRunGoesOn) {
    const Validation v = validate(BROKEN_NULL_RECORD, "");
    const std::string detail = v.detailOf("bad-input.null-records");
    EXPECT_NE(detail.find("with a null"), std::string::npos) << detail;
    EXPECT_NE(detail.find("null viewport record"), std::string::npos) << detail;
    EXPECT_EQ(v.detailOf("timing.frame").find("(no such check)"), std::string::npos);
}

// The framework's test plugin draws a colour of its own whatever the input: a warning, which passes
// unless --strict. It has a text parameter, so the 1 MiB text really goes in.
TEST(ValidateCommand, WarningsPassUnlessStrict) {
    const Validation lenient = validate(FX_TEST_PLUGIN, "");
    EXPECT_EQ(lenient.exitCode, 0) << lenient.all();
    EXPECT_EQ(lenient.verdict, "warn");
    EXPECT_TRUE(lenient.failed.empty()) << lenient.all();
    EXPECT_EQ(lenient.warned, std::set<std::string>{"output.follows-input"}) << lenient.all();
    EXPECT_NE(lenient.detailOf("bad-input.long-text").find("1 text parameter took a 1 MiB text"), std::string::npos)
        << lenient.all();

    const Validation strict = validate(FX_TEST_PLUGIN, "--strict");
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_EQ(strict.verdict, "fail");
    EXPECT_TRUE(strict.failed.empty()) << strict.all();
}

TEST(ValidateCommand, TextReport) {
    // The healthy copy effect passes; the text form lists every check and ends with the verdict.
    const tool_test::RunResult text =
        run(shellQuote(GLINTARY_TOOL) + " validate " + shellQuote(VALIDATE_COPY) + " --seconds 1");
    EXPECT_EQ(text.exitCode, 0) << text.out << text.err;
    EXPECT_NE(text.out.find("  PASS  identity.info"), std::string::npos) << text.out;
    const std::string summary = kHeapMeasured ? std::to_string(kAllChecks) + " passed, 0 warned"
                                              : std::to_string(kAllChecks - 1) + " passed, 1 noted, 0 warned";
    EXPECT_NE(text.out.find(std::to_string(kAllChecks) + " checks: " + summary + ", 0 failed: PASS\n"),
              std::string::npos)
        << text.out;
}

// --only runs the units of the named groups, whole, in the report's order, each once: a prefix up
// to a dot, a check's name and a unit's name all select.
TEST(ValidateCommand, OnlyRunsTheNamedGroups) {
    const Validation v =
        validate(VALIDATE_COPY, "--strict --only host-habits.shutdown-order,inputs,identity.info,leaks");
    EXPECT_EQ(v.exitCode, 0) << v.all() << v.err;
    std::vector<std::string> names;
    for (const auto& [name, detail] : v.details) names.push_back(name);
    // identity.info runs its whole unit, which also reports how the module gets its GL entry points;
    // the units that need an instance bring the instance probe.
    EXPECT_EQ(names, (std::vector<std::string>{"identity.gl-entry-points", "identity.info", "identity.extended-info",
                                               "identity.initialise", "identity.instance", "leaks.gl-objects",
                                               "leaks.heap", "host-habits.shutdown-order", "inputs.formats",
                                               "inputs.used-size", "inputs.sizes"}));
}

TEST(ValidateCommand, UsageAndUnusableModules) {
    struct Case {
        const char* name;
        std::string arguments;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"unknown option", "--frobnicate", 2, "unknown option '--frobnicate'"},
        {"seconds not a number", shellQuote(GLINTARY_MODULE) + " --seconds ten", 2, "--seconds takes a number"},
        {"two modules", "a.so b.so", 2, "one module at a time"},
        {"unknown group", shellQuote(GLINTARY_MODULE) + " --only inputs,frobnicate", 2,
         "no check or group named 'frobnicate'"},
        {"half a group name", shellQuote(GLINTARY_MODULE) + " --only host-hab", 2,
         "no check or group named 'host-hab'"},
        {"empty group", shellQuote(GLINTARY_MODULE) + " --only inputs,", 2, "--only has an empty group"},
        {"missing file", "/nonexistent/plugin.so", 1, "/nonexistent/plugin.so"},
        {"not a plugin", shellQuote(NOT_A_PLUGIN), 1, "exports no plugMain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tool_test::RunResult result = run(shellQuote(GLINTARY_TOOL) + " validate " + c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
        // A module that cannot be used is the report's one failed check; usage errors go to stderr.
        const std::string& said = c.exitCode == 1 ? result.out : result.err;
        EXPECT_NE(said.find(c.message), std::string::npos) << result.out << result.err;
    }
}

}  // namespace
