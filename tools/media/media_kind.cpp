/*
 * Sorts a path into sequence, picture or video from its last component alone, without touching the
 * disk. Folder names are cut off first, so a dot or a percent sign in a folder has no effect.
 */
#include "media/media_kind.h"

#include <cctype>

namespace tools {

namespace {

std::string fileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string extensionOf(const std::string& path) {
    const std::string name = fileName(path);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return "";
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool isSequencePattern(const std::string& path) {
    const std::string name = fileName(path);
    // Tries each percent sign in turn: in "50%_%04d.png" the first is followed by "_" and fails,
    // the second matches.
    for (std::size_t i = name.find('%'); i != std::string::npos; i = name.find('%', i + 1)) {
        std::size_t j = i + 1;
        while (j < name.size() && std::isdigit(static_cast<unsigned char>(name[j]))) ++j;
        if (j < name.size() && name[j] == 'd') return true;
    }
    return false;
}

MediaKind mediaKind(const std::string& path) {
    // The pattern is tested first because "frame_%04d.png" also has a picture's extension.
    if (isSequencePattern(path)) return MediaKind::Sequence;
    const std::string ext = extensionOf(path);
    return ext == "png" || ext == "jpg" || ext == "jpeg" ? MediaKind::Picture : MediaKind::Video;
}

}  // namespace tools
