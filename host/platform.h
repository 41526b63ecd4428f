// The host's platform interface: a headless OpenGL context and a loadable module. Linux implements
// it with EGL (egl_context.cpp), dlopen (posix_shared_library.cpp, posix_process.cpp) and an ELF
// reader (elf_needed_libraries.cpp); Windows with WGL and LoadLibrary (wgl_context.cpp,
// win32_*.cpp). Child processes have an interface of their own (child_process.h, with
// posix_child_process.cpp and win32_child_process.cpp). Every other host file uses only these.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace host {

// An OpenGL 4.1 core-profile context without a window.
class GlContext {
public:
    virtual ~GlContext() = default;

    // Creates the context and makes it current on the calling thread; null (and *error) on failure.
    // Every context is separate: no objects are shared with any other context.
    static std::unique_ptr<GlContext> createHeadless(std::string* error);
    // The same, with a default framebuffer (framebuffer 0) of width x height RGBA8 pixels that
    // can be drawn into and read back, like the window a host draws straight into. Linux: an EGL
    // pbuffer surface (no X needed). Windows: a shown, top-most, borderless window of that size (a
    // hidden window's pixels are undefined).
    static std::unique_ptr<GlContext> createWithDefaultFramebuffer(int width, int height, std::string* error);

    // Makes the context current on the calling thread (cheap when it already is). A context is
    // current on at most one thread at a time.
    virtual bool makeCurrent() = 0;
    // Address of any GL entry point, null when the platform does not know it.
    virtual void* procAddress(const char* name) = 0;
    // "GL_VERSION, GL_RENDERER" of this context (it must be current).
    virtual std::string description();

protected:
    // The platform's own creation (one per platform file): a default framebuffer of width x height
    // when width > 0, otherwise none. Both public creators come here.
    static std::unique_ptr<GlContext> createOnPlatform(int width, int height, std::string* error);

    GlContext() = default;
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;
};

// A loaded module; destroying it unloads the module.
class SharedLibrary {
public:
    virtual ~SharedLibrary() = default;

    // Loads the module with all symbols resolved now and kept private to it; null (and *error)
    // on failure. The file is checked first (moduleFileProblem): a file it refuses gives
    // "'<path>' <problem>", one the loader refuses the loader's message. A path without a
    // directory means the current directory.
    static std::unique_ptr<SharedLibrary> open(const std::string& path, std::string* error);

    // Loads a library installed on the system by its file name (e.g. a soname), searched where
    // the system's loader searches; null (and *error, the loader's message) on failure.
    static std::unique_ptr<SharedLibrary> openInstalled(const std::string& name, std::string* error);

    virtual void* symbol(const char* name) = 0;

protected:
    SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
};

// Why a file cannot be handed to this platform's loader as a module, "" when it can (or when it
// does not exist, which the loader says itself). The loader trusts a module's headers and faults
// on a file cut short, so the file is read and checked first (ELF on Linux, PE on Windows:
// host/module_file_check.h). Worded to follow the quoted file name: "is empty", "is a folder",
// "is not a module file", "is a 32-bit module", "is built for ARM64 (machine 183)", "is cut short:
// its loadable segment ends at byte M (N of M bytes)".
std::string moduleFileProblem(const std::string& path);

// The libraries a module file names as needed at load time (ELF DT_NEEDED entries), in the
// file's order, read from the file itself. Linux only: on Windows the list is always empty. False
// (and *error) when the file cannot be read as a module.
bool neededLibraries(const std::string& modulePath, std::vector<std::string>* names, std::string* error);

// Sends whatever the process writes to standard output from now on (a chatty module's printf) to
// standard error, and returns a stream on the original standard output for the program's own
// output (a JSON document, a table); stdout itself when that cannot be done.
std::FILE* separateStandardOutput();

// This process's id, and whether a process of that id is running (for files named after the
// process that made them, left behind when it was killed).
long currentProcessId();
bool processIsRunning(long pid);

// Absolute path of the running executable; empty when it cannot be found.
std::string executablePath();

// File-name suffix of loadable modules on this platform: ".so" on Linux, ".dll" on Windows.
extern const char* const kModuleSuffix;

}  // namespace host
