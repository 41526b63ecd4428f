// Process facts on Windows.
#include "host/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <io.h>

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

long currentProcessId() { return static_cast<long>(GetCurrentProcessId()); }

bool processIsRunning(long pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;  // it exists, but is not ours
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

std::FILE* separateStandardOutput() {
    std::fflush(stdout);
    const int own = _dup(_fileno(stdout));
    if (own < 0) return stdout;
    std::FILE* stream = _fdopen(own, "w");
    if (stream == nullptr) {
        _close(own);
        return stdout;
    }
    _dup2(_fileno(stderr), _fileno(stdout));
    SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));  // for modules that WriteFile
    return stream;
}

}  // namespace host
