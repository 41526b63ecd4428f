// fx::logf for the program tests: the toolkit reports compile and link errors through it; the
// lines are kept so that a failed build can show them.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "log/Log.h"
#include "tests/programs/gpu_program.h"

namespace progtest {
namespace {
std::string& logText() {
    static std::string text;
    return text;
}
}  // namespace

std::string loggedText() { return logText(); }
void clearLog() { logText().clear(); }

}  // namespace progtest

namespace fx {

void logf(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    progtest::logText() += line;
    progtest::logText() += '\n';
}

}  // namespace fx
