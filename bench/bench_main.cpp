// The benchmark runner: Google Benchmark's, with an exit status of 1 when any benchmark's own
// check failed (a steady frame that allocated or created GL objects, a soak that grew).
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return bench::failures() > 0 ? 1 : 0;
}
