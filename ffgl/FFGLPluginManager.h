// Parameter records and input settings of one plugin instance: what the host's parameter
// information queries are answered from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ffgl/FFGLTypes.h"

class CFFGLPluginManager {
public:
    struct ParamElement {
        std::string label;
        float value = 0.0f;
    };

    struct ParamInfo {
        uint32_t index = 0;
        std::string name;
        uint32_t type = FF_TYPE_STANDARD;
        float defaultValue = 0.0f;
        std::string defaultText;  // text and file parameters
        float min = 0.0f;         // 0 to 1 unless a range was set
        float max = 1.0f;
        std::vector<ParamElement> elements;       // option parameters
        std::vector<std::string> fileExtensions;  // file parameters: what the host's file chooser offers
        std::string group;
    };

    CFFGLPluginManager() = default;
    virtual ~CFFGLPluginManager() = default;  // plugMain deletes each instance through a base pointer

    uint32_t GetNumParams() const { return static_cast<uint32_t>(params_.size()); }

    // Linear search by FFGL index; null for an index that was never registered.
    const ParamInfo* FindParamInfo(uint32_t index) const;
    ParamInfo* FindParamInfo(uint32_t index);

    // The registered type, or FF_FAIL for an unknown index.
    uint32_t GetParamType(uint32_t index) const;

    uint32_t GetMinInputs() const { return minInputs_; }
    uint32_t GetMaxInputs() const { return maxInputs_; }
    bool IsTimeSupported() const { return timeSupported_; }
    bool IsTopLeftTextureOrientationSupported() const { return topLeftTextures_; }

protected:
    void SetMinInputs(uint32_t count) { minInputs_ = count; }
    void SetMaxInputs(uint32_t count) { maxInputs_ = count; }
    void SetTimeSupported(bool supported) { timeSupported_ = supported; }
    void SetTopLeftTextureOrientationSupported(bool supported) { topLeftTextures_ = supported; }

    // Registers (or replaces) the record of one parameter. A standard parameter's default is
    // limited to 0..1 here, as hosts of the normalised era expect; callers with a declared range
    // write the real default into the record afterwards.
    void SetParamInfo(uint32_t index, const char* name, uint32_t type, float defaultValue);
    void SetOptionParamInfo(uint32_t index, const char* name, uint32_t numElements, float defaultValue);
    void SetParamElementInfo(uint32_t index, uint32_t element, const char* label, float value);
    void SetParamRange(uint32_t index, float min, float max);
    void SetParamGroup(uint32_t index, const char* group);
    void SetTextParamInfo(uint32_t index, const char* name, uint32_t type, const char* defaultText);
    // The extensions (without the dot, e.g. {"png", "jpg"}) a registered file parameter accepts;
    // ignored for any other parameter.
    void SetFileParamExtensions(uint32_t index, std::vector<std::string> extensions);

private:
    ParamInfo& recordFor(uint32_t index);

    std::vector<ParamInfo> params_;
    uint32_t minInputs_ = 0;
    uint32_t maxInputs_ = 0;
    bool timeSupported_ = false;
    bool topLeftTextures_ = false;
};
