// POSIX: the signals are blocked everywhere and taken by sigtimedwait on the watcher's thread.
#include "common/interrupt_watcher.h"

#include <ctime>

#include "host/abnormal_exit.h"
#include "host/module_crash.h"

namespace tools {

// Static, so received() answers without a watcher object; the value outlasts the watcher until the
// next constructor clears it.
std::atomic<int> InterruptWatcher::received_{0};

namespace {

sigset_t watchedSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

InterruptWatcher::InterruptWatcher(const char* program) : program_(program), grace_(stopGracePeriod()) {
    received_ = 0;
    const sigset_t set = watchedSignals();
    // Block before starting the thread: it inherits this mask, and sigtimedwait needs the signals
    // blocked, or their default action could end the process.
    pthread_sigmask(SIG_BLOCK, &set, &previousMask_);
    thread_ = std::thread([this] { run(); });
}

InterruptWatcher::~InterruptWatcher() {
    stopping_ = true;
    // Join before restoring the mask, so the thread is no longer taking signals when they are
    // unblocked.
    thread_.join();
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

int InterruptWatcher::received() { return received_.load(); }

void InterruptWatcher::run() {
    using Clock = std::chrono::steady_clock;
    const sigset_t set = watchedSignals();
    const timespec slice{0, 50 * 1000 * 1000};  // how soon the destructor's stop request is seen
    Clock::time_point due;
    while (!stopping_) {
        // due is meaningful only once received_ is nonzero, hence the order of these tests.
        if (received_ != 0 && Clock::now() >= due && moduleCallIsRunning())
            endStuckProgram(program_, received_, grace_);
        const int sig = sigtimedwait(&set, nullptr, &slice);
        if (sig <= 0) continue;  // timeout or EINTR
        // Only the first signal sets the deadline and exit code: with 2 s of grace, SIGINT then
        // SIGTERM 1 s later still gives 2 s and 130.
        if (received_ == 0) {
            due = Clock::now() + grace_;
            received_ = sig;
        }
        host::killChildrenForInterrupt();
    }
}

}  // namespace tools
