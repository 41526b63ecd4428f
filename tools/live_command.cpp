// `glintary live`: runs glintary-live, installed beside this tool, with the same arguments. The
// window lives in a program of its own so that this tool and its check processes need no
// window-system libraries.
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "host/platform.h"

#ifdef _WIN32
#include <process.h>

#include "validate/check_process.h"
#else
#include <unistd.h>
#include <cerrno>
#include <cstring>
#endif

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
#ifdef _WIN32
    // _spawnv joins the arguments with spaces into one command line: each is quoted, so that a
    // path with spaces stays one argument.
    std::vector<std::string> words{validate::quoteArgument(program)};
    for (const std::string& a : args) words.push_back(validate::quoteArgument(a));
#else
    const std::vector<std::string>& words = args;
#endif
    std::vector<char*> argv;
#ifndef _WIN32
    argv.push_back(const_cast<char*>(program.c_str()));
#endif
    for (const std::string& a : words) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
#ifdef _WIN32
    const intptr_t code = _spawnv(_P_WAIT, program.c_str(), argv.data());
    if (code != -1) return static_cast<int>(code);
    std::cerr << "glintary live: cannot run " << program << '\n';
#else
    execv(program.c_str(), argv.data());  // returns only on failure
    std::cerr << "glintary live: cannot run " << program << ": " << std::strerror(errno) << '\n';
#endif
    return 1;
}

}  // namespace tools
