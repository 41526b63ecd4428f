// The host's platform interface: a headless OpenGL context and a loadable module. Linux implements
// it with EGL (egl_context.cpp) and dlopen (posix_shared_library.cpp, posix_process.cpp); every
// other host file uses only this header, so a Windows port (WGL, LoadLibrary) slots in behind it.
#pragma once

#include <memory>
#include <string>

namespace host {

// An OpenGL 4.1 core-profile context without a window.
class GlContext {
public:
    virtual ~GlContext() = default;

    // Creates the context and makes it current on the calling thread; null (and *error) on failure.
    static std::unique_ptr<GlContext> createHeadless(std::string* error);

    virtual bool makeCurrent() = 0;
    // Address of any GL entry point, null when the platform does not know it.
    virtual void* procAddress(const char* name) = 0;
    // "GL_VERSION, GL_RENDERER" of this context (it must be current).
    virtual std::string description();

protected:
    GlContext() = default;
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;
};

// A loaded module; destroying it unloads the module.
class SharedLibrary {
public:
    virtual ~SharedLibrary() = default;

    // Loads the module with all symbols resolved now and kept private to it; null (and *error,
    // the loader's message) on failure. A path without a directory means the current directory.
    static std::unique_ptr<SharedLibrary> open(const std::string& path, std::string* error);

    virtual void* symbol(const char* name) = 0;

protected:
    SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
};

// Absolute path of the running executable; empty when it cannot be found.
std::string executablePath();

// File-name suffix of loadable modules on this platform: ".so" on Linux, ".dll" on Windows.
extern const char* const kModuleSuffix;

}  // namespace host
