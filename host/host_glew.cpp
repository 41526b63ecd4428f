/*
 * Loads the system's shared GLEW at run time and runs its glewInit for modules that depend on it.
 * systemGlewLibrary picks the soname, open loads that library and checks its symbols, and
 * initialiseCurrentContext then calls into it with a GL context current.
 */
#include "host/host_glew.h"

#include "host/platform.h"

#include <GL/glcorearb.h>

#include <mutex>

namespace host {
namespace {

// From GLEW's header (not included: the host has no GLEW of its own).
constexpr unsigned kGlewOk = 0;
constexpr unsigned kGlewErrorNoGlxDisplay = 4;
using GlewInitFn = unsigned (*)();
using GlewGetErrorStringFn = const GLubyte* (*)(unsigned);

// One lock for all HostGlew objects, since separate objects may share the same loaded library and
// its variables.
std::mutex& glewMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

std::string systemGlewLibrary(const std::vector<std::string>& neededLibraries) {
    for (const std::string& name : neededLibraries) {
        const std::string prefix = "libGLEW.so";
        // The prefix must be followed by the end or a dot: "libGLEW.so" and "libGLEW.so.2.2"
        // match, "libGLEW.so2" does not. The first match wins.
        if (name.compare(0, prefix.size(), prefix) == 0 && (name.size() == prefix.size() || name[prefix.size()] == '.'))
            return name;
    }
    return {};
}

std::unique_ptr<HostGlew> HostGlew::open(const std::string& soname, std::string* error) {
    std::unique_ptr<SharedLibrary> library = SharedLibrary::openInstalled(soname, error);
    if (!library) return nullptr;
    // Checked here because initialiseCurrentContext uses both symbols without a null test.
    if (!library->symbol("glewInit") || !library->symbol("glewExperimental")) {
        if (error) *error = soname + " has no glewInit or glewExperimental";
        return nullptr;
    }
    std::unique_ptr<HostGlew> glew(new HostGlew());
    glew->library_ = std::move(library);
    return glew;
}

// Defined here because the header only declares SharedLibrary, and unique_ptr needs the complete
// type to delete it.
HostGlew::~HostGlew() = default;

bool HostGlew::initialiseCurrentContext(std::string* error) {
    auto init = reinterpret_cast<GlewInitFn>(library_->symbol("glewInit"));
    auto experimental = static_cast<GLboolean*>(library_->symbol("glewExperimental"));
    // GLEW's own variable for glCreateShader, which glewInit fills in.
    auto createShader = static_cast<void**>(library_->symbol("__glewCreateShader"));

    std::lock_guard<std::mutex> lock(glewMutex());
    *experimental = GL_TRUE;  // load every entry point the driver offers, core profile included
    const unsigned result = init();
    if (result == kGlewOk) return true;
    // createShader is the address of GLEW's variable, so the second test asks whether the function
    // pointer in it was filled.
    if (result == kGlewErrorNoGlxDisplay && createShader && *createShader) return true;
    if (error) {
        // Optional: without this symbol the message carries only the number, as in "glewInit
        // failed (1)".
        auto errorString = reinterpret_cast<GlewGetErrorStringFn>(library_->symbol("glewGetErrorString"));
        const GLubyte* text = errorString ? errorString(result) : nullptr;
        *error = "glewInit failed (" + std::to_string(result) +
                 (text ? ": " + std::string(reinterpret_cast<const char*>(text)) : "") + ")";
    }
    return false;
}

}  // namespace host
