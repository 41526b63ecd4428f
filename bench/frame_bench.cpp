// Whole frames and instance creation of the shipped module through plugMain on llvmpipe.
//
//   build/bin/glintary_bench --benchmark_filter=Frame
//   build/bin/glintary_bench --benchmark_filter=Create
//
// Every measured frame ends with glFinish, so the time includes the driver's rasterisation.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/host_session.h"

namespace {

struct LayerSetting {
    const char* name;
    std::vector<std::pair<uint32_t, float>> values;  // FFGL index, value
};

// Parameter indices of the module, as a host sees them.
enum : uint32_t { kSparkles = 15, kBloom = 19, kRimLight = 20, kLightRays = 24, kHaloRing = 27 };

const LayerSetting kSettings[] = {
    {"defaults", {}},
    {"glow off", {{kBloom, 0.0f}, {kLightRays, 0.0f}}},
    {"every layer", {{kSparkles, 1.0f}, {kRimLight, 3.0f}, {kBloom, 3.0f}, {kLightRays, 3.0f}, {kHaloRing, 2.0f}}},
};

std::unique_ptr<host::HostSession> openSession(benchmark::State& state) {
    std::string error;
    auto session = host::HostSession::open(GLINTARY_MODULE_PATH, &error);
    if (!session) state.SkipWithError(error.c_str());
    return session;
}

// A 1280 x 720 picture with gradients and hard edges, the same for every output size.
host::InputTexture makeInput(const host::GlApi& gl) {
    const int w = 1280, h = 720;
    std::vector<uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / w);
            p[1] = static_cast<uint8_t>(y * 255 / h);
            p[2] = ((x / 80 + y / 80) % 2) ? 230 : 20;
            p[3] = 255;
        }
    host::InputTexture input;
    input.create(gl, w, h, w, h, GL_RGBA8, pixels.data());
    return input;
}

void Frame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const LayerSetting& setting = kSettings[state.range(2)];
    state.SetLabel(setting.name);

    auto session = openSession(state);
    if (!session) return;
    host::InputTexture input = makeInput(session->gl());
    FFGLTexture record = input.record();
    void* instance = session->instantiate(width, height);
    if (instance == nullptr) {
        state.SkipWithError("instantiate failed");
        return;
    }
    for (auto [index, value] : setting.values) session->plugin().setParameterFloat(instance, index, value);
    session->processFrame(instance, &record);  // warm-up: targets allocated, uniform caches filled
    session->gl().Finish();

    for (auto _ : state) {
        if (session->processFrame(instance, &record) != FF_SUCCESS) state.SkipWithError("frame failed");
        session->gl().Finish();
    }
    state.counters["Mpixel/s"] =
        benchmark::Counter(static_cast<double>(width) * height * state.iterations() / 1e6, benchmark::Counter::kIsRate);
    session->deinstantiate(instance);
    input.release();
    if (!session->violations().empty()) state.SkipWithError(session->violations().front().c_str());
}

void FrameSizes(benchmark::internal::Benchmark* b) {
    const std::pair<int, int> sizes[] = {{320, 180}, {1280, 720}, {1920, 1080}, {3840, 2160}};
    for (int setting = 0; setting < 3; ++setting)
        for (auto [w, h] : sizes) b->Args({w, h, setting});
}

BENCHMARK(Frame)->Apply(FrameSizes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

// Instance creation: the four programs compiled and linked, up to the end of the first frame.
void CreateAndFirstFrame(benchmark::State& state) {
    auto session = openSession(state);
    if (!session) return;
    host::InputTexture input = makeInput(session->gl());
    FFGLTexture record = input.record();
    for (auto _ : state) {
        void* instance = session->instantiate(64, 36);
        session->processFrame(instance, &record);
        session->gl().Finish();
        state.PauseTiming();
        session->deinstantiate(instance);
        state.ResumeTiming();
    }
    input.release();
}

BENCHMARK(CreateAndFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
