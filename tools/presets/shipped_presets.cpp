#include "presets/shipped_presets.h"

#include <filesystem>
#include <system_error>

#include "host/platform.h"

namespace tools {

const char* const kInstalledPresetFolder = "../share/glintary/presets";

std::string presetFolderForProgram(const std::string& programPath) {
    const size_t slash = programPath.find_last_of("/\\");  // Windows paths separate with backslashes
    const std::string dir = slash == std::string::npos ? "." : programPath.substr(0, slash);
    const std::string beside = dir + "/presets";
    const std::string installed = dir + "/" + kInstalledPresetFolder;
    std::error_code error;  // an unreadable folder counts as none there
    if (!std::filesystem::is_directory(beside, error) && std::filesystem::is_directory(installed, error))
        return std::filesystem::path(installed).lexically_normal().string();  // no "bin/.." in messages
    return beside;
}

std::string shippedPresetFolder() { return presetFolderForProgram(host::executablePath()); }

}  // namespace tools
