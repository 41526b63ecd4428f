/*
 * Runs command-line tools for tests and inspects what they leave behind: output, files, processes
 * and pixels. Commands go through the shell, so arguments with special characters need shellQuote
 * first. The process checks rely on Linux: orphans reach this process only after becomeSubreaper,
 * and children are found by reading /proc.
 */
#include "tests/support/tool_process.h"

#include <dirent.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tool_test {

std::string shellQuote(const std::string& text) {
    std::string out = "'";
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

RunResult run(const std::string& commandLine) {
    char errPath[] = "/tmp/glintary_test_stderr_XXXXXX";
    const int fd = mkstemp(errPath);
    // Only the unique name is needed, as the shell opens the file again itself.
    if (fd >= 0) close(fd);
    RunResult result;
    // The redirection is appended to the text, so in a pipeline or a list of commands it covers
    // only the last one.
    FILE* pipe = popen((commandLine + " 2>" + errPath).c_str(), "r");
    if (!pipe) return result;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) result.out.append(buf, n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read after pclose has waited for the shell, so that the error text is complete.
    std::ifstream err(errPath);
    std::stringstream ss;
    ss << err.rdbuf();
    result.err = ss.str();
    unlink(errPath);
    return result;
}

TempDir::TempDir() {
    char pattern[] = "/tmp/glintary_tool_test_XXXXXX";
    // On failure dir_ stays empty, which the destructor takes as nothing to remove.
    if (mkdtemp(pattern) != nullptr) dir_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;  // nothing to do in a destructor about a folder that will not go
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

std::vector<std::string> TempDir::entries(const std::string& sub) const {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, just like an empty folder.
    if (DIR* d = opendir((sub.empty() ? dir_ : path(sub)).c_str())) {
        while (const dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
        closedir(d);
    }
    // readdir promises no order; sorting lets tests compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}

void becomeSubreaper() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

int strayDescendants() {
    int stray = 0;
    for (;;) {
        int status = 0;
        // Reaps any child of this process, so a child whose exit status is still wanted elsewhere
        // must be waited for before this runs. A result of 0 means that children exist but none
        // has ended yet.
        const pid_t got = waitpid(-1, &status, WNOHANG);
        if (got > 0) {
            ++stray;  // a zombie that ended up with us
            continue;
        }
        if (got == 0) {  // a running orphan: count it and end it
            ++stray;
            if (waitpid(-1, &status, 0) < 0) break;
            continue;
        }
        break;  // ECHILD: none left
    }
    return stray;
}

std::vector<pid_t> childrenNamed(pid_t parent, const std::string& name) {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return found;
    while (const dirent* e = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        // atoi turns names such as "self" into 0, which leaves only the process folders.
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
        std::string line;
        // A process may end between the listing and this read; it is then skipped.
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...
        const std::size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        // The name may itself contain brackets or spaces, hence the search for the last one. In
        // "42 (a) b) S 7" the name is "a) b" and the parent 7.
        const std::string comm = line.substr(open + 1, close - open - 1);
        char state = 0;
        int ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
        // Linux cuts this name to 15 characters, so a longer name passed in never matches.
        if (ppid == parent && comm == name) found.push_back(pid);
    }
    closedir(proc);
    return found;
}

bool makeTestClip(const std::string& path, int width, int height, int rate, int frames) {
    const std::string source =
        "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=" + std::to_string(rate);
    const RunResult r = run("ffmpeg -nostdin -v error -y -f lavfi -i " + source + " -frames:v " +
                            std::to_string(frames) + " -c:v libx264 -pix_fmt yuv420p " + shellQuote(path));
    return r.exitCode == 0;
}

Difference compareRgba(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance) {
    Difference d;
    // Only the common length is compared; a difference in size does not show in the result, so
    // callers need to check it separately.
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const int diff = std::abs(int(a[i]) - int(b[i]));
        d.maximum = std::max(d.maximum, diff);
        d.above += diff > tolerance;
    }
    return d;
}

}  // namespace tool_test
