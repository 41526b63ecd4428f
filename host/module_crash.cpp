// The platform-independent half of the crash reporter: the call in progress and the crash line.
#include "host/module_crash.h"

#include "host/plugin_module.h"

#include <atomic>

namespace host {

namespace {

// Per thread: a crash signal is delivered to the thread that crashed, which reads its own call
// (sessions may run on threads of their own). Constant-initialised, so reading it in a signal
// handler runs no initialiser.
thread_local std::atomic<int64_t> gCall{kNoModuleCall};
static_assert(std::atomic<int64_t>::is_always_lock_free, "the crash handler reads the call without locking");

// Appends to a fixed buffer, cutting what does not fit.
struct LineWriter {
    char* buffer;
    size_t size;
    size_t length = 0;
    void add(const char* text) {
        while (*text && length + 1 < size) buffer[length++] = *text++;
    }
    void add(uint64_t number) {
        char digits[24];
        int n = 0;
        do digits[n++] = char('0' + number % 10);
        while ((number /= 10) != 0);
        while (n > 0 && length + 1 < size) buffer[length++] = digits[--n];
    }
};

}  // namespace

ModuleCall::ModuleCall(int64_t what) : previous_(gCall.exchange(what)) {}
ModuleCall::~ModuleCall() { gCall.store(previous_); }

int64_t moduleCallInProgress() { return gCall.load(); }

size_t moduleCrashLine(char* buffer, size_t size, const char* program, const char* cause, int64_t call) {
    if (size == 0) return 0;
    LineWriter line{buffer, size};
    line.add(program);
    line.add(": the module crashed (");
    line.add(cause);
    line.add(") during ");
    switch (call) {
    case kModuleLoading: line.add("loading (its initialisers)"); break;
    case kModuleUnloading: line.add("unloading (its finalisers)"); break;
    case kModuleLogCallback: line.add("SetLogCallback"); break;
    default:
        line.add(ffglCallName(static_cast<uint32_t>(call)));
        line.add(" (");
        line.add(static_cast<uint64_t>(call));
        line.add(")");
    }
    if (line.length + 1 >= size) line.length = size - 2;  // room for the line break
    buffer[line.length++] = '\n';
    buffer[line.length] = '\0';
    return line.length;
}

}  // namespace host
