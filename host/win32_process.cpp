// Process facts on Windows.
#include "host/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <vector>

namespace host {

const char* const kModuleSuffix = ".dll";

std::string executablePath() {
    // GetModuleFileName cuts a path that does not fit without saying so beyond filling the buffer.
    for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
        std::vector<char> buf(size);
        const DWORD n = GetModuleFileNameA(nullptr, buf.data(), size);
        if (n == 0) return std::string();
        if (n < size) return std::string(buf.data(), n);
    }
    return std::string();
}

}  // namespace host
