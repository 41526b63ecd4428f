// The crash reporter on Linux: handlers for the signals of a crash, on an alternate stack (a
// module may crash by overflowing its stack); they use only async-signal-safe calls.
#include "host/module_crash.h"

#include "host/abnormal_exit.h"

#include <signal.h>
#include <unistd.h>

namespace host {

namespace {

struct CrashSignal {
    int number;
    const char* cause;
    struct sigaction previous;
};
CrashSignal gSignals[] = {{SIGSEGV, "signal 11, SIGSEGV", {}},
                          {SIGBUS, "signal 7, SIGBUS", {}},
                          {SIGILL, "signal 4, SIGILL", {}},
                          {SIGFPE, "signal 8, SIGFPE", {}},
                          {SIGABRT, "signal 6, SIGABRT", {}}};
const char* gProgram = "glintary";
alignas(16) char gAlternateStack[64 * 1024];

void onCrash(int number, siginfo_t*, void*) {
    for (CrashSignal& s : gSignals) {
        if (s.number != number) continue;
        const int64_t call = moduleCallInProgress();
        if (call == kNoModuleCall) {
            // Not the module's: the previous handler (or the default action) takes the signal when
            // the faulting instruction runs again, or when abort() raises it once more.
            sigaction(number, &s.previous, nullptr);
            return;
        }
        char line[256];
        const size_t length = moduleCrashLine(line, sizeof line, gProgram, s.cause, call);
        ssize_t ignored = write(STDERR_FILENO, line, length);
        (void)ignored;
        cleanUpForAbnormalExit();  // partial outputs and module copies, which no destructor will remove now
        _exit(1);
    }
}

}  // namespace

void reportModuleCrashes(const char* program) {
    gProgram = program;
    stack_t stack{};
    stack.ss_sp = gAlternateStack;
    stack.ss_size = sizeof gAlternateStack;
    sigaltstack(&stack, nullptr);
    for (CrashSignal& s : gSignals) {
        struct sigaction action {};
        action.sa_sigaction = onCrash;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(s.number, &action, &s.previous);
    }
}

}  // namespace host
