// The plugin's own cost per frame, where rasterisation is negligible (a 64 x 36 output): the time
// the host thread spends inside plugMain for one frame and the GL calls it makes, for Glintary with
// the defaults and with every layer on, next to a minimal passthrough effect on the same framework
// (one program that copies the input). The passthrough's figures are the framework's fixed cost.
// Steady frames must not allocate or create GL objects (bench_support.h): CI runs this benchmark
// briefly for that check.
//
//   build/bin/glintary_bench --benchmark_filter=FrameCost
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>

#include "bench/bench_support.h"

namespace {

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

void FrameCost(benchmark::State& state) {
    const int64_t module = state.range(0);
    const bench::LayerSetting& setting = bench::layerSetting(state.range(1));
    state.SetLabel(std::string(bench::moduleName(module)) + ", " + setting.name);

    auto session = bench::openSession(state, module);
    if (!session) return;
    host::InputTexture input = bench::makeInput(session->gl());
    const FFGLTexture record = input.record();
    void* instance = bench::instantiateCounted(state, *session, 64, 36);
    if (instance == nullptr) return;
    if (module == bench::kGlintary)
        for (auto [index, value] : setting.values) session->plugin().setParameterFloat(instance, index, value);
    session->processFrame(instance, &record);  // warm-up: targets, uniform caches, shader variants
    session->gl().Finish();
    bench::checkSteadyFrames(state, bench::countSteadyFrames(*session, instance, record, 4));

    double cpu = 0.0;
    for (auto _ : state) {
        const double cpuStart = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        session->processFrame(instance, &record);
        const auto end = std::chrono::steady_clock::now();
        cpu += threadCpuSeconds() - cpuStart;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        session->gl().Finish();  // rasterisation, outside the measured call
    }
    state.counters["thread_cpu_us"] = 1e6 * cpu / static_cast<double>(state.iterations());
    session->deinstantiate(instance);
    input.release();
    if (!session->violations().empty()) bench::fail(state, session->violations().front());
}

BENCHMARK(FrameCost)
    ->Args({bench::kGlintary, 0})
    ->Args({bench::kGlintary, 2})
    ->Args({bench::kPassthrough, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->MinTime(0.5);

}  // namespace
