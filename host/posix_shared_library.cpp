// SharedLibrary on Linux: dlopen with RTLD_NOW | RTLD_LOCAL.
#include "host/module_file_check.h"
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

std::unique_ptr<SharedLibrary> openFile(const std::string& file, std::string* error) {
    dlerror();
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        if (error) *error = why ? why : ("cannot load " + file);
        return nullptr;
    }
    return std::make_unique<PosixSharedLibrary>(handle);
}

}  // namespace

std::string moduleFileProblem(const std::string& path) { return elfModuleProblem(path); }

std::unique_ptr<SharedLibrary> SharedLibrary::open(const std::string& path, std::string* error) {
    if (const std::string problem = moduleFileProblem(path); !problem.empty()) {
        if (error) *error = "'" + path + "' " + problem;
        return nullptr;
    }
    // dlopen searches the library path for a bare file name; a module named on the command line
    // means the file in the current directory.
    return openFile(path.find('/') == std::string::npos ? "./" + path : path, error);
}

std::unique_ptr<SharedLibrary> SharedLibrary::openInstalled(const std::string& name, std::string* error) {
    return openFile(name, error);  // a bare name: dlopen searches the loader's paths
}

}  // namespace host
