// The monotonic clock every instance's frame clock reads.
#pragma once

namespace fx {

// Seconds since the first call of this function in the process, from the operating system's
// monotonic clock in whole nanoseconds. The first reading is shared by all instances.
double nowSeconds();

}  // namespace fx
