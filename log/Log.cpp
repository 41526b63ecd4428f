#include "log/Log.h"

#include <cstdio>

#include "ffgl/FFGLHostLog.h"

namespace fx {

void logf(const char* format, ...) {
    // A buffer of the call's own: no allocation, and lines from different threads never mix.
    char line[1024];
    line[0] = '\0';
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);  // cuts at 1023 characters, always terminated
    va_end(args);
    ffgl::hostLog(line);
}

}  // namespace fx
