#include "framework/GlLoader.h"

#include <GL/glew.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "framework/TestSeams.h"
#include "log/Log.h"

namespace fx {
namespace {

// The one process-wide entry-points-loaded flag. Hosts may create instances on several threads at
// once (each with its own context), so the flag is atomic and the loading itself runs under a lock:
// one thread loads, the others wait for it and then see the flag. A failed load leaves the flag
// false, so the next call tries again.
std::atomic<bool> gEntryPointsLoaded{false};
std::mutex gLoadingMutex;

#if defined(FX_TEST_SEAMS)
uint32_t gForcedLoaderError = 0;
#endif

}  // namespace

bool loadGlEntryPoints() {
    if (gEntryPointsLoaded.load(std::memory_order_acquire)) return true;
    std::lock_guard<std::mutex> lock(gLoadingMutex);
    if (gEntryPointsLoaded.load(std::memory_order_relaxed)) return true;  // another thread loaded them meanwhile

    glewExperimental = GL_TRUE;  // load every entry point the driver offers, core profile included
    GLenum error = glewInit();
    bool createShaderLoaded = glCreateShader != nullptr;
#if defined(FX_TEST_SEAMS)
    if (gForcedLoaderError != 0) {
        error = gForcedLoaderError;
        createShaderLoaded = false;
    }
#endif
    if (error != GLEW_OK && !createShaderLoaded) {
        logf("Ovrin: glewInit failed (%u)", static_cast<unsigned>(error));
        return false;
    }
    glGetError();  // drop an error the loader's own queries may have left pending
    gEntryPointsLoaded.store(true, std::memory_order_release);  // publishes the loaded table
    return true;
}

#if defined(FX_TEST_SEAMS)
namespace testing {

void setGlLoaderFailure(uint32_t glewError) {
    std::lock_guard<std::mutex> lock(gLoadingMutex);
    gForcedLoaderError = glewError;
    gEntryPointsLoaded.store(false, std::memory_order_release);
}

}  // namespace testing
#endif

}  // namespace fx
