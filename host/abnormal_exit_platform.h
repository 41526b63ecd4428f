// What the abnormal-exit cleanup needs of the system, each safe to call from a signal handler on
// POSIX (posix_abnormal_exit.cpp) and from a crash handler on Windows (win32_abnormal_exit.cpp).
#pragma once

namespace host {
namespace platform {

void killChild(long pid);
void reapChild(long pid);
void removeFile(const char* path);
void removeFilesIn(const char* folder, const char* prefix, bool removeFolder);

}  // namespace platform
}  // namespace host
