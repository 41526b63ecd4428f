// SharedLibrary on Windows: LoadLibraryEx on the module's full path.
#include "host/module_file_check.h"
#include "host/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

namespace host {
namespace {

class Win32SharedLibrary final : public SharedLibrary {
public:
    explicit Win32SharedLibrary(HMODULE module) : module_(module) {}
    ~Win32SharedLibrary() override { FreeLibrary(module_); }
    void* symbol(const char* name) override { return reinterpret_cast<void*>(GetProcAddress(module_, name)); }

private:
    HMODULE module_;
};

// The system's text for an error code, without its trailing line break.
std::string systemMessage(DWORD code) {
    char* text = nullptr;
    const DWORD n =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = n > 0 && text ? std::string(text, n) : "Windows error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

}  // namespace

std::string moduleFileProblem(const std::string& path) { return peModuleProblem(path); }

std::unique_ptr<SharedLibrary> SharedLibrary::open(const std::string& path, std::string* error) {
    if (const std::string problem = moduleFileProblem(path); !problem.empty()) {
        if (error) *error = "'" + path + "' " + problem;
        return nullptr;
    }
    // LoadLibrary takes backslashes only, and searches the system folders for a bare file name; a
    // module named on the command line means the file in the current directory, so the path is
    // made absolute first.
    std::string native = path;
    for (char& c : native)
        if (c == '/') c = '\\';
    char full[MAX_PATH];
    const DWORD n = GetFullPathNameA(native.c_str(), sizeof full, full, nullptr);
    if (n > 0 && n < sizeof full) native.assign(full, n);

    // No "cannot find a DLL" dialog box: the error comes back to the caller instead. With the
    // altered search path, DLLs the module imports are found beside it first.
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    HMODULE module = LoadLibraryExA(native.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const DWORD code = GetLastError();
    SetThreadErrorMode(previousMode, nullptr);
    if (!module) {
        if (error) *error = path + ": " + systemMessage(code);
        return nullptr;
    }
    return std::make_unique<Win32SharedLibrary>(module);
}

std::unique_ptr<SharedLibrary> SharedLibrary::openInstalled(const std::string& name, std::string* error) {
    // A bare name: LoadLibrary searches the system's folders.
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    HMODULE module = LoadLibraryA(name.c_str());
    const DWORD code = GetLastError();
    SetThreadErrorMode(previousMode, nullptr);
    if (!module) {
        if (error) *error = name + ": " + systemMessage(code);
        return nullptr;
    }
    return std::make_unique<Win32SharedLibrary>(module);
}

// No module on Windows relies on its host for GL entry points (there is no system GLEW DLL), so
// nothing is read.
bool neededLibraries(const std::string&, std::vector<std::string>* names, std::string*) {
    names->clear();
    return true;
}

}  // namespace host
