// Process facts on Linux.
#include "host/platform.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace host {

const char* const kModuleSuffix = ".so";

std::string executablePath() {
    char buf[PATH_MAX];
    // readlink adds no terminator, so the string's length comes from n.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

long currentProcessId() { return static_cast<long>(getpid()); }

// Signal 0 only tests for existence; kill would take zero or a negative pid as a group of
// processes.
bool processIsRunning(long pid) {
    // EPERM: it exists, but belongs to someone else.
    return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

std::FILE* separateStandardOutput() {
    // Text still buffered must leave before descriptor 1 is redirected, or it would end up on
    // stderr.
    std::fflush(stdout);
    const int own = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (own < 0) return stdout;
    std::FILE* stream = fdopen(own, "w");
    if (stream == nullptr) {
        close(own);
        return stdout;
    }
    // Comes last, so that the failures above leave stdout where it was.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    return stream;
}

}  // namespace host
