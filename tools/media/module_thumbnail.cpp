#include "media/module_thumbnail.h"

namespace tools {

std::optional<ModuleThumbnail> readModuleThumbnail(host::PluginModule& plugin, bool pixels) {
    FFGetThumbnail record{0, 0, nullptr};  // asks the size first
    if (plugin.thumbnail(&record) != FF_SUCCESS || record.width == 0 || record.height == 0 ||
        record.width > kMaxThumbnailSide || record.height > kMaxThumbnailSide)
        return std::nullopt;
    ModuleThumbnail t;
    t.width = record.width;
    t.height = record.height;
    if (!pixels) return t;
    t.pixels.assign(static_cast<std::size_t>(t.width) * t.height, 0);
    record.rgbaPixelBuffer = t.pixels.data();
    // The module fills a buffer of the size it announced; a second answer of another size is not used.
    if (plugin.thumbnail(&record) != FF_SUCCESS || record.width != t.width || record.height != t.height)
        return std::nullopt;
    return t;
}

}  // namespace tools
