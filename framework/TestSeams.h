// Seams for in-process tests, compiled only into the test builds of the framework (FX_TEST_SEAMS).
// The shipped modules contain none of this.
#pragma once

#include <cstdint>

#if defined(FX_TEST_SEAMS)
namespace fx {
namespace testing {

// While enabled, fx::nowSeconds returns `seconds` instead of reading the monotonic clock.
void setClockOverride(bool enabled, double seconds);

// A non-zero error makes the next GL entry-point loads fail as if glewInit had returned it with
// glCreateShader still missing; it also forgets an earlier successful load, so the next instance
// really tries. 0 restores the real loader.
void setGlLoaderFailure(uint32_t glewError);

}  // namespace testing
}  // namespace fx
#endif
