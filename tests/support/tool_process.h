// Running the glintary tool (or any command) as a child of the test, the way a user or a script
// runs it, with the means to check what it leaves behind: files in a folder, and processes (the test makes itself
// the reaper of orphaned descendants, so a child the tool failed to reap shows up here).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tool_test {

struct RunResult {
    int exitCode = -1;
    std::string out, err;
};
// Runs a command line through /bin/sh and captures stdout, stderr and the exit code.
RunResult run(const std::string& commandLine);
// `text` in single quotes for /bin/sh, whatever it contains.
std::string shellQuote(const std::string& text);

// A fresh temporary folder, removed with its content on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    const std::string& dir() const { return dir_; }
    // The names in the folder (dot files included), sorted.
    std::vector<std::string> entries(const std::string& sub = "") const;

private:
    std::string dir_;
};

// Makes this process the reaper of its orphaned descendants (Linux), once.
void becomeSubreaper();
// Descendants that were orphaned and are still around (running or zombie), reaped now. Zero when
// every process the tool started was reaped by the tool itself.
int strayDescendants();

// Process ids whose parent is `parent` and whose command name is `name`.
std::vector<pid_t> childrenNamed(pid_t parent, const std::string& name);

// Makes a test clip with ffmpeg's own test source. True on success.
bool makeTestClip(const std::string& path, int width, int height, int rate, int frames);

// Maximum channel difference and the number of channels differing by more than `tolerance`.
struct Difference {
    int maximum = 0;
    long above = 0;
};
Difference compareRgba(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance);

}  // namespace tool_test
