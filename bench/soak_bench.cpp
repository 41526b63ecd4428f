// Resident memory over a soak (host/drivers/soak.h): cycles of create, ten frames, resize, a frame
// and destroy. The resident size after the last cycle must stay within 5 % of its size after the
// tenth; a larger growth fails the benchmark. GL objects left behind fail it as well.
//
//   build/bin/glintary_bench --benchmark_filter=Soak/1000     (scripts/soak.sh)
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "host/drivers/soak.h"

namespace {

constexpr double kMaxResidentGrowthPercent = 5.0;

void Soak(benchmark::State& state) {
    auto session = bench::openSession(state, bench::kGlintary);
    if (!session) return;
    host::drivers::SoakOptions options;
    options.cycles = static_cast<int>(state.range(0));
    host::drivers::SoakReport report;
    for (auto _ : state) report = host::drivers::runSoak(*session, options);

    const double mib = 1.0 / (1 << 20);
    state.counters["resident_after_10_MiB"] = static_cast<double>(report.residentAfterTenth) * mib;
    state.counters["resident_after_last_MiB"] = static_cast<double>(report.residentAfterLast) * mib;
    state.counters["growth_%"] = report.residentGrowthPercent();
    if (report.failedCalls > 0 || report.violationCount > 0)
        bench::fail(state, "calls failed or broke the context contract during the soak");
    else if (report.leftover.total() > 0)
        bench::fail(state, "GL objects left after the soak: " + report.leftover.describe());
    else if (report.residentAfterTenth == 0)
        bench::fail(state, "the resident size cannot be read on this platform");
    else if (report.residentGrowthPercent() > kMaxResidentGrowthPercent)
        bench::fail(state, "resident memory grew by more than 5 % after the tenth cycle");
}

BENCHMARK(Soak)->Arg(50)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
