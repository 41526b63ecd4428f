// A module's crash reported in one line instead of a process that dies without a word: the host
// library marks each call into a module as in progress (ModuleCall, around every plugMain call in
// PluginModule), and a program that installs the reporter gets, on a crash during such a call,
//   "glintary info: the module crashed (signal 11, SIGSEGV) during instantiate (18)"
// on standard error and exit code 1. Linux: signal handlers on an alternate stack that only
// write(2) and _exit(1) (posix_module_crash.cpp); Windows: a vectored exception handler for the
// fatal exceptions (win32_module_crash.cpp). Before it exits, the handler removes what the
// program registered for an abnormal exit (host/abnormal_exit.h): partial outputs, module copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// What a module is doing, for the crash line: an FFGL code, or one of these.
constexpr int64_t kNoModuleCall = -1;
constexpr int64_t kModuleLoading = -2;    // the loader runs the module's initialisers
constexpr int64_t kModuleUnloading = -3;  // the loader runs the module's finalisers
constexpr int64_t kModuleLogCallback = -4;

// Marks a call into a module as in progress for its lifetime (calls may nest).
class ModuleCall {
public:
    explicit ModuleCall(int64_t what);
    ~ModuleCall();
    ModuleCall(const ModuleCall&) = delete;
    ModuleCall& operator=(const ModuleCall&) = delete;

private:
    int64_t previous_;
    int64_t previousStart_;
};

// The calling thread's call in progress, kNoModuleCall when none (safe in a signal handler).
int64_t moduleCallInProgress();

// The call in progress that has run longest on any thread, for a program that must end because a
// module does not return: `call` is kNoModuleCall when no thread is in a module.
struct RunningModuleCall {
    int64_t call = kNoModuleCall;
    double seconds = 0.0;  // since it began
};
RunningModuleCall longestRunningModuleCall();

// The call as the crash line names it: "process frame (17)", "loading (its initialisers)".
std::string moduleCallName(int64_t call);

// Installs the crash reporter for the rest of the process; `program` ("glintary info") must live
// as long. A crash outside a module call goes on to whatever handled it before.
void reportModuleCrashes(const char* program);

// The crash line, built without allocating (for the handlers): "<program>: the module crashed
// (<cause>) during <call>\n", cut to fit `size`. Returns its length.
size_t moduleCrashLine(char* buffer, size_t size, const char* program, const char* cause, int64_t call);

}  // namespace host
