// The process's resident memory, for soak runs that watch it grow.
#pragma once

#include <cstddef>

namespace host::drivers {

// Bytes of this process resident in RAM now; 0 where the platform offers no way to tell.
size_t residentBytes();

}  // namespace host::drivers
