// The last step of writing an output file safely: the finished temporary file takes the place of
// the output in one step.
#pragma once

#include <string>

namespace tools {

// Moves `temporary` over `path`, replacing a file already there. False and *why (the system's
// reason) on failure; `temporary` is then left for the caller to remove.
bool replaceFile(const std::string& temporary, const std::string& path, std::string* why);

}  // namespace tools
