// The abnormal-exit cleanup on Linux, with async-signal-safe calls only: the folder is read with
// the getdents64 system call, as opendir and readdir may allocate.
#include "host/abnormal_exit_platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace host {
namespace platform {

namespace {

// The kernel's record of one entry, as getdents64 fills the buffer.
struct LinuxDirent64 {
    uint64_t inode;
    int64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

}  // namespace

void killChild(long pid) {
    if (pid > 0) kill(static_cast<pid_t>(pid), SIGKILL);
}

void reapChild(long pid) {
    if (pid <= 0) return;
    while (waitpid(static_cast<pid_t>(pid), nullptr, 0) < 0 && errno == EINTR) {
    }
}

void removeFile(const char* path) { unlink(path); }

void removeFilesIn(const char* folder, const char* prefix, bool removeFolder) {
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    const size_t prefixLength = std::strlen(prefix);
    alignas(8) char buffer[4096];
    for (;;) {
        const long got = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (got <= 0) break;
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
            at += entry->length;
            const char* name = entry->name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
            if (std::strncmp(name, prefix, prefixLength) == 0) unlinkat(fd, name, 0);
        }
    }
    close(fd);
    if (removeFolder) rmdir(folder);
}

}  // namespace platform
}  // namespace host
