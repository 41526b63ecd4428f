/*
 * Attributes heap allocations to one loaded module by looking at who called the allocator.
 * Starting a count records the address ranges of all loaded code; the replaced allocator functions
 * then unwind the stack of the counting thread and look up each return address in those ranges.
 * Ranges and total are globals shared by all counter objects, so counts must not overlap, and
 * start and stop belong on the same thread. Without the hook, a stub reports itself unavailable
 * and counts 0.
 */
#include "bench/plugin_allocations.h"

#if defined(__linux__) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define GLINTARY_ALLOCATION_HOOK 1
#endif

#if defined(GLINTARY_ALLOCATION_HOOK)

#include <dlfcn.h>
#include <link.h>
#include <unwind.h>

#include <atomic>
#include <cstddef>
#include <cstring>

extern "C" {
// The C library's own entry points. Calling malloc from the hook would only enter the hook again.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
}

namespace {

enum class Owner : uint8_t { Module, Runtime, Other };

struct Range {
    uintptr_t begin, end;
    Owner owner;
};

// Filled by start() before counting begins, read by the hook on the counting thread only.
constexpr int kMaxRanges = 512;
// Ranges beyond the limit are not stored, so addresses in them count as Other.
Range gRanges[kMaxRanges];
int gRangeCount = 0;
uintptr_t gModuleBase = 0;
std::atomic<uint64_t> gModuleAllocations{0};

thread_local bool tCounting = false;
// Set while a stack is walked: an allocation made by the unwinder itself would otherwise start
// another walk, without end.
thread_local bool tInsideHook = false;

bool isRuntime(const char* path) {
    const char* name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    // The prefixes include ".so" so that libc.so.6 matches but libcurl.so.4 does not.
    for (const char* prefix : {"libc.so", "libstdc++.so", "libgcc_s.so", "libm.so", "ld-linux"})
        if (std::strncmp(name, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

int collectRange(dl_phdr_info* info, size_t, void*) {
    // The executable (the host) counts as "other": a frame there ends the walk.
    const Owner owner = info->dlpi_addr == gModuleBase                    ? Owner::Module
                        : (info->dlpi_name && isRuntime(info->dlpi_name)) ? Owner::Runtime
                                                                          : Owner::Other;
    for (int i = 0; i < info->dlpi_phnum && gRangeCount < kMaxRanges; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        // Return addresses point into code, so only loaded executable segments matter.
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
        const uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        gRanges[gRangeCount++] = Range{begin, begin + segment.p_memsz, owner};
    }
    // Zero tells dl_iterate_phdr to go on to the next object.
    return 0;
}

Owner ownerOf(uintptr_t address) {
    for (int i = 0; i < gRangeCount; ++i)
        if (address >= gRanges[i].begin && address < gRanges[i].end) return gRanges[i].owner;
    return Owner::Other;  // JIT code, anonymous memory
}

struct Walk {
    uintptr_t caller = 0;   // the return address into malloc's caller
    bool pastHook = false;  // the frames before the caller's are the hook's own
    bool decided = false;
    bool module = false;
    int frames = 0;
};

// Returning _URC_NO_REASON continues the walk, any other code ends it. A walk that ends undecided,
// at the frame limit or a null address, is not counted.
_Unwind_Reason_Code visitFrame(_Unwind_Context* context, void* state) {
    Walk& walk = *static_cast<Walk*>(state);
    if (++walk.frames > 64) return _URC_END_OF_STACK;
    const uintptr_t ip = _Unwind_GetIP(context);
    if (ip == 0) return _URC_END_OF_STACK;
    if (!walk.pastHook) {
        if (ip != walk.caller) return _URC_NO_REASON;
        walk.pastHook = true;
    }
    // A call that ends a segment returns just past it: in a range from 0x1000 to 0x2000 the return
    // address may be 0x2000, which is outside, while 0x1fff is inside.
    const Owner owner = ownerOf(ip - 1);  // the call instruction, not the one after it
    if (owner == Owner::Runtime) return _URC_NO_REASON;
    walk.decided = true;
    walk.module = owner == Owner::Module;
    return _URC_END_OF_STACK;
}

// Runs before the real allocator, so requests are counted whether or not they succeed, and each
// realloc counts as one.
void noteAllocation(uintptr_t caller) {
    if (!tCounting || tInsideHook) return;
    tInsideHook = true;
    Walk walk;
    walk.caller = caller;
    _Unwind_Backtrace(visitFrame, &walk);
    if (walk.decided && walk.module) gModuleAllocations.fetch_add(1, std::memory_order_relaxed);
    tInsideHook = false;
}

}  // namespace

extern "C" {

// Each hook is its own function, so the address it returns to is its caller's.
__attribute__((noinline)) void* malloc(size_t size) noexcept {
    noteAllocation(reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
    return __libc_malloc(size);
}

__attribute__((noinline)) void* calloc(size_t count, size_t size) noexcept {
    noteAllocation(reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
    return __libc_calloc(count, size);
}

__attribute__((noinline)) void* realloc(void* pointer, size_t size) noexcept {
    noteAllocation(reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
    return __libc_realloc(pointer, size);
}

}  // extern "C"

namespace bench {

PluginAllocationCounter::PluginAllocationCounter(const void* addressInModule) : addressInModule_(addressInModule) {
    Dl_info info{};
    if (addressInModule == nullptr || dladdr(addressInModule, &info) == 0) {
        reason_ = "the module's address is unknown";
        return;
    }
    available_ = true;
}

// The module base must be set before the ranges are collected, since collectRange compares against
// it. Counting is switched on last, so the hook never reads a half-filled table on this thread.
void PluginAllocationCounter::start() {
    Dl_info info{};
    dladdr(addressInModule_, &info);
    gModuleBase = reinterpret_cast<uintptr_t>(info.dli_fbase);
    gRangeCount = 0;
    dl_iterate_phdr(collectRange, nullptr);
    gModuleAllocations.store(0);
    tCounting = true;
}

// Clears the flag of the calling thread only.
uint64_t PluginAllocationCounter::stop() {
    tCounting = false;
    return gModuleAllocations.load();
}

}  // namespace bench

#else  // no hook on this platform or under a sanitizer

namespace bench {

PluginAllocationCounter::PluginAllocationCounter(const void* addressInModule) : addressInModule_(addressInModule) {
    reason_ = "allocation counting needs Linux with glibc and no sanitizer runtime";
}
void PluginAllocationCounter::start() {}
uint64_t PluginAllocationCounter::stop() { return 0; }

}  // namespace bench

#endif
