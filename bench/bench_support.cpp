/*
 * Turns what happens inside benchmarked plugin code into benchmark counters and failures. A
 * benchmark opens a session, creates an instance, runs a warm-up frame, then has a few frames
 * counted and the resulting facts judged before it starts timing. Broken checks go through one
 * function that raises a process-wide failure count, which main reads after the run to choose the
 * exit status.
 */
#include "bench/bench_support.h"

#include <atomic>

#include "bench/plugin_allocations.h"
#include "effect/GlintaryParameters.h"
#include "host/drivers/test_picture.h"
#include "host/gl_call_counter.h"

namespace bench {
namespace {

std::atomic<int> gFailures{0};

// With position 0, rfind can match only at the start of the name, so this is a prefix test:
// glCreateShader passes, glDeleteTextures does not.
bool createsObject(const std::string& entryPoint) {
    return entryPoint.rfind("glGen", 0) == 0 || entryPoint.rfind("glCreate", 0) == 0;
}

}  // namespace

const char* modulePath(int64_t module) {
    return module == kPassthrough ? BENCH_PASSTHROUGH_PATH : GLINTARY_MODULE_PATH;
}
const char* moduleName(int64_t module) { return module == kPassthrough ? "passthrough" : "glintary"; }

// The index is not checked and must be 0 to 2. The table is built on the first call and lives
// until exit, so callers may keep the reference. Empty values mean that no parameter is set.
const LayerSetting& layerSetting(int64_t index) {
    // Glintary's parameter indices, as a host sees them: the effect's own table gives them.
    using glintary::parameterIndex;
    const uint32_t kSparkles = parameterIndex("Sparkles"), kBloom = parameterIndex("Bloom"),
                   kRimLight = parameterIndex("Rim Light"), kLightRays = parameterIndex("Light Rays"),
                   kHaloRing = parameterIndex("Halo Ring");
    static const LayerSetting settings[] = {
        {"defaults", {}},
        {"glow off", {{kBloom, 0.0f}, {kLightRays, 0.0f}}},
        {"every layer", {{kSparkles, 1.0f}, {kRimLight, 3.0f}, {kBloom, 3.0f}, {kLightRays, 3.0f}, {kHaloRing, 2.0f}}},
    };
    return settings[index];
}

// Skips without going through fail(), so a module that does not open leaves the exit status alone.
std::unique_ptr<host::HostSession> openSession(benchmark::State& state, int64_t module) {
    std::string error;
    auto session = host::HostSession::open(modulePath(module), &error);
    if (!session) state.SkipWithError(error.c_str());
    return session;
}

host::InputTexture makeInput(const host::GlApi& gl) { return host::drivers::makeTestPicture(gl, 1280, 720, 1280, 720); }

// Needs frames above 0, because the call total is divided by it: 120 calls over 4 frames give 30
// per frame.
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
    // Runs after the totals are read, so this call is not part of the figures.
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
    // One outcome is reported at most: created objects come before allocations, and the label
    // about missing counts appears only when no objects were created.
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
    // Without a working hook the count is 0 whatever the plugin did, so it must not be judged.
    if (!allocations.available()) return instance;
    state.counters["creation_heap_allocations"] = static_cast<double>(counted);
    if (counted == 0) fail(state, "the allocation counter saw none of the plugin's own while it created an instance");
    return instance;
}

// The count is raised here because SkipWithError marks only this benchmark, not the process.
void fail(benchmark::State& state, const std::string& reason) {
    ++gFailures;
    state.SkipWithError(reason.c_str());
}

int failures() { return gFailures.load(); }

}  // namespace bench
