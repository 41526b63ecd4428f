// fx::logf for the GL toolkit test executable: formats exactly as the plugin's host log does
// (one line of at most 1023 characters) and keeps the line instead of handing it to a host.
#include "log/Log.h"
#include "tests/gl/LogCapture.h"

#include <cstdio>

namespace gltest {

std::vector<std::string>& loggedLines() {
    static std::vector<std::string> lines;  // test-only capture
    return lines;
}

}  // namespace gltest

namespace fx {

void logf(const char* format, ...) {
    char line[1024];
    line[0] = '\0';
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gltest::loggedLines().emplace_back(line);
}

}  // namespace fx
