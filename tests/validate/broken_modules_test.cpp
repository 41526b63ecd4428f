// Every check of `glintary validate` that a broken module proves: each module below is broken in
// one way a plugin author really gets it wrong, and the whole run (all checks) must fail exactly
// the checks listed for it (and warn the ones listed), the aimed one with a detail that names the
// fault. Any other check the fault also trips is listed with it.
#include "validation_run.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using validate_test::kAllChecks;
using validate_test::kHeapMeasured;
using validate_test::Validation;

// A run of every check (or of `only`).
Validation validateAll(const std::string& module, const std::string& only = "") {
    return validate_test::runValidate(module, "--strict --seconds 2" + (only.empty() ? "" : " --only " + only));
}

struct BrokenModule {
    const char* name;
    const char* path;
    const char* aimedCheck;            // the check the fault is aimed at
    const char* detailHas;             // words of its detail that name the fault
    std::set<std::string> alsoFails;   // other checks the same fault fails
    std::set<std::string> warns = {};  // checks the same fault makes warn
};

void PrintTo(const BrokenModule& m, std::ostream* out) { *out << m.name; }

class ValidateBrokenModules : public ::testing::TestWithParam<BrokenModule> {};

TEST_P(ValidateBrokenModules, FailTheAimedCheck) {
    const BrokenModule& m = GetParam();
    const Validation v = validateAll(m.path);
    ASSERT_EQ(v.checks, kAllChecks) << v.all();
    std::set<std::string> fails = m.alsoFails;
    fails.insert(m.aimedCheck);
    std::set<std::string> notes;
    // Under a sanitizer leaks.heap is a note for every module, the leaking one included.
    if (!kHeapMeasured) {
        fails.erase("leaks.heap");
        notes.insert("leaks.heap");
    }
    EXPECT_EQ(v.exitCode, fails.empty() ? 0 : 1) << v.all();
    EXPECT_EQ(v.failed, fails) << v.all();
    EXPECT_EQ(v.warned, m.warns) << v.all();
    EXPECT_EQ(v.noted, notes) << v.all();
    if (fails.count(m.aimedCheck))
        EXPECT_NE(v.detailOf(m.aimedCheck).find(m.detailHas), std::string::npos) << v.detailOf(m.aimedCheck);
    else
        EXPECT_NE(v.detailOf(m.aimedCheck).find("not measured"), std::string::npos) << v.detailOf(m.aimedCheck);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ValidateBrokenModules,
    ::testing::Values(
        BrokenModule{"InfoOnlyAfterInitialise",
                     BROKEN_INFO_FROM_INITIALISE,
                     "identity.info",
                     "information (0) answered no record",
                     {},
                     // Without the record the host cannot tell a source: it takes it for an effect.
                     {"output.follows-input"}},
        BrokenModule{"ExtendedDataAtNull",
                     BROKEN_EXTENDED_DATA_NULL,
                     "identity.extended-info",
                     "extended data of 64 bytes at a null pointer",
                     {}},
        BrokenModule{"InitialisesOnlyOnce",
                     BROKEN_INITIALISE_ONCE,
                     "identity.initialise",
                     "initialise (34) after deinitialise (2) answered FF_FAIL",
                     {}},
        BrokenModule{"ColourWithoutBlue",
                     BROKEN_COLOUR_MISSING_BLUE,
                     "parameters.colour-triples",
                     "'Tint' (1): a red entry not followed by green and blue",
                     {}},
        BrokenModule{"ClampsUnknownIndex",
                     BROKEN_CLAMPED_INDEX,
                     "parameters.out-of-range",
                     "display (7) of unknown index 1 answered",
                     {}},
        BrokenModule{"CrashesOnNullInstance",
                     BROKEN_NULL_INSTANCE,
                     "bad-input.null-instance",
                     "crashed during process OpenGL (17) with a null instance",
                     {}},
        BrokenModule{
            "CrashesOnUnknownCode", BROKEN_UNKNOWN_CODES, "bad-input.unknown-codes", "crashed during code 1", {}},
        BrokenModule{"CrashesOnUnclampedGain",
                     BROKEN_UNCLAMPED_GAIN,
                     "bad-input.hostile-values",
                     "crashed during set 'Gain' (0) to nan",
                     {}},
        BrokenModule{"OverrunsOnLongText",
                     BROKEN_LONG_TEXT,
                     "bad-input.long-text",
                     "crashed during set parameter (8): a 1 MiB text into 'Title' (1)",
                     {}},
        BrokenModule{"LeavesGlErrorPending",
                     BROKEN_GL_ERROR,
                     "lifecycle.gl-errors",
                     "process OpenGL (17) at 64x36: process frame (17): pending GL error: GL_INVALID_ENUM",
                     {"host-habits.default-framebuffer"}},
        BrokenModule{"LeaksHeapPerInstance", BROKEN_HEAP_LEAK, "leaks.heap", "every create/destroy cycle", {}},
        BrokenModule{"SharesGainAcrossInstances",
                     BROKEN_SHARED_STATE,
                     "stability.interleaved",
                     "differs from its render alone",
                     {}},
        BrokenModule{"NeverPremultipliesBack",
                     BROKEN_UNPREMULTIPLIED,
                     "output.premultiplied",
                     "have a colour above their alpha",
                     {}}),
    [](const ::testing::TestParamInfo<BrokenModule>& info) { return std::string(info.param.name); });

// GL objects left alive hold driver memory, so the heap grows with them: one fault, failed by
// leaks.gl-objects; leaks.heap says so in a note instead of failing it again.
TEST(ValidateLeaks, HeapHeldByLeftGlObjectsIsANote) {
    const Validation v = validateAll(BROKEN_PROGRAM_LEAK, "leaks");
    EXPECT_EQ(v.failed, std::set<std::string>{"leaks.gl-objects"}) << v.all();
    EXPECT_EQ(v.noted, std::set<std::string>{"leaks.heap"}) << v.all();
    EXPECT_NE(v.detailOf("leaks.heap")
                  .find(kHeapMeasured ? "not judged apart from the GL objects left alive" : "not measured"),
              std::string::npos)
        << v.all();
}

}  // namespace
