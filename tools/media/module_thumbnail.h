// A module's thumbnail (code 42) as hosts ask for it: the size first (a null buffer), then the
// pixels into a buffer of exactly that size. The pixels are 0xRRGGBBAA words in the machine's byte
// order, straight alpha, top row first (docs/host-interface.md, "Thumbnails").
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/plugin_module.h"

namespace tools {

// A side longer than this is not a thumbnail but a broken answer.
constexpr uint32_t kMaxThumbnailSide = 4096;

struct ModuleThumbnail {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;  // width * height words; empty when only the size was asked
};

// Nothing when the module has no thumbnail, answers a size of 0 or beyond kMaxThumbnailSide, or
// answers the second call with another size or a failure.
std::optional<ModuleThumbnail> readModuleThumbnail(host::PluginModule& plugin, bool pixels);

}  // namespace tools
