// The identity an effect hands to the framework constructor.
#pragma once

#include <cstdint>

namespace fx {

// Plain record; the texts point to static strings the record does not own.
struct PluginDescriptor {
    const char* id;
    const char* name;
    const char* displayName;
    const char* slug;
    const char* version;
    int32_t kind;  // 1: a source (no input picture); anything else: an effect with one input
    const char* description;
};

}  // namespace fx
