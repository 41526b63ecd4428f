// host-habits.dirty-state run as a user runs it: a module that keeps the contract but draws under
// whatever scissor, masks, tests and samplers the host left set gets a warning naming the state (a
// failure only with --strict); our plugin passes it and every other host-habit check.
#include "validation_run.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using validate_test::Validation;

Validation validateOnly(const std::string& module, const std::string& groups) {
    return validate_test::runValidate(module, "--strict --only " + groups);
}

constexpr const char* kCheck = "host-habits.dirty-state";

TEST(DirtyStateCheck, ModuleRelyingOnTheDefaultsWarnsNamingTheState) {
    const Validation r = validateOnly(BROKEN_RELIES_ON_DEFAULT_STATE, kCheck);
    EXPECT_EQ(r.exitCode, 1) << r.all();  // --strict: the warning fails the run
    EXPECT_TRUE(r.failed.empty()) << r.all();
    EXPECT_EQ(r.warned, std::set<std::string>{kCheck}) << r.all();
    // The JSON detail names every state the module is off under, each with how far its frame is off.
    const std::string detail = r.detailOf(kCheck);
    for (const char* state : {"with a scissor box", "with a colour mask", "with polygon mode GL_LINE",
                              "with sampler objects", "with a depth test", "with a stencil test", "with every state"})
        EXPECT_NE(detail.find(state), std::string::npos) << state << " in: " << detail;
    EXPECT_NE(detail.find("differs from a clean host's by up to"), std::string::npos) << detail;

    const Validation lenient =
        validate_test::runValidate(BROKEN_RELIES_ON_DEFAULT_STATE, "--only " + std::string(kCheck));
    EXPECT_EQ(lenient.exitCode, 0) << lenient.all();
    EXPECT_EQ(lenient.verdict, "warn") << lenient.all();
}

TEST(DirtyStateCheck, HealthyCopyEffectPasses) {
    const Validation r = validateOnly(VALIDATE_COPY, kCheck);
    EXPECT_EQ(r.exitCode, 0) << r.all();
    EXPECT_EQ(r.verdictOf(kCheck), "pass") << r.all();
}

TEST(DirtyStateCheck, ShippedEffectPassesEveryHostHabit) {
    const Validation r = validateOnly(GLINTARY_MODULE, "host-habits");
    EXPECT_EQ(r.exitCode, 0) << r.all();
    EXPECT_TRUE(r.failed.empty()) << r.all();
    EXPECT_EQ(r.verdict, "pass") << r.all();
}

}  // namespace
