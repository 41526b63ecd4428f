#include "common/replace_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace tools {

bool replaceFile(const std::string& temporary, const std::string& path, std::string* why) {
#if defined(_WIN32)
    // std::rename refuses to replace an existing file on Windows; MoveFileEx can.
    if (MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    const DWORD code = GetLastError();
    char text[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                   nullptr);
    *why = text[0] != '\0' ? text : "Windows error " + std::to_string(code);
    while (!why->empty() && (why->back() == '\n' || why->back() == '\r' || why->back() == ' ')) why->pop_back();
    return false;
#else
    if (std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    *why = std::strerror(errno);
    return false;
#endif
}

bool writeFileWhole(const std::string& path, const std::string& text, std::string* why) {
    const std::string temporary = path + ".partial-" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out) out << text;
        if (out) out.flush();
        if (!out) {
            *why = std::strerror(errno);
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (replaceFile(temporary, path, why)) return true;
    std::remove(temporary.c_str());
    return false;
}

}  // namespace tools
