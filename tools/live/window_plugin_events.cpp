// What may change while an instance runs: visibility, display names, option elements and their
// separators, values the module sets itself (parameter events, code 46), and the FFT buffers the
// window fills.
#include <algorithm>

#include "window_plugin.h"

namespace live {

namespace {

constexpr uint32_t kMaxElements = 4096;  // a module answering more is cut off there

// The option elements as the instance has them now.
std::vector<tools::Option> readOptions(host::PluginModule& module, void* instance, uint32_t index) {
    std::vector<tools::Option> options;
    const uint32_t n = module.numElements(index, instance);
    // FF_FAIL is the largest 32-bit value, so without the test a failed count would run the loop
    // to kMaxElements; with it the list stays empty.
    for (uint32_t e = 0; n != FF_FAIL && e < n && e < kMaxElements; ++e) {
        const FFMixed value = module.elementValue(index, e, instance);
        // An element without a usable value still gets an entry, so positions in the list remain
        // the module's element indices.
        options.push_back({tools::text(module.elementName(index, e, instance)).value_or(""),
                           value.UIntValue == FF_FAIL ? std::nullopt : tools::finite(value)});
    }
    return options;
}

std::vector<uint32_t> readSeparators(host::PluginModule& module, void* instance, uint32_t index) {
    std::vector<uint32_t> out;
    const uint32_t n = module.numElementSeparators(index, instance);
    for (uint32_t s = 0; n != FF_FAIL && s < n && s < kMaxElements; ++s) {
        const FFMixed at = module.elementSeparator(index, s, instance);
        // Refused entries can be dropped here, unlike options, because each entry is itself an
        // element index and its position means nothing.
        if (at.UIntValue != FF_FAIL) out.push_back(at.UIntValue);
    }
    return out;
}

}  // namespace

void WindowPlugin::readInstanceState() {
    // Clearing also resets changedByModule and the FFT buffers, so nothing carries over from an
    // earlier instance.
    state_.clear();
    for (const tools::Parameter& p : table_) {
        InstanceState& s = state_[p.index];
        if (p.type == FF_TYPE_BUFFER && module_->parameterUsage(p.index) == FF_USAGE_FFT) {
            const uint32_t n = module_->numElements(p.index, instance_);
            // Has to be settled before the call below, which looks at s.fft to decide whether to
            // size the buffer.
            s.fft = n != FF_FAIL && n > 0;
            if (s.fft) s.buffer.assign(std::min(n, kMaxElements), 0.0f);
        }
        // The value flag is left out, so changedByModule starts as false.
        readInstanceState(p.index, FF_EVENT_FLAG_VISIBILITY | FF_EVENT_FLAG_DISPLAY_NAME | FF_EVENT_FLAG_ELEMENTS);
    }
}

void WindowPlugin::readInstanceState(uint32_t index, uint64_t flags) {
    const auto found = std::find_if(table_.begin(), table_.end(), [&](const auto& p) { return p.index == index; });
    if (found == table_.end()) return;  // an event for a parameter the module does not have
    // A reference into table_, so new names and options show up in table() at once.
    tools::Parameter& p = *found;
    InstanceState& s = state_[index];
    if (flags & FF_EVENT_FLAG_VISIBILITY) s.visible = module_->parameterVisibility(index, instance_) != FF_FALSE;
    if (flags & FF_EVENT_FLAG_DISPLAY_NAME) {
        const std::string name = module_->parameterDisplayName(index, instance_);
        // An empty answer removes the display name instead of storing an empty one.
        p.displayName = name.empty() ? std::nullopt : tools::OptionalText(name);
    }
    if (flags & FF_EVENT_FLAG_ELEMENTS) {
        if (p.type == FF_TYPE_OPTION) p.options = readOptions(*module_, instance_, index);
        s.separators = readSeparators(*module_, instance_, index);
        // An elements event may change the buffer's length, so it is sized anew and zeroed: 5000
        // elements give 4096 zeros, a failed count gives none.
        if (s.fft) {
            const uint32_t n = module_->numElements(index, instance_);
            s.buffer.assign(n != FF_FAIL ? std::min(n, kMaxElements) : 0, 0.0f);
        }
    }
    // The panel reads every value each frame; the flag only marks a value the module drives.
    if (flags & FF_EVENT_FLAG_VALUE) s.changedByModule = true;
}

void WindowPlugin::followEvents() {
    for (const FFParameterEvent& e : events_.poll(*module_, instance_))
        readInstanceState(e.ParameterNumber, e.eventFlags);
}

bool WindowPlugin::visible(uint32_t index) const {
    const auto found = state_.find(index);
    // A parameter without recorded state counts as visible, as all do before the first start.
    return found == state_.end() || found->second.visible;
}

std::vector<uint32_t> WindowPlugin::separators(uint32_t index) const {
    const auto found = state_.find(index);
    return found == state_.end() ? std::vector<uint32_t>{} : found->second.separators;
}

const std::vector<float>* WindowPlugin::fftBuffer(uint32_t index) const {
    const auto found = state_.find(index);
    // Points into state_, so it holds only until the next start() clears the map.
    return found != state_.end() && found->second.fft ? &found->second.buffer : nullptr;
}

std::vector<std::pair<uint32_t, uint32_t>> WindowPlugin::fftBuffers() const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const auto& [index, s] : state_)
        if (s.fft) out.emplace_back(index, static_cast<uint32_t>(s.buffer.size()));
    return out;
}

void WindowPlugin::setElements(uint32_t index, const std::vector<float>& values) {
    const auto found = state_.find(index);
    if (instance_ == nullptr || found == state_.end() || !found->second.fft) return;
    std::vector<float>& buffer = found->second.buffer;
    // The shorter side decides: 512 values for a buffer of 256 send 256, while 100 values leave
    // the other 156 as they were.
    const std::size_t n = std::min(buffer.size(), values.size());
    for (std::size_t e = 0; e < n; ++e) module_->setElementValue(instance_, index, static_cast<uint32_t>(e), values[e]);
    // Keeps a copy of what was sent, which is what fftBuffer() shows.
    std::copy_n(values.begin(), n, buffer.begin());
}

bool WindowPlugin::changedByModule(uint32_t index) const {
    const auto found = state_.find(index);
    // Once set, the mark stays until the next start() rebuilds the state.
    return found != state_.end() && found->second.changedByModule;
}

}  // namespace live
