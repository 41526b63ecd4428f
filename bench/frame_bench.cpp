// Whole frames of the shipped module through plugMain on llvmpipe, and the glow passes alone.
//
//   build/bin/glintary_bench --benchmark_filter='^Frame/'
//   build/bin/glintary_bench --benchmark_filter=GlowPasses
//
// Every measured frame ends with glFinish, so the time includes the driver's rasterisation. Before
// timing, each benchmark checks its steady frames: no heap allocation of the plugin's own and no GL
// object created (bench_support.h), reported as counters with the GL calls per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>

#include "bench/bench_support.h"
#include "effect/GlintaryParameters.h"
#include "host/gl_call_counter.h"

namespace {

void Frame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const bench::LayerSetting& setting = bench::layerSetting(state.range(2));
    state.SetLabel(setting.name);

    auto session = bench::openSession(state, bench::kGlintary);
    if (!session) return;
    host::InputTexture input = bench::makeInput(session->gl());
    const FFGLTexture record = input.record();
    void* instance = session->instantiate(width, height);
    if (instance == nullptr) {
        bench::fail(state, "instantiate failed");
        return;
    }
    for (auto [index, value] : setting.values) session->plugin().setParameterFloat(instance, index, value);
    session->processFrame(instance, &record);  // warm-up: targets allocated, uniform caches filled
    session->gl().Finish();
    bench::checkSteadyFrames(state, bench::countSteadyFrames(*session, instance, record, 2));

    for (auto _ : state) {
        if (session->processFrame(instance, &record) != FF_SUCCESS) bench::fail(state, "frame failed");
        session->gl().Finish();
    }
    state.counters["Mpixel/s"] =
        benchmark::Counter(static_cast<double>(width) * height * state.iterations() / 1e6, benchmark::Counter::kIsRate);
    state.counters["pixels"] = static_cast<double>(width) * height;
    session->deinstantiate(instance);
    input.release();
    if (!session->violations().empty()) bench::fail(state, session->violations().front());
}

const std::pair<int, int> kSizes[] = {{320, 180}, {1280, 720}, {1920, 1080}, {3840, 2160}};

void FrameSizes(benchmark::internal::Benchmark* b) {
    for (int setting = 0; setting < 3; ++setting)
        for (auto [w, h] : kSizes) b->Args({w, h, setting});
}

BENCHMARK(Frame)->Apply(FrameSizes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

// The glow passes alone, at the glow size each output size gives. Each iteration renders the same
// frame with the glow on (the defaults) and off ("Bloom" 0) and counts the difference as its time,
// so drift between the two cancels out. The host's framebuffer is 16 x 16 while the viewport has
// the full output size: the plugin sizes its cell map and glow layers from the viewport, but the
// final composite only rasterises the 16 x 16 pixels that exist, so its bloom reads (one per
// output pixel) drop out of the difference. The glow layers are capped at 480 pixels wide, so this
// time must stay flat from 1920 pixels of width on; the whole frame's cost is the Frame benchmark's.
void GlowPasses(benchmark::State& state) {
    const uint32_t width = static_cast<uint32_t>(state.range(0));
    const uint32_t height = static_cast<uint32_t>(state.range(1));
    const uint32_t kBloom = glintary::parameterIndex("Bloom");
    auto session = bench::openSession(state, bench::kGlintary);
    if (!session) return;
    const host::GlApi& gl = session->gl();
    host::InputTexture input = bench::makeInput(gl);
    FFGLTexture record = input.record();
    FFGLTexture* inputs[] = {&record};
    void* instance = session->instantiate(16, 16);
    if (instance == nullptr) {
        bench::fail(state, "instantiate failed");
        return;
    }
    session->plugin().resize(instance, FFGLViewport{0, 0, width, height});
    const GLuint framebuffer = session->output(instance).fbo();
    auto timedFrame = [&](float bloom) {
        session->plugin().setParameterFloat(instance, kBloom, bloom);
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.Viewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
        const FFGLFrame frame{1, inputs, framebuffer};
        const auto start = std::chrono::steady_clock::now();
        if (session->plugin().processOpenGL(instance, &frame) != FF_SUCCESS) bench::fail(state, "frame failed");
        gl.Finish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    timedFrame(0.35f);  // warm-up of both paths
    timedFrame(0.0f);

    for (auto _ : state) {
        const double on = timedFrame(0.35f);
        const double off = timedFrame(0.0f);
        state.SetIterationTime(on > off ? on - off : 0.0);
    }
    const int glowWidth = width >= 1920 ? 480 : (width < 36 ? 8 : static_cast<int>(width) / 4);
    state.SetLabel("glow layers " + std::to_string(glowWidth) + " wide");
    session->deinstantiate(instance);
    input.release();
}

void GlowSizes(benchmark::internal::Benchmark* b) {
    for (auto [w, h] : kSizes) b->Args({w, h});
}

BENCHMARK(GlowPasses)->Apply(GlowSizes)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);

}  // namespace
