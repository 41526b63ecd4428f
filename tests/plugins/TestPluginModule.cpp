// The test plugin as a loadable module: its registration, factory and test-only entry points.
#include <new>

#include "ffgl/FFGLExport.h"
#include "ffgl/FFGLPluginInfo.h"
#include "framework/TestSeams.h"
#include "tests/plugins/TestPlugin.h"
#include "tests/plugins/TestPluginApi.h"

namespace {

// Hands the new instance to the caller through the out pointer; the result code tells whether
// there is one.
FFResult createTestPlugin(CFFGLPlugin** instance) {
    if (instance == nullptr) return FF_FAIL;
    *instance = new (std::nothrow) TestPlugin();
    // The nothrow new yields null when memory runs out, so that case is reported as FF_FAIL
    // instead of an exception reaching the host.
    return *instance != nullptr ? FF_SUCCESS : FF_FAIL;
}

// A namespace-scope object, so its constructor runs with the module's static initialisation and
// passes on the factory above.
const CFFGLPluginInfo kRegistration(createTestPlugin, "FXTS", "Fx Test Plugin", 2, 1, 0, 1, FF_EFFECT,
                                    "Framework test effect", "Test module of the plugin framework");

}  // namespace

// Copies the instance's state field by field. The initialiser is positional, so its order must
// follow FxTestSnapshot's declaration; flags become 1 or 0.
FF_EXPORT void fxtest_snapshot(void* instance, FxTestSnapshot* out) {
    // The void pointer must really hold a CFFGLPlugin address, since static_cast checks nothing;
    // dynamic_cast then gives null for a null instance or another plugin class, and out stays
    // untouched.
    auto* plugin = dynamic_cast<TestPlugin*>(static_cast<CFFGLPlugin*>(instance));
    if (plugin == nullptr || out == nullptr) return;
    *out = FxTestSnapshot{plugin->outputWidth,
                          plugin->outputHeight,
                          plugin->time,
                          plugin->deltaTime,
                          plugin->bpm,
                          plugin->barPhase,
                          plugin->beatFraction,
                          plugin->beatPosition,
                          plugin->beatCount,
                          plugin->beatChanged ? 1 : 0,
                          plugin->lastQuarter,
                          plugin->frameCount,
                          plugin->inputTexture,
                          plugin->inputWidth,
                          plugin->inputHeight,
                          plugin->inputMaxU,
                          plugin->inputMaxV,
                          plugin->hostFramebuffer,
                          plugin->vertexArray,
                          plugin->hostTime,
                          plugin->glReady ? 1 : 0,
                          plugin->glFailed ? 1 : 0,
                          plugin->builds,
                          plugin->releases,
                          plugin->renders,
                          plugin->textChanges};
}

// Whatever is nonzero counts as enabled; seconds is passed on in both cases.
FF_EXPORT void fxtest_setClock(int32_t enabled, double seconds) {
    fx::testing::setClockOverride(enabled != 0, seconds);
}

FF_EXPORT void fxtest_setLoaderFailure(uint32_t glewError) { fx::testing::setGlLoaderFailure(glewError); }

// Sets a static member, so it acts on the class and not on one instance.
FF_EXPORT void fxtest_setBuildFails(int32_t fails) { TestPlugin::buildFails = fails != 0; }
