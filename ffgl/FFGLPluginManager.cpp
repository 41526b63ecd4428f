/*
 * Keeps the parameter records that a plugin fills in while it sets itself up and that plugMain
 * later reads. A parameter has to be registered first; elements, range, group and file extensions
 * are then added to the existing record and are silently dropped for an unknown index. Records
 * keep their order of registration and are found by index, not by position.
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

CFFGLPluginManager::ParamInfo* CFFGLPluginManager::FindParamInfo(uint32_t index) {
    for (ParamInfo& info : params_)
        if (info.index == index) return &info;
    return nullptr;
}

uint32_t CFFGLPluginManager::GetParamType(uint32_t index) const {
    const ParamInfo* info = FindParamInfo(index);
    return info != nullptr ? info->type : FF_FAIL;
}

CFFGLPluginManager::ParamInfo& CFFGLPluginManager::recordFor(uint32_t index) {
    // Reusing the record prevents duplicates, but fields the caller does not write, such as range
    // and group, keep their earlier values.
    if (ParamInfo* existing = FindParamInfo(index)) return *existing;
    params_.emplace_back();
    params_.back().index = index;
    // The reference holds until another parameter is added, since the vector may then move its
    // records.
    return params_.back();
}

void CFFGLPluginManager::SetParamInfo(uint32_t index, const char* name, uint32_t type, float defaultValue) {
    ParamInfo& info = recordFor(index);
    info.name = textOrEmpty(name);
    info.type = type;
    // A standard default of 3.0 is stored as 1.0; other types keep theirs.
    info.defaultValue = type == FF_TYPE_STANDARD ? std::clamp(defaultValue, 0.0f, 1.0f) : defaultValue;
}

void CFFGLPluginManager::SetOptionParamInfo(uint32_t index, const char* name, uint32_t numElements,
                                            float defaultValue) {
    ParamInfo& info = recordFor(index);
    info.name = textOrEmpty(name);
    info.type = FF_TYPE_OPTION;
    info.defaultValue = defaultValue;
    // Registering again discards earlier labels and values, so SetParamElementInfo has to come
    // afterwards.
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
    // The type is tested too, so SetTextParamInfo must have run with FF_TYPE_FILE.
    if (info != nullptr && info->type == FF_TYPE_FILE) info->fileExtensions = std::move(extensions);
}
