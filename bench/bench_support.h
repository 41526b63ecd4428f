// Shared pieces of the benchmarks: sessions on the modules, the input picture, the layer settings,
// and the checks every steady frame must pass (no heap allocation of the plugin's own, no GL object
// created), which fail the benchmark and the whole run when broken.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/host_session.h"

namespace bench {

// The modules under measurement.
enum Module : int64_t { kGlintary = 0, kPassthrough = 1 };
const char* modulePath(int64_t module);
const char* moduleName(int64_t module);

struct LayerSetting {
    const char* name;
    std::vector<std::pair<uint32_t, float>> values;  // FFGL index, value
};
// Glintary: 0 the defaults, 1 glow off, 2 every layer on.
const LayerSetting& layerSetting(int64_t index);

// Opens a session on the module, or marks the benchmark skipped with the reason.
std::unique_ptr<host::HostSession> openSession(benchmark::State& state, int64_t module);

// The test picture (host/drivers/test_picture.h) at 1280 x 720, the same for every output size.
host::InputTexture makeInput(const host::GlApi& gl);

// What the plugin does in steady frames, counted over a few frames after its targets exist.
struct SteadyFrameFacts {
    double glCallsPerFrame = 0;
    uint64_t objectsCreated = 0;  // glGen* and glCreate* calls
    uint64_t allocations = 0;     // heap allocations of the plugin's own code
    bool allocationsCounted = false;
    std::string notCountedReason;
};
SteadyFrameFacts countSteadyFrames(host::HostSession& session, void* instance, const FFGLTexture& input, int frames);

// Reports the facts as counters; a steady frame that allocated or created a GL object fails the
// benchmark (and makes the run's exit status 1).
void checkSteadyFrames(benchmark::State& state, const SteadyFrameFacts& facts);

// Creates an instance while counting the plugin's allocations, the counter's own proof that it
// works: creation allocates (the factory's new, the parameter lists), so a count of 0 fails the
// benchmark. Null (and the benchmark failed) when creation fails.
void* instantiateCounted(benchmark::State& state, host::HostSession& session, int width, int height);

// Marks the benchmark failed and remembers it for the exit status.
void fail(benchmark::State& state, const std::string& reason);
int failures();

}  // namespace bench
