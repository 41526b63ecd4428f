// The C++ side of the GL call counter: resolves the real entry points, hands out trampolines from
// glXGetProcAddress(ARB) and reads the counters. The stubs themselves are in
// gl_call_counter_x86_64.S; on other platforms (GLINTARY_GLCOUNT_STUBS undefined) nothing counts.
#include "host/gl_call_counter.h"

#include <algorithm>

#if defined(GLINTARY_GLCOUNT_STUBS)

#include "host/gl_call_counter_names.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

using GlProc = void (*)();
using GetProcFn = GlProc (*)(const unsigned char*);

// Defined in gl_call_counter_x86_64.S (hidden: not exported).
extern "C" {
// Element i of a counts array and of a targets array belongs to stub i of the same group; the stub
// jumps to the address held in its target.
extern uint64_t glcount_direct_counts[];
extern uintptr_t glcount_direct_targets[];
extern uint64_t glcount_pool_counts[];
extern uintptr_t glcount_pool_targets[];
extern const char glcount_direct_begin[], glcount_direct_end[];
extern const char glcount_pool_begin[], glcount_pool_end[];
}

namespace host::glcount {
namespace {

// Names and stubs must share one order, since an index into this array also selects the stub, its
// counter and its target. Both sides take it from GLCOUNT_DIRECT_FUNCTIONS.
#define GLCOUNT_NAME(name) #name,
const char* const kDirectNames[] = {GLCOUNT_DIRECT_FUNCTIONS(GLCOUNT_NAME)};
#undef GLCOUNT_NAME
constexpr size_t kDirectCount = sizeof kDirectNames / sizeof kDirectNames[0];

// The mutex guards poolNames, slots and uncounted. The other two fields are written by the
// constructor function below and only read afterwards, so they are read without it. Slots are
// never freed or reused.
struct Tables {
    std::mutex mutex;
    bool resolved = false;                          // the real libGL entry points are known
    GetProcFn realGetProcAddress = nullptr;         // libGL's glXGetProcAddressARB
    std::vector<std::string> poolNames;             // slot -> entry point name
    std::unordered_map<std::string, size_t> slots;  // entry point name -> slot
    size_t uncounted = 0;
};

Tables& tables() {
    static Tables* t = new Tables;  // never destroyed: stubs may run during exit
    return *t;
}

// Takes the place of a missing target, so that calling such a stub ends with a message instead of
// a jump to address zero.
[[noreturn]] void missingEntryPoint() {
    std::fputs("glcount: a GL entry point missing from libGL.so.1 was called\n", stderr);
    std::abort();
}

// Stubs have no symbols in this code; their addresses are computed from the fixed stride. Index 3
// (glLineWidth) lies 48 bytes after the start.
GlProc directStub(size_t i) {
    return reinterpret_cast<GlProc>(const_cast<char*>(glcount_direct_begin + GLCOUNT_POOL_STRIDE * i));
}
GlProc poolStub(size_t i) {
    return reinterpret_cast<GlProc>(const_cast<char*>(glcount_pool_begin + GLCOUNT_POOL_STRIDE * i));
}

// Checks that the assembled stubs really have the size the address arithmetic assumes; the pool
// must span 4096 * 16 = 65536 bytes. If not, computed addresses could land inside an instruction,
// so no stub is handed out.
bool layoutOk() {
    return size_t(glcount_direct_end - glcount_direct_begin) == GLCOUNT_POOL_STRIDE * kDirectCount &&
           size_t(glcount_pool_end - glcount_pool_begin) == GLCOUNT_POOL_STRIDE * size_t(GLCOUNT_POOL_SIZE);
}

// Runs before main: stubs may be called as soon as any module is loaded.
__attribute__((constructor(101))) void resolveRealEntryPoints() {
    Tables& t = tables();
    // The handle is never closed because the targets point into the library. Looking names up
    // through it, not through the global scope, finds the real functions and not the stubs of the
    // same name, which would jump to themselves.
    void* lib = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
    for (size_t i = 0; i < kDirectCount; ++i) {
        void* real = lib ? dlsym(lib, kDirectNames[i]) : nullptr;
        glcount_direct_targets[i] =
            reinterpret_cast<uintptr_t>(real ? real : reinterpret_cast<void*>(&missingEntryPoint));
    }
    // Must come after the loop: even without libGL each direct stub needs a valid target.
    if (!lib) return;
    t.realGetProcAddress = reinterpret_cast<GetProcFn>(dlsym(lib, "glXGetProcAddressARB"));
    t.resolved = t.realGetProcAddress != nullptr && layoutOk();
}

GlProc lookup(const unsigned char* name) {
    Tables& t = tables();
    if (!name || !t.realGetProcAddress) return nullptr;
    const char* text = reinterpret_cast<const char*>(name);
    // With an unexpected stub layout, modules still get the working real function, just without
    // counting.
    if (!t.resolved) return t.realGetProcAddress(name);
    // Direct names are checked first, so calls through a linked import and through a pointer
    // loaded at run time add to the same counter, and these names never take a pool slot.
    for (size_t i = 0; i < kDirectCount; ++i)
        if (std::strcmp(text, kDirectNames[i]) == 0) return directStub(i);

    std::lock_guard<std::mutex> lock(t.mutex);
    auto found = t.slots.find(text);
    if (found != t.slots.end()) return poolStub(found->second);
    // Unknown names return null and use no slot, so a module probing for an entry point sees the
    // same answer as from libGL.
    GlProc real = t.realGetProcAddress(name);
    if (!real) return nullptr;
    if (t.poolNames.size() >= GLCOUNT_POOL_SIZE) {
        ++t.uncounted;
        return real;
    }
    const size_t slot = t.poolNames.size();
    // The target is stored before the stub is returned, since the caller may call it at once.
    glcount_pool_targets[slot] = reinterpret_cast<uintptr_t>(real);
    t.poolNames.emplace_back(text);
    t.slots.emplace(text, slot);
    return poolStub(slot);
}

// Stubs increment while this reads, so the load must be atomic. Relaxed order is enough because no
// other data depends on a counter's value.
uint64_t load(const uint64_t& counter) { return __atomic_load_n(&counter, __ATOMIC_RELAXED); }

}  // namespace

bool active() {
    if (!tables().resolved) return false;
    // The global lookup shows what a newly loaded module would bind to; each name must lead to
    // this executable's own stub.
    for (size_t i = 0; i < kDirectCount; ++i)
        if (dlsym(RTLD_DEFAULT, kDirectNames[i]) != reinterpret_cast<void*>(directStub(i))) return false;
    return dlsym(RTLD_DEFAULT, "glXGetProcAddressARB") != nullptr;
}

// Only counts are cleared. Names and slots stay, because modules keep the trampoline pointers they
// were given.
void reset() {
    Tables& t = tables();
    std::lock_guard<std::mutex> lock(t.mutex);
    for (size_t i = 0; i < kDirectCount; ++i) __atomic_store_n(&glcount_direct_counts[i], 0, __ATOMIC_RELAXED);
    for (size_t i = 0; i < GLCOUNT_POOL_SIZE; ++i) __atomic_store_n(&glcount_pool_counts[i], 0, __ATOMIC_RELAXED);
}

std::vector<std::pair<std::string, uint64_t>> calls() {
    Tables& t = tables();
    std::vector<std::pair<std::string, uint64_t>> out;
    for (size_t i = 0; i < kDirectCount; ++i)
        if (uint64_t n = load(glcount_direct_counts[i])) out.emplace_back(kDirectNames[i], n);
    {
        // A concurrent lookup may append to poolNames and move its storage, so the lock is held
        // while names are read.
        std::lock_guard<std::mutex> lock(t.mutex);
        for (size_t i = 0; i < t.poolNames.size(); ++i)
            if (uint64_t n = load(glcount_pool_counts[i])) out.emplace_back(t.poolNames[i], n);
    }
    std::sort(out.begin(), out.end());
    return out;
}

uint64_t total() {
    uint64_t sum = 0;
    for (size_t i = 0; i < kDirectCount; ++i) sum += load(glcount_direct_counts[i]);
    // Walks the whole pool rather than the assigned slots, which avoids poolNames and therefore
    // the lock.
    for (size_t i = 0; i < GLCOUNT_POOL_SIZE; ++i) sum += load(glcount_pool_counts[i]);
    return sum;
}

uint64_t count(const std::string& name) {
    for (size_t i = 0; i < kDirectCount; ++i)
        if (name == kDirectNames[i]) return load(glcount_direct_counts[i]);
    Tables& t = tables();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto found = t.slots.find(name);
    return found == t.slots.end() ? 0 : load(glcount_pool_counts[found->second]);
}

size_t uncountedEntryPoints() {
    Tables& t = tables();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.uncounted;
}

}  // namespace host::glcount

// The interposed loaders; exported from the executable like the stubs.
extern "C" __attribute__((visibility("default"))) GlProc glXGetProcAddressARB(const unsigned char* name) {
    return host::glcount::lookup(name);
}
// Both loader names share one lookup, so a module gets the same trampoline whichever it uses.
extern "C" __attribute__((visibility("default"))) GlProc glXGetProcAddress(const unsigned char* name) {
    return host::glcount::lookup(name);
}

#else  // no stubs on this platform: nothing is counted

namespace host::glcount {
// Lets callers tell "not measured" from a true zero, as the functions below return zero or nothing
// here.
bool active() { return false; }
void reset() {}
uint64_t total() { return 0; }
std::vector<std::pair<std::string, uint64_t>> calls() { return {}; }
uint64_t count(const std::string&) { return 0; }
size_t uncountedEntryPoints() { return 0; }
}  // namespace host::glcount

#endif
