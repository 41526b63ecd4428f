// Windows: a console handler, which Windows runs on a thread of its own for each event.
#include "common/interrupt_watcher.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace tools {

std::atomic<int> InterruptWatcher::received_{0};

namespace {

// The watcher in place; the handler stays installed for the rest of the process and does nothing
// without one.
std::atomic<InterruptWatcher*> gActive{nullptr};
constexpr int kSigHup = 1, kSigInt = 2;  // numbered as on Linux, for the same exit codes

}  // namespace

InterruptWatcher::InterruptWatcher(const char* program) : program_(program), grace_(stopGracePeriod()) {
    received_ = 0;
    gActive = this;
    static const bool installed = SetConsoleCtrlHandler(&InterruptWatcher::onConsoleEvent, TRUE) != 0;
    (void)installed;
}

InterruptWatcher::~InterruptWatcher() { gActive = nullptr; }

int InterruptWatcher::received() { return received_.load(); }

int InterruptWatcher::onConsoleEvent(unsigned long type) {
    const int sig = type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT                                       ? kSigInt
                    : type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT ? kSigHup
                                                                                                           : 0;
    const InterruptWatcher* watcher = gActive.load();
    if (sig == 0 || watcher == nullptr) return FALSE;  // the default: the process ends
    int expected = 0;
    received_.compare_exchange_strong(expected, sig);
    // The program ends by itself within the grace period; past it, this thread ends it. After a
    // closed console Windows ends the process once this handler returns, so it waits here.
    const ULONGLONG due = GetTickCount64() + static_cast<ULONGLONG>(watcher->grace_.count());
    while (GetTickCount64() < due || !moduleCallIsRunning()) {
        if (gActive.load() == nullptr) return TRUE;
        Sleep(20);
    }
    endStuckProgram(watcher->program_, received_.load(), watcher->grace_);
}

}  // namespace tools
