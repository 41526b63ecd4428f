#include "host/drivers/resident_memory.h"

#if defined(__linux__)
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#elif defined(_WIN32)
#include <windows.h>  // before psapi.h, which needs its types

#include <psapi.h>

#include <vector>
#endif

namespace host::drivers {

size_t residentBytes() {
#if defined(__linux__)
    // /proc/self/statm: total program size, then resident pages.
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr) return 0;
    unsigned long sizePages = 0, residentPages = 0;
    const int read = std::fscanf(file, "%lu %lu", &sizePages, &residentPages);
    std::fclose(file);
    if (read != 2) return 0;
    return static_cast<size_t>(residentPages) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
#elif defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.WorkingSetSize;
#else
    return 0;
#endif
}

size_t heapBytesInUse() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // small and large blocks in use
#elif defined(_WIN32)
    // Every heap of the process: the C runtime's may be one of its own, not the process heap.
    std::vector<HANDLE> heaps(64);
    DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    if (count > heaps.size()) {
        heaps.resize(count);
        count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    }
    if (count == 0 || count > heaps.size()) return residentBytes();
    size_t used = 0;
    for (DWORD i = 0; i < count; ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) used += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return used;
#else
    return residentBytes();
#endif
}

}  // namespace host::drivers
