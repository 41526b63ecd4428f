// Writing an output file safely: the text goes into a temporary file beside it, and the finished
// temporary file takes the place of the output in one step, so a reader never sees half a file.
#pragma once

#include <string>

namespace tools {

// Moves `temporary` over `path`, replacing a file already there. False and *why (the system's
// reason) on failure; `temporary` is then left for the caller to remove.
bool replaceFile(const std::string& temporary, const std::string& path, std::string* why);

// Writes `text` as the whole of `path` through a temporary file beside it, then replaceFile. False
// and *why (the system's reason) when it cannot; nothing is then left behind and `path` is as it was.
bool writeFileWhole(const std::string& path, const std::string& text, std::string* why);

}  // namespace tools
