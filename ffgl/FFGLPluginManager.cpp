/*
 * Keeps one record per parameter index in a vector, with a queue of change events beside it. The
 * registering setters get their record from recordFor, which adds it when it is missing. The
 * setters that refine a record only look it up and do nothing for an unknown index, so a parameter
 * has to be registered before its range, group, elements or separators are set. The run-time
 * setters change the record first and then queue an event, which stays pending until
 * TakeParamEvents hands it out.
 */
#include "ffgl/FFGLPluginManager.h"

#include <algorithm>
#include <utility>

namespace {

std::string textOrEmpty(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

}  // namespace

const CFFGLPluginManager::ParamInfo* CFFGLPluginManager::FindParamInfo(uint32_t index) const {
    for (const ParamInfo& info : params_)
        if (info.index == index) return &info;
    return nullptr;
}

// The pointer goes into params_, so registering a further index can reallocate the vector and
// leave it dangling.
CFFGLPluginManager::ParamInfo* CFFGLPluginManager::FindParamInfo(uint32_t index) {
    for (ParamInfo& info : params_)
        if (info.index == index) return &info;
    return nullptr;
}

uint32_t CFFGLPluginManager::GetParamType(uint32_t index) const {
    const ParamInfo* info = FindParamInfo(index);
    return info != nullptr ? info->type : FF_FAIL;
}

// Looking the index up first keeps indices unique, so registering one again reuses its record.
// Fields the caller does not assign, such as range, group and visibility, then keep their earlier
// values.
CFFGLPluginManager::ParamInfo& CFFGLPluginManager::recordFor(uint32_t index) {
    if (ParamInfo* existing = FindParamInfo(index)) return *existing;
    params_.emplace_back();
    params_.back().index = index;
    return params_.back();
}

void CFFGLPluginManager::SetParamInfo(uint32_t index, const char* name, uint32_t type, float defaultValue) {
    ParamInfo& info = recordFor(index);
    info.name = textOrEmpty(name);
    info.type = type;
    // A standard default of 1.5 is stored as 1.0; other types keep theirs unchanged.
    info.defaultValue = type == FF_TYPE_STANDARD ? std::clamp(defaultValue, 0.0f, 1.0f) : defaultValue;
}

void CFFGLPluginManager::SetOptionParamInfo(uint32_t index, const char* name, uint32_t numElements,
                                            float defaultValue) {
    ParamInfo& info = recordFor(index);
    info.name = textOrEmpty(name);
    info.type = FF_TYPE_OPTION;
    info.defaultValue = defaultValue;
    // Drops earlier elements and leaves blank ones, which SetParamElementInfo then fills by
    // position.
    info.elements.assign(numElements, ParamElement{});
}

void CFFGLPluginManager::SetParamElementInfo(uint32_t index, uint32_t element, const char* label, float value) {
    ParamInfo* info = FindParamInfo(index);
    if (info == nullptr || element >= info->elements.size()) return;
    info->elements[element].label = textOrEmpty(label);
    info->elements[element].value = value;
}

void CFFGLPluginManager::SetParamRange(uint32_t index, float min, float max) {
    if (ParamInfo* info = FindParamInfo(index)) {
        info->min = min;
        info->max = max;
    }
}

void CFFGLPluginManager::SetParamGroup(uint32_t index, const char* group) {
    if (ParamInfo* info = FindParamInfo(index)) info->group = textOrEmpty(group);
}

void CFFGLPluginManager::SetTextParamInfo(uint32_t index, const char* name, uint32_t type, const char* defaultText) {
    ParamInfo& info = recordFor(index);
    info.name = textOrEmpty(name);
    info.type = type;
    info.defaultValue = 0.0f;
    info.defaultText = textOrEmpty(defaultText);
}

void CFFGLPluginManager::SetFileParamExtensions(uint32_t index, std::vector<std::string> extensions) {
    ParamInfo* info = FindParamInfo(index);
    // The type is tested here, so the file parameter must already be registered through
    // SetTextParamInfo.
    if (info != nullptr && info->type == FF_TYPE_FILE) info->fileExtensions = std::move(extensions);
}

void CFFGLPluginManager::SetBufferParamInfo(uint32_t index, const char* name, uint32_t elements, uint32_t usage) {
    ParamInfo& info = recordFor(index);
    info.name = textOrEmpty(name);
    info.type = FF_TYPE_BUFFER;
    info.usage = usage;
    info.defaultValue = 0.0f;
    info.elements.assign(elements, ParamElement{});
}

void CFFGLPluginManager::SetParamElementSeparators(uint32_t index, std::vector<uint32_t> beforeElements) {
    if (ParamInfo* info = FindParamInfo(index)) info->separators = std::move(beforeElements);
}

void CFFGLPluginManager::SetThumbnail(uint32_t width, uint32_t height, std::vector<uint32_t> pixels) {
    // A thumbnail whose pixels do not fill its size is none.
    if (pixels.size() != static_cast<std::size_t>(width) * height) width = height = 0;
    // The product above is taken in std::size_t because 65536 by 65536 would wrap to 0 in 32 bits
    // and match an empty vector.
    thumbnail_ = Thumbnail{width, height, width > 0 && height > 0 ? std::move(pixels) : std::vector<uint32_t>()};
}

void CFFGLPluginManager::SetParamVisibility(uint32_t index, bool visible) {
    ParamInfo* info = FindParamInfo(index);
    if (info == nullptr || info->visible == visible) return;
    info->visible = visible;
    RaiseParamEvent(index, FF_EVENT_FLAG_VISIBILITY);
}

void CFFGLPluginManager::SetParamDisplayName(uint32_t index, const char* displayName) {
    ParamInfo* info = FindParamInfo(index);
    if (info == nullptr) return;
    const std::string name = textOrEmpty(displayName);
    // Testing the flag as well lets a first, empty display name still count as a change.
    if (info->hasDisplayName && info->displayName == name) return;
    info->hasDisplayName = true;
    info->displayName = name;
    RaiseParamEvent(index, FF_EVENT_FLAG_DISPLAY_NAME);
}

void CFFGLPluginManager::SetParamElements(uint32_t index, const std::vector<ParamElement>& elements) {
    ParamInfo* info = FindParamInfo(index);
    if (info == nullptr || info->type != FF_TYPE_OPTION) return;
    info->elements = elements;
    RaiseParamEvent(index, FF_EVENT_FLAG_ELEMENTS);
}

void CFFGLPluginManager::RaiseParamEvent(uint32_t index, uint64_t flags) {
    if (!raiseEvents_ || FindParamInfo(index) == nullptr) return;
    for (FFParameterEvent& pending : pendingEvents_)
        if (pending.ParameterNumber == index) {
            // Merging keeps one entry per parameter, at its original place in the queue.
            pending.eventFlags |= flags;
            return;
        }
    pendingEvents_.push_back(FFParameterEvent{index, flags});
}

// With five events pending and a capacity of 2, the first two are copied and erased, and three
// stay for the next call. A null buffer returns 0 before anything is erased, so no event is lost.
uint32_t CFFGLPluginManager::TakeParamEvents(FFParameterEvent* out, uint32_t capacity) {
    const std::size_t count = std::min<std::size_t>(capacity, pendingEvents_.size());
    if (out == nullptr) return 0;
    std::copy_n(pendingEvents_.begin(), count, out);
    pendingEvents_.erase(pendingEvents_.begin(), pendingEvents_.begin() + static_cast<std::ptrdiff_t>(count));
    return static_cast<uint32_t>(count);
}
