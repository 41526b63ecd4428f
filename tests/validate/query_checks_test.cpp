// The queries.* checks (and the usage and range rules of parameters.table) against modules that answer the
// newer queries: each broken module fails exactly the check aimed at its fault, with a detail that
// names the parameter and the answer; the modules that answer them right pass them all.
#include "validation_run.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using validate_test::Validation;

// The group of checks these modules are about; the instance probe comes along.
Validation validateQueries(const std::string& module) {
    return validate_test::runValidate(module, "--strict --only queries,parameters");
}

const std::set<std::string> kQueryChecks = {
    "identity.instance",  "parameters.table",        "parameters.colour-triples", "parameters.out-of-range",
    "queries.visibility", "queries.display-names",   "queries.separators",        "queries.file-extensions",
    "queries.thumbnail",  "queries.parameter-events"};

struct QueryModule {
    const char* name;
    const char* path;
    const char* check;    // the one check that fails (or warns); "" for a module that answers right
    const char* verdict;  // "fail" or "warn"
    const char* detailHas;
};

void PrintTo(const QueryModule& m, std::ostream* out) { *out << m.name; }

class ValidateQueries : public ::testing::TestWithParam<QueryModule> {};

TEST_P(ValidateQueries, FlagExactlyTheAimedCheck) {
    const QueryModule& m = GetParam();
    const Validation v = validateQueries(m.path);
    std::set<std::string> reported;
    for (const auto& [name, verdict] : v.verdicts) reported.insert(name);
    ASSERT_EQ(reported, kQueryChecks) << v.all();
    const std::set<std::string> flagged = *m.check ? std::set<std::string>{m.check} : std::set<std::string>{};
    const std::string verdict = m.verdict;
    EXPECT_EQ(v.exitCode, flagged.empty() ? 0 : 1) << v.all();  // --strict: a warning fails the run too
    EXPECT_EQ(v.failed, verdict == "fail" ? flagged : std::set<std::string>{}) << v.all();
    EXPECT_EQ(v.warned, verdict == "warn" ? flagged : std::set<std::string>{}) << v.all();
    if (*m.check) {
        EXPECT_NE(v.detailOf(m.check).find(m.detailHas), std::string::npos) << v.detailOf(m.check);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ValidateQueries,
    ::testing::Values(QueryModule{"AnswersRight", VALIDATE_QUERIES, "", "", ""},
                      QueryModule{"ChangingModule", HOST_TEST_CHANGING, "", "", ""},
                      QueryModule{"SpectrumModule", HOST_TEST_SPECTRUM, "", "", ""},
                      QueryModule{"EventsModule", HOST_TEST_EVENTS, "", "", ""},
                      QueryModule{"RawInterfaceModule", RAW_INTERFACE_MODULE, "", "", ""},
                      QueryModule{"ShippedEffect", GLINTARY_MODULE, "", "", ""},
                      QueryModule{"VisibilityTwo", BROKEN_VISIBILITY, "queries.visibility", "fail",
                                  "visibility (45) of 'Clip' (2) answered 2, not FF_TRUE or FF_FALSE"},
                      QueryModule{"DisplayNamePastBuffer", BROKEN_DISPLAY_NAME, "queries.display-names", "fail",
                                  "display name (51) of 'Gain' (0) wrote byte 4 past the 4 bytes it was allowed"},
                      QueryModule{"SeparatorPastElements", BROKEN_SEPARATOR, "queries.separators", "fail",
                                  "'Mode' (1): separator 0 (48) answered element 5, outside 0..3"},
                      QueryModule{"ExtensionWithDot", BROKEN_FILE_EXTENSION, "queries.file-extensions", "fail",
                                  "'Clip' (2): file extension 0 (44) '.png' starts with a dot"},
                      QueryModule{"ThumbnailPastBuffer", BROKEN_THUMBNAIL, "queries.thumbnail", "fail",
                                  "thumbnail (42) of 2x2 wrote byte 16 past its 16 bytes"},
                      QueryModule{"EventsPastCapacity", BROKEN_PARAMETER_EVENTS, "queries.parameter-events", "fail",
                                  "parameter events (46) answered 3 events into 2 records"},
                      QueryModule{"FftUsageOnFloat", BROKEN_USAGE, "parameters.table", "fail",
                                  "'Gain' (0): usage (32) answered FFT for a parameter that is not a buffer"},
                      // Answering the record's address where FF_SUCCESS belongs is shown as it came.
                      QueryModule{"RangeAnswersPointer", BROKEN_RANGE_POINTER, "parameters.table", "warn",
                                  "'Gain' (0): range (41) answered 0x"},
                      QueryModule{"DefaultOutsideRange", BROKEN_DEFAULT_RANGE, "parameters.table", "warn",
                                  "'Gain' (0): the default 1.5 lies outside its range 0 .. 1 (hosts clamp it)"}),
    [](const ::testing::TestParamInfo<QueryModule>& info) { return std::string(info.param.name); });

// Modules written before code 45 answer FF_FAIL to it for every index: the normal answer to a query a
// module does not implement, after which a host shows every parameter (as for code 51). Not a fault,
// also under --strict.
TEST(ValidateQueries, VisibilityFfFailShowsEveryParameter) {
    const Validation v = validateQueries(VALIDATE_NO_VISIBILITY);
    EXPECT_EQ(v.exitCode, 0) << v.all();
    EXPECT_TRUE(v.failed.empty()) << v.all();
    EXPECT_TRUE(v.warned.empty()) << v.all();
    EXPECT_EQ(v.verdictOf("queries.visibility"), "pass") << v.all();
    EXPECT_NE(v.detailOf("queries.visibility").find("answers FF_FAIL for every parameter"), std::string::npos)
        << v.all();
    EXPECT_NE(v.detailOf("queries.visibility").find("a host shows every parameter"), std::string::npos) << v.all();
}

// A module written from the interface alone: its 40 display names come through an instance, its 40
// display-name events at a 16-byte stride are read within the records given, its 4x2 thumbnail is
// written within 32 bytes.
TEST(ValidateQueries, ReadAModuleWrittenFromTheInterfaceAloneAsHostsDo) {
    const Validation v = validateQueries(RAW_INTERFACE_MODULE);
    EXPECT_EQ(v.exitCode, 0) << v.all();
    struct Detail {
        const char* check;
        const char* has;
    };
    for (const Detail& d : {Detail{"queries.display-names", "40 display names of an instance"},
                            Detail{"queries.thumbnail", "a thumbnail of 4x2"},
                            Detail{"queries.parameter-events", "events within the records given"}})
        EXPECT_NE(v.detailOf(d.check).find(d.has), std::string::npos) << d.check << ": " << v.detailOf(d.check);
}

}  // namespace
