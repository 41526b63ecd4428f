// The module's one registration: Glintary's identity and its factory, made while the module's
// static objects are initialised.
#include <new>

#include "effect/Glintary.h"
#include "effect/GlintaryIdentity.h"
#include "ffgl/FFGLPluginInfo.h"

namespace {

// Creates one Glintary; an allocation failure answers FF_FAIL instead of throwing at the host.
FFResult createInstance(CFFGLPlugin** instance) {
    if (instance == nullptr) return FF_FAIL;
    *instance = new (std::nothrow) Glintary();
    return *instance != nullptr ? FF_SUCCESS : FF_FAIL;
}

const CFFGLPluginInfo kRegistration(createInstance, glintary::kPluginId, glintary::kPluginName, 2, 1, 1, 0, FF_EFFECT,
                                    glintary::kPluginDescription, "Ovrin Glintary, made by Ovrin", 0, nullptr, nullptr,
                                    nullptr);

}  // namespace
