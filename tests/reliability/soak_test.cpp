// The soak: cycles of create, ten frames, resize, a frame at the new size and destroy on the
// shipped module. Afterwards no GL object of the plugin may be alive and no call may have failed
// or broken the context contract; in the sanitizer build LeakSanitizer checks the heap at exit.
// CI runs 50 cycles; GLINTARY_SOAK_CYCLES=1000 is the long run (scripts/soak.sh), whose resident
// memory figures the benchmark glintary_bench --benchmark_filter=Soak measures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "effect/GlintaryParameters.h"
#include "host/drivers/soak.h"
#include "tests/reliability/reliability_support.h"

namespace {

int soakCycles() {
    const char* text = std::getenv("GLINTARY_SOAK_CYCLES");
    const int cycles = text ? std::atoi(text) : 0;
    return cycles > 0 ? cycles : 50;
}

TEST(Soak, CyclesOfCreateFramesResizeDestroyLeaveNoGlObjectBehind) {
    auto session = reliability::openSession(GLINTARY_MODULE_PATH);
    ASSERT_TRUE(session);

    host::drivers::SoakOptions options;
    options.cycles = soakCycles();
    options.onCycle = [&](int cycle, size_t resident) {
        if (cycle == 10 || cycle % 100 == 0 || cycle == options.cycles)
            std::printf("soak cycle %d: resident %.1f MiB\n", cycle, static_cast<double>(resident) / (1 << 20));
    };
    const host::drivers::SoakReport report = host::drivers::runSoak(*session, options);

    EXPECT_EQ(report.cycles, options.cycles);
    EXPECT_EQ(report.failedCalls, 0);
    EXPECT_EQ(report.violationCount, 0u);
    for (const std::string& line : report.violations) ADD_FAILURE() << line;
    ASSERT_TRUE(report.censusTaken);
    EXPECT_EQ(report.leftover.total(), 0u) << "alive after the last cycle: " << report.leftover.describe();
    std::printf("soak: resident after cycle 10: %.1f MiB, after cycle %d: %.1f MiB (%+.2f %%)\n",
                static_cast<double>(report.residentAfterTenth) / (1 << 20), report.cycles,
                static_cast<double>(report.residentAfterLast) / (1 << 20), report.residentGrowthPercent());
}

// The soak's every-layer setting names the parameters; the module must know each name, or the
// soak would quietly run its defaults only.
TEST(Soak, EveryLayerSettingReachesTheModulesOwnParameters) {
    auto session = reliability::openSession(GLINTARY_MODULE_PATH);
    ASSERT_TRUE(session);
    std::vector<std::string> missing;
    const auto values = host::drivers::valuesByIndex(*session, host::drivers::glintaryEveryLayer(), &missing);
    EXPECT_TRUE(missing.empty()) << "unknown to the module: " << missing.front();
    const auto named = host::drivers::glintaryEveryLayer();
    ASSERT_EQ(values.size(), named.size());
    for (size_t i = 0; i < named.size(); ++i) {
        EXPECT_EQ(values[i].first, static_cast<uint32_t>(glintary::parameterIndex(named[i].name))) << named[i].name;
        EXPECT_EQ(values[i].second, named[i].value) << named[i].name;
    }
    std::vector<std::string> unknown;
    EXPECT_TRUE(host::drivers::valuesByIndex(*session, {{"No Such Control", 1.0f}}, &unknown).empty());
    EXPECT_EQ(unknown, std::vector<std::string>{"No Such Control"});
}

}  // namespace
