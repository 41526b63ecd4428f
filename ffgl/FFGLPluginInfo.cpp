#include "ffgl/FFGLPluginInfo.h"

#include <cstring>

namespace {

// The module's one registration. Process-wide because plugMain has no other way to find it.
const CFFGLPluginInfo* gRegistration = nullptr;

// Copies up to `size` bytes of `text` into a fixed field and NUL-pads the rest.
void copyFixed(char* field, std::size_t size, const char* text) {
    std::memset(field, 0, size);
    if (text == nullptr) return;
    std::size_t length = std::strlen(text);
    std::memcpy(field, text, length < size ? length : size);
}

}  // namespace

CFFGLPluginInfo::CFFGLPluginInfo(FFGLFactoryFn factory, const char* uniqueId, const char* name, uint32_t apiMajor,
                                 uint32_t apiMinor, uint32_t pluginMajor, uint32_t pluginMinor, uint32_t pluginType,
                                 const char* description, const char* about, uint32_t extendedDataSize,
                                 const void* extendedData, FFGLStaticInfoFn, FFGLStaticInfoFn)
    : factory_(factory),
      description_(description != nullptr ? description : ""),
      about_(about != nullptr ? about : "") {
    info_.APIMajorVersion = apiMajor;
    info_.APIMinorVersion = apiMinor;
    copyFixed(info_.PluginUniqueID, sizeof info_.PluginUniqueID, uniqueId);
    // The name field keeps room for a terminator: at most 15 characters are copied.
    copyFixed(info_.PluginName, sizeof info_.PluginName - 1, name);
    info_.PluginName[sizeof info_.PluginName - 1] = '\0';
    info_.PluginType = pluginType;

    extendedInfo_.PluginMajorVersion = pluginMajor;
    extendedInfo_.PluginMinorVersion = pluginMinor;
    extendedInfo_.Description = description_.c_str();
    extendedInfo_.About = about_.c_str();
    extendedInfo_.FreeFrameExtendedDataSize = extendedDataSize;
    extendedInfo_.FreeFrameExtendedDataBlock = const_cast<void*>(extendedData);

    gRegistration = this;
}

CFFGLPluginInfo::~CFFGLPluginInfo() {
    if (gRegistration == this) gRegistration = nullptr;
}

const CFFGLPluginInfo* CFFGLPluginInfo::Registered() { return gRegistration; }
