/*
 * Formats into a stack buffer first and runs a second pass only for longer results.
 */
#include "framework/Format.h"

#include <cstdarg>
#include <cstdio>

namespace fx {

std::string format(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    va_list second;
    // The first pass uses up args, so the second needs its own copy.
    va_copy(second, args);
    int needed = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);

    std::string text;
    if (needed < 0) {
        // formatting failed: the caller gets an empty text
    } else if (static_cast<std::size_t>(needed) < sizeof buffer) {
        // 2047 characters still fit here; 2048 do not, because of the terminator.
        text.assign(buffer, static_cast<std::size_t>(needed));
    } else {
        text.resize(static_cast<std::size_t>(needed));
        if (std::vsnprintf(&text[0], text.size() + 1, format, second) != needed) text.clear();
    }
    va_end(second);
    return text;
}

}  // namespace fx
