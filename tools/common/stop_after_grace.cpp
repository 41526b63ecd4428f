// What the interrupt watcher does when the grace period has passed, on every platform.
#include <cstdlib>
#include <string>

#include "common/interrupt_watcher.h"
#include "host/abnormal_exit.h"
#include "host/module_crash.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace tools {

namespace {

// Cases are plain numbers because Windows headers define no SIGHUP.
const char* signalName(int sig) {
    switch (sig) {
    case 1: return "SIGHUP";
    case 2: return "SIGINT";
    case 15: return "SIGTERM";
    default: return "a signal";
    }
}

// Uses system calls rather than stdio or iostreams, whose locks a stuck thread could be holding.
// The poll waits at most 200 ms.
void writeError(const std::string& line) {
#ifdef _WIN32
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
#else
    // Only if standard error takes it now: a pipe nobody reads must not stop the exit.
    pollfd err{STDERR_FILENO, POLLOUT, 0};
    if (poll(&err, 1, 200) == 1 && (err.revents & POLLOUT)) {
        ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
        (void)ignored;
    }
#endif
}

}  // namespace

std::chrono::milliseconds stopGracePeriod() {
    const std::chrono::milliseconds fallback(2000);
    const char* text = std::getenv("GLINTARY_STOP_GRACE");
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    // The whole text must be a number, so "2s" falls back to 2000 ms while "1.5" gives 1500. The
    // negated range test also turns away NaN, which fails both comparisons.
    if (*end != '\0' || !(seconds >= 0.0 && seconds <= 3600.0)) return fallback;
    return std::chrono::milliseconds(static_cast<long>(seconds * 1000.0));
}

bool moduleCallIsRunning() { return host::longestRunningModuleCall().call != host::kNoModuleCall; }

// Does not return. The running call is fetched once, so the name and the seconds in the message
// belong together; seconds are cut to whole ones, 2.9 showing as 2. The message goes out before
// the cleanup, so it is seen even if the cleanup stalls.
void endStuckProgram(const char* program, int sig, std::chrono::milliseconds grace) {
    const host::RunningModuleCall running = host::longestRunningModuleCall();
    std::string line = std::string(program) + ": ";
    if (running.call != host::kNoModuleCall)
        line += "the module did not return from " + host::moduleCallName(running.call) + " for " +
                std::to_string(static_cast<long>(running.seconds)) + " s";
    else
        line += "did not end within " + std::to_string(grace.count()) + " ms";  // the module has just returned
    line += "; ended by " + std::string(signalName(sig)) + "\n";
    writeError(line);
    host::cleanUpForAbnormalExit();
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(128 + sig));
#endif
    // _Exit runs no destructors or atexit handlers, which could wait on the stuck module. The
    // status follows the shell convention: SIGINT, 2, gives 130.
    _Exit(128 + sig);
}

}  // namespace tools
