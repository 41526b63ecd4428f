// Instance creation: Glintary's four programs compiled and linked, next to the passthrough's one
// trivial program, and the same up to the end of the first frame (llvmpipe compiles a program's
// machine code on its first draw). Mesa keeps compiled programs in a disk cache; for the cost of a
// real compile, turn it off:
//
//   MESA_SHADER_CACHE_DISABLE=true build/bin/glintary_bench --benchmark_filter=Create
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

namespace {

void Create(benchmark::State& state, bool withFirstFrame) {
    const int64_t module = state.range(0);
    state.SetLabel(bench::moduleName(module));
    auto session = bench::openSession(state, module);
    if (!session) return;
    host::InputTexture input = bench::makeInput(session->gl());
    const FFGLTexture record = input.record();
    for (auto _ : state) {
        void* instance = session->instantiate(64, 36);
        if (instance == nullptr) {
            bench::fail(state, "instantiate failed");
            break;
        }
        if (withFirstFrame) session->processFrame(instance, &record);
        session->gl().Finish();
        state.PauseTiming();
        session->deinstantiate(instance);
        state.ResumeTiming();
    }
    input.release();
}

void CreateInstance(benchmark::State& state) { Create(state, false); }
void CreateAndFirstFrame(benchmark::State& state) { Create(state, true); }

BENCHMARK(CreateInstance)
    ->Arg(bench::kGlintary)
    ->Arg(bench::kPassthrough)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(CreateAndFirstFrame)
    ->Arg(bench::kGlintary)
    ->Arg(bench::kPassthrough)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
