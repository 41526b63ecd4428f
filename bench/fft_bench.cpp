// The real transform behind the FFT buffers' spectrum, at the sizes the feed hands it: 2N samples
// for a buffer of N bins, N from 64 to 4096 (the audio tests' buffers hold 64 to 512). kissfft
// (BSD-3-clause) is what the tools link; FFTW (GPL-2+) is timed beside it when its development
// package is installed, so the choice between the two can be made again on any machine.
// Spectrum/N times the whole AudioSpectrum::compute (window, transform, magnitudes).
#include <benchmark/benchmark.h>
#include <kiss_fftr.h>

#include <cmath>
#include <vector>

#include "media/audio_spectrum.h"

#ifdef GLINTARY_BENCH_FFTW
#include <fftw3.h>
#endif

namespace {

std::vector<float> noise(int count) {
    std::vector<float> samples(count);
    unsigned state = 12345u;
    for (float& s : samples) {
        state = state * 1664525u + 1013904223u;
        s = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    }
    return samples;
}

void sizes(benchmark::internal::Benchmark* b) { b->RangeMultiplier(2)->Range(64, 4096)->ArgName("bins"); }

void KissFftReal(benchmark::State& state) {
    const int n = 2 * static_cast<int>(state.range(0));
    const std::vector<float> in = noise(n);
    std::vector<kiss_fft_cpx> out(n / 2 + 1);
    kiss_fftr_cfg plan = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    for (auto _ : state) {
        kiss_fftr(plan, in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    kiss_fftr_free(plan);
}
BENCHMARK(KissFftReal)->Apply(sizes);

#ifdef GLINTARY_BENCH_FFTW
// As the tools used it: FFTW_ESTIMATE, planned when a buffer's size is first seen.
void FftwReal(benchmark::State& state) {
    const int n = 2 * static_cast<int>(state.range(0));
    float* in = fftwf_alloc_real(n);
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    const std::vector<float> samples = noise(n);
    std::copy(samples.begin(), samples.end(), in);
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
    }
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}
BENCHMARK(FftwReal)->Apply(sizes);
#endif

void Spectrum(benchmark::State& state) {
    tools::AudioSpectrum spectrum(static_cast<int>(state.range(0)));
    const std::vector<float> samples = noise(spectrum.windowSamples());
    std::vector<float> magnitudes(spectrum.bins());
    for (auto _ : state) {
        spectrum.compute(samples.data(), magnitudes.data());
        benchmark::DoNotOptimize(magnitudes.data());
    }
}
BENCHMARK(Spectrum)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
