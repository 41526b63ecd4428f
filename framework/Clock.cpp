/*
 * Measures time in seconds from the first reading taken in the process, or returns a fixed value
 * that a test build has switched in.
 */
#include "framework/Clock.h"

#include <chrono>
#include <cstdint>

#include "framework/TestSeams.h"

namespace fx {
namespace {

int64_t monotonicNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

#if defined(FX_TEST_SEAMS)
bool gClockOverridden = false;
double gClockOverrideSeconds = 0.0;
#endif

}  // namespace

double nowSeconds() {
#if defined(FX_TEST_SEAMS)
    if (gClockOverridden) return gClockOverrideSeconds;
#endif
    // A function-local static: a thread-safe one-time initialisation, also with win32 threads.
    static const int64_t firstReading = monotonicNanoseconds();
    // The subtraction is done in integers before the conversion to double, so a large clock value
    // costs no precision.
    return static_cast<double>(monotonicNanoseconds() - firstReading) / 1000000000.0;
}

#if defined(FX_TEST_SEAMS)
namespace testing {

void setClockOverride(bool enabled, double seconds) {
    gClockOverridden = enabled;
    gClockOverrideSeconds = seconds;
}

}  // namespace testing
#endif

}  // namespace fx
