// Counts the heap allocations a loaded module makes itself, leaving out the GL driver's own.
//
// The benchmark executable replaces malloc, calloc and realloc (forwarding to the C library's
// allocator). While counting is on for a thread, each allocation on that thread walks its call
// stack outwards, past the hook and the C and C++ runtimes, to the first frame of any other code:
// when that frame lies in the module, the allocation is the module's (its own new, or std::string
// code of the C++ runtime called by it); when it lies in the driver, the host or anywhere else, it
// is not. Linux with glibc only; elsewhere, and under a sanitizer runtime, available() is false.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

class PluginAllocationCounter {
public:
    // `addressInModule`: any address inside the module, such as its plugMain.
    explicit PluginAllocationCounter(const void* addressInModule);

    bool available() const { return available_; }
    const std::string& unavailableReason() const { return reason_; }

    void start();     // counts the calling thread's allocations from now on
    uint64_t stop();  // stops; the module's allocations since start()

private:
    bool available_ = false;
    std::string reason_;
    const void* addressInModule_;
};

}  // namespace bench
