// POSIX only (signal masks, sigtimedwait): left out of builds for other systems.
//
// Ctrl-C (SIGINT) and SIGTERM during a render, handled on one thread of our own. While a watcher
// exists, both signals are blocked in the thread that made it and in every thread started after
// it, the GL driver's worker threads included, so they reach only the watcher's thread. That
// thread records the signal and kills the registered child processes at once, which ends any
// read or write the main thread is blocked in with the children; the main thread then sees
// interrupted(), cleans up and exits. Make the watcher before the GL context, so the driver's
// threads inherit the blocked mask. One watcher at a time.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace tools {

class InterruptWatcher {
public:
    InterruptWatcher();
    // Stops the thread and restores the signal mask; a signal that came in meanwhile and was not
    // taken is then delivered with its default action.
    ~InterruptWatcher();
    InterruptWatcher(const InterruptWatcher&) = delete;
    InterruptWatcher& operator=(const InterruptWatcher&) = delete;

    // The signal received (SIGINT or SIGTERM), or 0.
    static int received();
    // For ChildProcess's EINTR retry: true once a signal has been received.
    static bool interrupted() { return received() != 0; }

    // Children to kill on a signal. A child must be forgotten before it is reaped, so its process
    // id cannot be reused by a stranger while the watcher still holds it.
    void watch(pid_t pid);
    void forget(pid_t pid);

private:
    void run();

    static std::atomic<int> received_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<pid_t> children_;
    sigset_t previousMask_;
    std::thread thread_;
};

}  // namespace tools
