// SharedLibrary on Linux: dlopen with RTLD_NOW | RTLD_LOCAL.
#include "host/platform.h"

#include <dlfcn.h>

namespace host {
namespace {

class PosixSharedLibrary final : public SharedLibrary {
public:
    explicit PosixSharedLibrary(void* handle) : handle_(handle) {}
    ~PosixSharedLibrary() override { dlclose(handle_); }
    void* symbol(const char* name) override { return dlsym(handle_, name); }

private:
    void* handle_;
};

}  // namespace

std::unique_ptr<SharedLibrary> SharedLibrary::open(const std::string& path, std::string* error) {
    // dlopen searches the library path for a bare file name; a module named on the command line
    // means the file in the current directory.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    dlerror();
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        if (error) *error = why ? why : ("cannot load " + path);
        return nullptr;
    }
    return std::make_unique<PosixSharedLibrary>(handle);
}

}  // namespace host
