// Loading of the GL entry points newer than OpenGL 1.1, once per process.
#pragma once

namespace fx {

// Loads the entry points unless an earlier call succeeded. Under an EGL context the GLX-built
// loader reports an error although every entry point is loaded, so success is judged by
// glCreateShader being present. On failure writes "Ovrin: glewInit failed (%u)" and returns false;
// the next call tries again. Safe to call from several threads at once: one loads, the others wait.
bool loadGlEntryPoints();

}  // namespace fx
