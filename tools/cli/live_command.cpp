// `glintary live`: runs glintary-live, installed beside this tool, with the same arguments (all of
// them, --no-host-glew too) after the hidden --run-by-glintary, so that its --help and --version
// name `glintary live`. The window lives in a program of its own so that this tool and its check
// processes need no window-system libraries.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "host/child_process.h"
#include "host/platform.h"

namespace tools {

int runLive(const std::vector<std::string>& args) {
    const std::string self = host::executablePath();
#ifdef _WIN32
    const char* const name = "glintary-live.exe";
#else
    const char* const name = "glintary-live";
#endif
    const std::string program =
        self.empty() ? std::string(name) : (std::filesystem::path(self).parent_path() / name).string();
    std::vector<std::string> arguments{"--run-by-glintary"};
    arguments.insert(arguments.end(), args.begin(), args.end());
    std::string error;
    const int code = host::runInPlace(program, arguments, &error);
    if (code != -1) return code;
    std::cerr << "glintary live: cannot run " << program << (error.empty() ? "" : ": " + error) << '\n';
    return 1;
}

}  // namespace tools
