// What a file name given to the tool stands for, judged by the name alone.
#pragma once

#include <string>

namespace tools {

enum class MediaKind {
    Picture,   // one PNG or JPEG picture
    Sequence,  // an image sequence: a name with a frame-number pattern such as frame_%04d.png
    Video,     // anything else: a video file, read and written through ffmpeg
};

MediaKind mediaKind(const std::string& path);

// True for a printf-style frame-number pattern in the file name ("frame_%04d.png", "%d.png").
bool isSequencePattern(const std::string& path);

// The extension in lower case without the dot ("mp4"), or "".
std::string extensionOf(const std::string& path);

}  // namespace tools
