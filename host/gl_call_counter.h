// Counts the OpenGL calls that modules loaded into this process make (Linux x86-64).
//
// Link the object library `glintary_glcount` into an executable (it adds -Wl,--export-dynamic).
// The executable then exports counting stubs named like the OpenGL 1.0/1.1 entry points
// (gl_call_counter_names.h) and glXGetProcAddress / glXGetProcAddressARB, so a module it dlopens
// binds its libGL imports to the stubs, and every entry point it loads at run time (as a static
// GLEW does) comes back as a counting trampoline. Each stub adds one to its counter and jumps to
// the real function in libGL.so.1. Counting is process-wide and always on; the host's own GlApi
// (loaded through eglGetProcAddress) is not counted.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host::glcount {

// True when the stubs are in place: libGL was found and this executable exports the stubs, so
// modules bind to them. False on other platforms or without --export-dynamic.
bool active();
void reset();
// Calls since the last reset, over all entry points.
uint64_t total();
// Calls since the last reset per entry point ("glBindTexture"), only those called, sorted by name.
std::vector<std::pair<std::string, uint64_t>> calls();
// Calls of one entry point since the last reset.
uint64_t count(const std::string& name);
// Entry points handed out uncounted because the trampoline pool was full (should stay 0).
size_t uncountedEntryPoints();

}  // namespace host::glcount
