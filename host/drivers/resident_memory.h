// The process's resident memory, for soak runs that watch it grow.
#pragma once

#include <cstddef>

namespace host::drivers {

// Bytes of this process resident in RAM now; 0 where the platform offers no way to tell.
size_t residentBytes();

// Bytes the process's heaps have handed out and not had back (glibc: every arena, large blocks
// included; Windows: every heap of the process): exact to the allocation, so a leak shows as the
// same growth every time, whatever pages it lands on. Elsewhere residentBytes() stands in.
size_t heapBytesInUse();

}  // namespace host::drivers
