// The passthrough effect as a loadable module, registered like the shipped one.
#include <new>

#include "bench/passthrough/Passthrough.h"
#include "ffgl/FFGLPluginInfo.h"

namespace {

FFResult createInstance(CFFGLPlugin** instance) {
    if (instance == nullptr) return FF_FAIL;
    *instance = new (std::nothrow) Passthrough();
    return *instance != nullptr ? FF_SUCCESS : FF_FAIL;
}

const CFFGLPluginInfo kRegistration(createInstance, "PSTH", "Passthrough", 2, 1, 1, 0, FF_EFFECT, "Copies its input",
                                    "Benchmark module of the Glintary project");

}  // namespace
