// The test plugin built exactly like a shipped module: default exports, no test seams.
#include <new>

#include "ffgl/FFGLPluginInfo.h"
#include "tests/plugins/TestPlugin.h"

namespace {

FFResult createTestPlugin(CFFGLPlugin** instance) {
    if (instance == nullptr) return FF_FAIL;
    *instance = new (std::nothrow) TestPlugin();
    return *instance != nullptr ? FF_SUCCESS : FF_FAIL;
}

const CFFGLPluginInfo kRegistration(createTestPlugin, "FXTP", "Fx Plain Plugin", 2, 1, 0, 1, FF_EFFECT,
                                    "Framework test effect, shipped form", "Test module of the plugin framework");

}  // namespace
