#include "framework/GlLoader.h"

#include <GL/glew.h>

#include <cstdint>

#include "framework/Log.h"
#include "framework/TestSeams.h"

namespace fx {
namespace {

// The one process-wide entry-points-loaded flag. Hosts initialise instances from one thread at a
// time, so a plain bool suffices.
bool gEntryPointsLoaded = false;

#if defined(FX_TEST_SEAMS)
uint32_t gForcedLoaderError = 0;
#endif

}  // namespace

bool loadGlEntryPoints() {
    if (gEntryPointsLoaded) return true;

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
    gEntryPointsLoaded = true;
    return true;
}

#if defined(FX_TEST_SEAMS)
namespace testing {

void setGlLoaderFailure(uint32_t glewError) {
    gForcedLoaderError = glewError;
    gEntryPointsLoaded = false;
}

}  // namespace testing
#endif

}  // namespace fx
