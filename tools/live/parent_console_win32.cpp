#include "parent_console.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <io.h>

#include <cstdio>

namespace live {

void useParentConsole() {
    // No console to attach to (started from Explorer, or by a GUI program): nothing is shown, and
    // handles the starter gave (a file, a pipe) are already in use.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    const struct {
        FILE* stream;
        int fd;
    } streams[] = {{stdout, 1}, {stderr, 2}};
    for (const auto& s : streams) {
        const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(s.fd));
        const DWORD type =
            handle == nullptr || handle == INVALID_HANDLE_VALUE ? FILE_TYPE_UNKNOWN : GetFileType(handle);
        if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) continue;  // redirected: keep it
        if (std::freopen("CONOUT$", "w", s.stream) == nullptr) continue;
        std::setvbuf(s.stream, nullptr, _IONBF, 0);  // a line at a time would also do; the console shows it at once
    }
}

}  // namespace live
