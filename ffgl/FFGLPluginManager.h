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
        uint32_t usage = FF_USAGE_STANDARD;  // buffer parameters: FF_USAGE_FFT for a spectrum
        bool visible = true;                 // code 45
        bool hasDisplayName = false;         // code 51 answers displayName, else FF_FAIL
        std::string displayName;
        std::vector<uint32_t> separators;  // code 48: the elements a separator comes before
    };

    // A thumbnail for code 42: one 0xRRGGBBAA word a pixel (straight alpha), top row first.
    struct Thumbnail {
        uint32_t width = 0, height = 0;
        std::vector<uint32_t> pixels;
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
    const Thumbnail& GetThumbnail() const { return thumbnail_; }

    // Code 46: moves up to `capacity` pending events into `out` (oldest first) and answers how many.
    uint32_t TakeParamEvents(FFParameterEvent* out, uint32_t capacity);
    // Events are raised only once the host holds the instance (plugMain says so after instantiation).
    void StartRaisingParamEvents() { raiseEvents_ = true; }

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
    // A buffer parameter of `elements` values (code 31), each 0 to start with; the host fills them
    // through code 37. `usage` FF_USAGE_FFT asks the host for an audio spectrum of that many bins.
    void SetBufferParamInfo(uint32_t index, const char* name, uint32_t elements, uint32_t usage);
    void SetParamElementSeparators(uint32_t index, std::vector<uint32_t> beforeElements);
    void SetThumbnail(uint32_t width, uint32_t height, std::vector<uint32_t> pixels);

    // Changes while an instance runs. Each raises the event that tells the host to read the answer
    // again (merged with any still pending for that parameter); in a constructor, before the host
    // knows the instance, they only set the record, since the host reads it anyway.
    void SetParamVisibility(uint32_t index, bool visible);
    void SetParamDisplayName(uint32_t index, const char* displayName);
    void SetParamElements(uint32_t index, const std::vector<ParamElement>& elements);
    // The plugin changed a value itself: the host reads it back.
    void RaiseParamEvent(uint32_t index, uint64_t flags);

private:
    ParamInfo& recordFor(uint32_t index);

    std::vector<ParamInfo> params_;
    std::vector<FFParameterEvent> pendingEvents_;
    bool raiseEvents_ = false;
    Thumbnail thumbnail_;
    uint32_t minInputs_ = 0;
    uint32_t maxInputs_ = 0;
    bool timeSupported_ = false;
    bool topLeftTextures_ = false;
};
