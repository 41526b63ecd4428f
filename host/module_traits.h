// What kind of module a host is driving, read once after initialise: effect, source or mixer, how
// many input textures it takes, and whether it follows the host's clock (the set-time capability).
// The tools decide from these how many inputs to give and what to send every frame.
#pragma once

#include <cstdint>
#include <string>

#include "host/plugin_module.h"

namespace host {

enum class ModuleKind { Effect, Source, Mixer };

struct ModuleTraits {
    ModuleKind kind = ModuleKind::Effect;
    uint32_t minInputs = 1;
    uint32_t maxInputs = 1;
    bool followsHostTime = false;  // capability 5: the module wants code 20 every frame
};

// Reads the kind (info record, 0) and the capabilities 5, 10 and 11. An input count the module
// does not answer usably (FF_FAIL, more than kMaxInputs, or a minimum above the maximum) falls
// back to what its kind takes: an effect one, a mixer two, a source none.
ModuleTraits readModuleTraits(PluginModule& plugin);

// The most inputs a tool gives a module.
constexpr uint32_t kMaxInputs = 8;

// "effect", "source" or "mixer".
const char* moduleKindName(ModuleKind kind);

// The count a module takes in words: "no input", "1 input", "2 inputs", "1 to 2 inputs".
std::string inputCountText(const ModuleTraits& traits);

// True when `given` inputs are within the module's minimum and maximum.
inline bool acceptsInputCount(const ModuleTraits& traits, std::size_t given) {
    return given >= traits.minInputs && given <= traits.maxInputs;
}

}  // namespace host
