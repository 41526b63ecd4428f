// POSIX only (signal masks, sigtimedwait): left out of builds for other systems.
#include "common/interrupt_watcher.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace tools {

std::atomic<int> InterruptWatcher::received_{0};

namespace {

// The constructor blocks this set and run() waits on it; the two must match, since sigtimedwait()
// reliably takes only signals that are blocked.
sigset_t watchedSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

InterruptWatcher::InterruptWatcher() {
    // The field is static and outlives each watcher, so a signal from an earlier one is cleared
    // here.
    received_ = 0;
    const sigset_t set = watchedSignals();
    // Blocked before the thread starts, because a new thread inherits its creator's mask.
    pthread_sigmask(SIG_BLOCK, &set, &previousMask_);
    thread_ = std::thread([this] { run(); });
}

InterruptWatcher::~InterruptWatcher() {
    stopping_ = true;
    thread_.join();
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

int InterruptWatcher::received() { return received_.load(); }

void InterruptWatcher::watch(pid_t pid) {
    std::lock_guard<std::mutex> lock(mutex_);
    children_.push_back(pid);
}

void InterruptWatcher::forget(pid_t pid) {
    std::lock_guard<std::mutex> lock(mutex_);
    children_.erase(std::remove(children_.begin(), children_.end(), pid), children_.end());
}

void InterruptWatcher::run() {
    const sigset_t set = watchedSignals();
    const timespec slice{0, 50 * 1000 * 1000};  // how soon the destructor's stop request is seen
    while (!stopping_) {
        const int sig = sigtimedwait(&set, nullptr, &slice);
        if (sig <= 0) continue;  // timeout or EINTR
        // The first signal wins: after SIGINT then SIGTERM, received() still gives SIGINT, though
        // the children are killed again.
        if (received_ == 0) received_ = sig;
        // Held across the kills, so forget() cannot return, and its caller go on to reap, halfway
        // through the loop.
        std::lock_guard<std::mutex> lock(mutex_);
        for (pid_t child : children_) kill(child, SIGKILL);
    }
}

}  // namespace tools
