// The platform-independent half of the crash reporter: the call in progress and the crash line.
#include "host/module_crash.h"

#include "host/plugin_module.h"

#include <atomic>
#include <chrono>

namespace host {

namespace {

// Per thread: a crash signal is delivered to the thread that crashed, which reads its own call
// (sessions may run on threads of their own). Constant-initialised, so reading it in a signal
// handler runs no initialiser.
thread_local std::atomic<int64_t> gCall{kNoModuleCall};
static_assert(std::atomic<int64_t>::is_always_lock_free, "the crash handler reads the call without locking");

// The same, readable from other threads: a thread that calls into a module claims a slot with its
// call and the moment it began, which a watcher thread reads when the program must end.
struct CallSlot {
    std::atomic<bool> used{false};
    std::atomic<int64_t> call{kNoModuleCall};
    std::atomic<int64_t> since{0};  // steady clock, in nanoseconds
};
CallSlot gSlots[16];

// The calling thread's slot, claimed on its first call and given back when the thread ends;
// null when every slot is taken (the thread's calls then go unseen by other threads).
struct SlotOwner {
    CallSlot* slot = nullptr;
    SlotOwner() {
        for (CallSlot& s : gSlots) {
            bool expected = false;
            if (s.used.compare_exchange_strong(expected, true)) {
                slot = &s;
                return;
            }
        }
    }
    ~SlotOwner() {
        if (slot == nullptr) return;
        slot->call.store(kNoModuleCall);
        slot->used.store(false);
        slot = nullptr;  // a module unloaded later at exit on this thread publishes nothing
    }
};
thread_local int64_t gCallStart = 0;

int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void publish(int64_t call, int64_t since) {
    static thread_local SlotOwner owner;
    if (owner.slot == nullptr) return;
    owner.slot->since.store(since);
    owner.slot->call.store(call);
}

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

void addCallName(LineWriter& line, int64_t call) {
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
}

}  // namespace

ModuleCall::ModuleCall(int64_t what) : previous_(gCall.exchange(what)), previousStart_(gCallStart) {
    gCallStart = steadyNanoseconds();
    publish(what, gCallStart);
}
ModuleCall::~ModuleCall() {
    gCall.store(previous_);
    gCallStart = previousStart_;
    publish(previous_, previousStart_);
}

int64_t moduleCallInProgress() { return gCall.load(); }

RunningModuleCall longestRunningModuleCall() {
    RunningModuleCall longest;
    const int64_t now = steadyNanoseconds();
    for (const CallSlot& s : gSlots) {
        if (!s.used.load()) continue;
        const int64_t call = s.call.load();
        const double seconds = static_cast<double>(now - s.since.load()) * 1e-9;
        if (call != kNoModuleCall && (longest.call == kNoModuleCall || seconds > longest.seconds))
            longest = RunningModuleCall{call, seconds};
    }
    return longest;
}

size_t moduleCrashLine(char* buffer, size_t size, const char* program, const char* cause, int64_t call) {
    if (size == 0) return 0;
    LineWriter line{buffer, size};
    line.add(program);
    line.add(": the module crashed (");
    line.add(cause);
    line.add(") during ");
    addCallName(line, call);
    if (line.length + 1 >= size) line.length = size - 2;  // room for the line break
    buffer[line.length++] = '\n';
    buffer[line.length] = '\0';
    return line.length;
}

std::string moduleCallName(int64_t call) {
    char buffer[128];
    LineWriter line{buffer, sizeof buffer};
    addCallName(line, call);
    return std::string(buffer, line.length);
}

}  // namespace host
