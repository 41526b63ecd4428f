// The module's one registration: Glintary's identity and its factory, made while the module's
// static objects are initialised.
#include <new>
#include <vector>

#include "effect/Glintary.h"
#include "effect/GlintaryIdentity.h"
#include "effect/GlintaryThumbnail.h"
#include "ffgl/FFGLPluginInfo.h"

namespace {

// Glintary as the module ships it: with its embedded thumbnail, which hosts ask of the prototype.
class ShippedGlintary final : public Glintary {
public:
    ShippedGlintary() {
        const glintary::EmbeddedThumbnail t = glintary::embeddedThumbnail();
        if (t.pixels != nullptr)
            SetThumbnail(t.width, t.height, std::vector<uint32_t>(t.pixels, t.pixels + t.width * t.height));
    }
};

// Creates one Glintary; an allocation failure answers FF_FAIL instead of throwing at the host.
FFResult createInstance(CFFGLPlugin** instance) {
    if (instance == nullptr) return FF_FAIL;
    *instance = new (std::nothrow) ShippedGlintary();
    return *instance != nullptr ? FF_SUCCESS : FF_FAIL;
}

const CFFGLPluginInfo kRegistration(createInstance, glintary::kPluginId, glintary::kPluginName, 2, 1, 1, 0, FF_EFFECT,
                                    glintary::kPluginDescription, "Ovrin Glintary, made by Ovrin", 0, nullptr, nullptr,
                                    nullptr);

}  // namespace
