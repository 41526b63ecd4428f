// printf-style formatting into a std::string.
#pragma once

#include <string>

namespace fx {

// Formats into a 2048-byte local buffer, or a second time into a string of exactly the needed
// length when the result is longer; an empty string when formatting fails.
std::string format(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace fx
