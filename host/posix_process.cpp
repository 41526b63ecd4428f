// Process facts on Linux.
#include "host/platform.h"

#include <unistd.h>

#include <climits>

namespace host {

const char* const kModuleSuffix = ".so";

std::string executablePath() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

}  // namespace host
