#include "bench/bench_support.h"

#include <atomic>

#include "bench/plugin_allocations.h"
#include "host/gl_call_counter.h"

namespace bench {
namespace {

std::atomic<int> gFailures{0};

bool createsObject(const std::string& entryPoint) {
    return entryPoint.rfind("glGen", 0) == 0 || entryPoint.rfind("glCreate", 0) == 0;
}

}  // namespace

const char* modulePath(int64_t module) {
    return module == kPassthrough ? BENCH_PASSTHROUGH_PATH : GLINTARY_MODULE_PATH;
}
const char* moduleName(int64_t module) { return module == kPassthrough ? "passthrough" : "glintary"; }

const LayerSetting& layerSetting(int64_t index) {
    // Glintary's parameter indices, as a host sees them.
    enum : uint32_t { kSparkles = 15, kBloom = 19, kRimLight = 20, kLightRays = 24, kHaloRing = 27 };
    static const LayerSetting settings[] = {
        {"defaults", {}},
        {"glow off", {{kBloom, 0.0f}, {kLightRays, 0.0f}}},
        {"every layer", {{kSparkles, 1.0f}, {kRimLight, 3.0f}, {kBloom, 3.0f}, {kLightRays, 3.0f}, {kHaloRing, 2.0f}}},
    };
    return settings[index];
}

std::unique_ptr<host::HostSession> openSession(benchmark::State& state, int64_t module) {
    std::string error;
    auto session = host::HostSession::open(modulePath(module), &error);
    if (!session) state.SkipWithError(error.c_str());
    return session;
}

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

SteadyFrameFacts countSteadyFrames(host::HostSession& session, void* instance, const FFGLTexture& input, int frames) {
    SteadyFrameFacts facts;
    PluginAllocationCounter allocations(session.plugin().symbol("plugMain"));
    facts.allocationsCounted = allocations.available();
    facts.notCountedReason = allocations.unavailableReason();

    host::glcount::reset();
    allocations.start();
    for (int i = 0; i < frames; ++i) session.processFrame(instance, &input);
    facts.allocations = allocations.stop();
    for (const auto& [entryPoint, calls] : host::glcount::calls())
        if (createsObject(entryPoint)) facts.objectsCreated += calls;
    facts.glCallsPerFrame = static_cast<double>(host::glcount::total()) / frames;
    session.gl().Finish();
    return facts;
}

void checkSteadyFrames(benchmark::State& state, const SteadyFrameFacts& facts) {
    if (!host::glcount::active()) {
        fail(state, "the GL call counter is not active in this executable");
        return;
    }
    state.counters["gl_calls"] = facts.glCallsPerFrame;
    state.counters["gl_objects_created"] = static_cast<double>(facts.objectsCreated);
    if (facts.allocationsCounted) state.counters["heap_allocations"] = static_cast<double>(facts.allocations);
    if (facts.objectsCreated > 0)
        fail(state, std::to_string(facts.objectsCreated) + " GL objects created in steady frames");
    else if (facts.allocationsCounted && facts.allocations > 0)
        fail(state, std::to_string(facts.allocations) + " heap allocations of the plugin in steady frames");
    else if (!facts.allocationsCounted)
        state.SetLabel("allocations not counted: " + facts.notCountedReason);
}

void* instantiateCounted(benchmark::State& state, host::HostSession& session, int width, int height) {
    PluginAllocationCounter allocations(session.plugin().symbol("plugMain"));
    allocations.start();
    void* instance = session.instantiate(width, height);
    const uint64_t counted = allocations.stop();
    if (instance == nullptr) {
        fail(state, "instantiate failed");
        return nullptr;
    }
    if (!allocations.available()) return instance;
    state.counters["creation_heap_allocations"] = static_cast<double>(counted);
    if (counted == 0) fail(state, "the allocation counter saw none of the plugin's own while it created an instance");
    return instance;
}

void fail(benchmark::State& state, const std::string& reason) {
    ++gFailures;
    state.SkipWithError(reason.c_str());
}

int failures() { return gFailures.load(); }

}  // namespace bench
