/*
 * Watches one file by its size and modification time and hands out uniquely named copies of it.
 * The caller drives poll(), which compares the present stamp with seen_, the one from the poll
 * before, and with loaded_, the one last acted on; a steady, new stamp leads to copyNow(). Calling
 * copyNow() directly leaves both stamps alone. Successful copies are listed in copies_ for the
 * destructor to delete, while the constructor clears out those whose process, read from the file
 * name, has ended.
 */
#include "module_watcher.h"

#include <filesystem>
#include <system_error>

#include "host/platform.h"

namespace live {

namespace {
// A file that has not changed for this long is taken as written (linkers write in bursts).
constexpr auto kQuiet = std::chrono::milliseconds(400);
constexpr auto kPollEvery = std::chrono::milliseconds(100);
const std::string kCopyPrefix = "glintary-live-";

// The process id in a copy's name ("glintary-live-<pid>-..."), 0 when the name is not a copy's.
long copyOwner(const std::string& name) {
    if (name.compare(0, kCopyPrefix.size(), kCopyPrefix) != 0) return 0;
    size_t at = kCopyPrefix.size();
    long pid = 0;
    // With ".so" as the module suffix, "glintary-live-4711-99-1.so" gives 4711. The bound stops
    // after nine significant digits, at most 999999999, so a 32-bit long cannot overflow; a longer
    // number then fails the dash test below and gives 0.
    while (at < name.size() && name[at] >= '0' && name[at] <= '9' && pid < 100000000)
        pid = pid * 10 + (name[at++] - '0');
    const std::string suffix = host::kModuleSuffix;
    const bool isCopy = at < name.size() && name[at] == '-' && name.size() > suffix.size() &&
                        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    return isCopy ? pid : 0;
}

}  // namespace

ModuleWatcher::ModuleWatcher(std::string path) : path_(std::move(path)) {
    // A file already present counts as loaded, so poll() reports only later changes. If it is
    // missing, both stamps are empty and its first appearance counts as a change.
    loaded_ = seen_ = stamp();
    const std::string directory = copyDirectory();
    removeCopiesOfEndedRuns(directory);
    if (!directory.empty())
        copiesOnAbnormalExit_ = std::make_unique<host::RemovedOnAbnormalExit>(
            directory, kCopyPrefix + std::to_string(host::currentProcessId()) + "-", false);
}

std::string ModuleWatcher::copyDirectory() {
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::temp_directory_path(error);
    return error ? std::string() : directory.string();
}

void ModuleWatcher::removeCopiesOfEndedRuns(const std::string& directory) {
    if (directory.empty()) return;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        const long owner = copyOwner(entry->path().filename().string());
        // An owner of 0 marks a file that is not a copy, and this process's own copies stay.
        // Removal has its own error code, so one file that cannot be deleted does not end the
        // loop.
        if (owner > 0 && owner != host::currentProcessId() && !host::processIsRunning(owner)) {
            std::error_code ignored;
            std::filesystem::remove(entry->path(), ignored);
        }
    }
}

ModuleWatcher::~ModuleWatcher() {
    std::error_code ignored;
    for (const std::string& copy : copies_) std::filesystem::remove(copy, ignored);
}

std::string ModuleWatcher::stamp() const {
    std::error_code error;
    const auto size = std::filesystem::file_size(path_, error);
    if (error) return "";
    const auto time = std::filesystem::last_write_time(path_, error);
    if (error) return "";
    return std::to_string(size) + "@" + std::to_string(time.time_since_epoch().count());
}

bool ModuleWatcher::poll(std::string* copy, std::string* error) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPoll_ < kPollEvery) return false;
    lastPoll_ = now;
    const std::string current = stamp();
    // Each new stamp restarts the quiet time: with changes seen at 0, 100 and 200 ms, the copy is
    // made no earlier than 600 ms.
    if (current != seen_) {
        seen_ = current;
        seenAt_ = now;
        return false;
    }
    if (current.empty() || current == loaded_ || now - seenAt_ < kQuiet) return false;
    // Set before the copy is tried, so a file that fails is reported once and not again at every
    // poll; the next try needs a different stamp.
    loaded_ = current;
    copyNow(copy, error);  // *copy, or *error saying why there is none
    return true;
}

bool ModuleWatcher::copyNow(std::string* copy, std::string* error) {
    if (const std::string problem = host::moduleFileProblem(path_); !problem.empty()) {
        *error = "'" + path_ + "' " + problem;
        return false;
    }
    // A fresh name each time, in the system's temporary directory.
    const std::filesystem::path directory = copyDirectory();
    const auto tag = std::chrono::system_clock::now().time_since_epoch().count();
    const std::string owner = std::to_string(host::currentProcessId());
    std::filesystem::path target;
    std::error_code failed;
    int attempt = 0;
    do {
        target = directory / (kCopyPrefix + owner + "-" + std::to_string(tag) + "-" + std::to_string(++attempt) +
                              host::kModuleSuffix);
    } while (std::filesystem::exists(target, failed));
    // Without an overwrite option copy_file refuses an existing target, so a name taken since the
    // loop's check ends in an error, not in a replaced file.
    if (!std::filesystem::copy_file(path_, target, failed)) {
        *error = "cannot copy '" + path_ + "' for loading: " + failed.message();
        return false;
    }
    copies_.push_back(target.string());
    *copy = target.string();
    return true;
}

}  // namespace live
