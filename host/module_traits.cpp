/*
 * Reduces a module's own answers to a kind, a range of input counts and whether it wants the
 * host's time, and words the first two for display. Answers that make no sense give way to
 * defaults that depend on the kind, so the kind is settled first.
 */
#include "host/module_traits.h"

namespace host {

namespace {

uint32_t inputsOfKind(ModuleKind kind) {
    switch (kind) {
    case ModuleKind::Source: return 0;
    case ModuleKind::Mixer: return 2;
    case ModuleKind::Effect: break;
    }
    return 1;
}

}  // namespace

ModuleTraits readModuleTraits(PluginModule& plugin) {
    ModuleTraits traits;
    const FFPluginInfo* info = plugin.getInfo();
    FFMixed answer{};
    answer.PointerValue = const_cast<FFPluginInfo*>(info);
    // Guards the dereferences below; without a usable info pointer the kind keeps its default.
    if (isPointerAnswer(answer)) {
        if (info->PluginType == FF_SOURCE) traits.kind = ModuleKind::Source;
        if (info->PluginType == FF_MIXER) traits.kind = ModuleKind::Mixer;
    }
    const uint32_t minimum = plugin.capability(FF_CAP_MINIMUM_INPUT_FRAMES);
    const uint32_t maximum = plugin.capability(FF_CAP_MAXIMUM_INPUT_FRAMES);
    // The range is taken whole or not at all. A source may report 0 to 0, but an effect doing so
    // gets 1 to 1, and a mixer reporting 3 to 2 gets 2 to 2.
    if (minimum != FF_FAIL && maximum != FF_FAIL && minimum <= maximum && maximum <= kMaxInputs &&
        !(traits.kind != ModuleKind::Source && maximum == 0)) {
        traits.minInputs = minimum;
        traits.maxInputs = maximum;
    } else {
        traits.minInputs = traits.maxInputs = inputsOfKind(traits.kind);
    }
    traits.followsHostTime = plugin.capability(FF_CAP_SET_TIME) == FF_TRUE;
    return traits;
}

const char* moduleKindName(ModuleKind kind) {
    switch (kind) {
    case ModuleKind::Source: return "source";
    case ModuleKind::Mixer: return "mixer";
    case ModuleKind::Effect: break;
    }
    return "effect";
}

std::string inputCountText(const ModuleTraits& traits) {
    auto count = [](uint32_t n) {
        return n == 0 ? std::string("no input") : std::to_string(n) + (n == 1 ? " input" : " inputs");
    };
    if (traits.minInputs == traits.maxInputs) return count(traits.minInputs);
    // Only the upper number carries the noun: 1 and 2 give "1 to 2 inputs", 0 and 1 give "0 to 1
    // input".
    return std::to_string(traits.minInputs) + " to " + count(traits.maxInputs);
}

}  // namespace host
