// The registration record: one static object of the module describes the plugin (identity and
// factory) to plugMain. Constructing it registers it; it lives until the module is unloaded.
#pragma once

#include <cstdint>
#include <string>

#include "ffgl/FFGLTypes.h"

class CFFGLPlugin;

// Creates one plugin instance into *instance; FF_SUCCESS with an instance, anything else without.
using FFGLFactoryFn = FFResult (*)(CFFGLPlugin** instance);

// Optional callbacks a plugin may hand over; this module's plugins use none.
using FFGLStaticInfoFn = FFResult (*)(void* record);

class CFFGLPluginInfo {
public:
    CFFGLPluginInfo(FFGLFactoryFn factory, const char* uniqueId, const char* name, uint32_t apiMajor, uint32_t apiMinor,
                    uint32_t pluginMajor, uint32_t pluginMinor, uint32_t pluginType, const char* description,
                    const char* about, uint32_t extendedDataSize = 0, const void* extendedData = nullptr,
                    FFGLStaticInfoFn optionalA = nullptr, FFGLStaticInfoFn optionalB = nullptr);
    ~CFFGLPluginInfo();

    CFFGLPluginInfo(const CFFGLPluginInfo&) = delete;
    CFFGLPluginInfo& operator=(const CFFGLPluginInfo&) = delete;

    const FFPluginInfo* GetPluginInfo() const { return &info_; }
    const FFPluginExtendedInfo* GetPluginExtendedInfo() const { return &extendedInfo_; }
    FFGLFactoryFn GetFactory() const { return factory_; }

    // The registration of this module, or null before static initialisation made one.
    static const CFFGLPluginInfo* Registered();

private:
    FFGLFactoryFn factory_;
    std::string description_;  // own copies: the extended record points into them
    std::string about_;
    FFPluginInfo info_{};
    FFPluginExtendedInfo extendedInfo_{};
};
