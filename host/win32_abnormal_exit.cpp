// The abnormal-exit cleanup on Windows: files and module copies only, as the tools start no child
// processes of their own there.
#include "host/abnormal_exit_platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstring>

namespace host {
namespace platform {

// Deletes a single file, or the files in a folder whose names start with a prefix, building each
// path in fixed stack buffers instead of on the heap; the two process functions do nothing here.
void killChild(long) {}
void reapChild(long) {}

void removeFile(const char* path) { DeleteFileA(path); }

void removeFilesIn(const char* folder, const char* prefix, bool removeFolder) {
    char pattern[MAX_PATH + 8];
    const size_t length = std::strlen(folder);
    // The 3 bytes are the backslash, the star and the terminator. A longer folder path returns
    // here, so removeFolder is not acted on either.
    if (length + 3 >= sizeof pattern) return;
    std::memcpy(pattern, folder, length);
    std::memcpy(pattern + length, "\\*", 3);
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(pattern, &found);
    if (search != INVALID_HANDLE_VALUE) {
        const size_t prefixLength = std::strlen(prefix);
        do {
            // Also passes over "." and ".."; continue still runs the FindNextFileA test, so the
            // search advances.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            if (std::strncmp(found.cFileName, prefix, prefixLength) != 0) continue;
            char path[2 * MAX_PATH + 2];
            const size_t nameLength = std::strlen(found.cFileName);
            if (length + 1 + nameLength + 1 > sizeof path) continue;
            std::memcpy(path, folder, length);
            path[length] = '\\';
            std::memcpy(path + length + 1, found.cFileName, nameLength + 1);
            DeleteFileA(path);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // Succeeds only on an empty folder: a subfolder or a file without the prefix keeps it in
    // place.
    if (removeFolder) RemoveDirectoryA(folder);
}

}  // namespace platform
}  // namespace host
