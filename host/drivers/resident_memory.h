// The process's resident memory, for soak runs that watch it grow.
#pragma once

#include <cstddef>

namespace host::drivers {

// Bytes of this process resident in RAM now; 0 where the platform offers no way to tell.
size_t residentBytes();

// Bytes the C library's heap has handed out and not had back (every arena, large blocks included):
// exact to the allocation, so a leak shows as the same growth every time, whatever pages it lands
// on. Where the C library cannot say, residentBytes() stands in.
size_t heapBytesInUse();

}  // namespace host::drivers
