// Ctrl-C (SIGINT), SIGTERM and SIGHUP (the terminal closed) during a render, a gallery or the live
// window, handled on one thread of our own. While a watcher exists, the three signals are blocked
// in the thread that made it and in every thread started after it, the GL driver's worker threads
// included, so they reach only the watcher's thread. That thread records the signal and kills the
// child processes registered for it (host::KilledOnAbnormalExit) at once, which ends
// any read or write the main thread is blocked in with the children; the main thread then sees
// interrupted(), cleans up and exits with 128 + the signal.
//
// A main thread that is still in a call into a module once the grace period has passed is stuck
// there: the watcher then names that call ("the module did not return from process frame (17) for
// 31 s"), removes what was registered for an abnormal exit (partial outputs, module copies) and
// ends the process with the same exit code. Outside a module call the program is doing its own
// cleanup (a recording being finished), which is left to end by itself. Make the watcher before
// the GL context, so the driver's threads inherit the blocked mask. One watcher at a time.
//
// Windows (interrupt_watcher_win32.cpp): a console handler takes Ctrl+C and Ctrl+Break (as SIGINT)
// and the console window closed, a log-off or a shutdown (as SIGHUP), with the same grace period
// and end; Windows itself ends the process a few seconds after a console closes.
#pragma once

#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tools {

// The grace period: GLINTARY_STOP_GRACE (seconds, e.g. 0.5) when it is set to a number, else 2 s.
std::chrono::milliseconds stopGracePeriod();
// The end of a program stuck past the grace period after `sig`: a line on standard error naming
// the module call that did not return, the abnormal-exit cleanup, and the exit code 128 + sig
// without running destructors (they would call into the module).
[[noreturn]] void endStuckProgram(const char* program, int sig, std::chrono::milliseconds grace);
// Whether some thread is in a call into a module now.
bool moduleCallIsRunning();

class InterruptWatcher {
public:
    // `program` ("glintary render") begins the line written when the grace period runs out; it
    // must live as long as the watcher.
    explicit InterruptWatcher(const char* program);
    // Stops the thread and restores the signal mask; a signal that came in meanwhile and was not
    // taken is then delivered with its default action.
    ~InterruptWatcher();
    InterruptWatcher(const InterruptWatcher&) = delete;
    InterruptWatcher& operator=(const InterruptWatcher&) = delete;

    // The signal received (SIGINT, SIGTERM or SIGHUP, numbered as on Linux), or 0.
    static int received();
    // For ChildProcess's EINTR retry: true once a signal has been received.
    static bool interrupted() { return received() != 0; }

private:
    static std::atomic<int> received_;
    const char* program_;
    const std::chrono::milliseconds grace_;
#ifdef _WIN32
    static int onConsoleEvent(unsigned long type);
#else
    void run();
    std::atomic<bool> stopping_{false};
    sigset_t previousMask_;
    std::thread thread_;
#endif
};

}  // namespace tools
