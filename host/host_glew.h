// GLEW provided by the host. Linux FFGL modules are commonly built against the system's shared
// GLEW and never call glewInit: they expect their host to have initialised GLEW in the current
// context, and their first GL call jumps through a null pointer otherwise. The host library does
// that for exactly such modules (PluginModule::reliesOnHostGlew); modules that load their own
// entry points, ours among them, are left alone. Linux only: there is no system GLEW on Windows.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace host {

class SharedLibrary;

// The system GLEW among a module's needed libraries: its soname ("libGLEW.so.2.2"), or empty.
std::string systemGlewLibrary(const std::vector<std::string>& neededLibraries);

class HostGlew {
public:
    // Loads the GLEW library by its soname; null (and *error, the loader's message) on failure or
    // when it lacks glewInit or glewExperimental.
    static std::unique_ptr<HostGlew> open(const std::string& soname, std::string* error);
    ~HostGlew();

    // In the current context: sets glewExperimental to GL_TRUE and calls glewInit. Accepts
    // GLEW_ERROR_NO_GLX_DISPLAY (what the GLX-built library answers under EGL) as long as the
    // core entry points got loaded. Serialised across the threads of the process: GLEW keeps its
    // entry points in process-wide variables. False (and *error, GLEW's message) otherwise.
    bool initialiseCurrentContext(std::string* error);

private:
    HostGlew() = default;
    std::unique_ptr<SharedLibrary> library_;
};

}  // namespace host
