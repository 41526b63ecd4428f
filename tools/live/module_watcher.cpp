#include "module_watcher.h"

#include <filesystem>
#include <system_error>

#include "host/platform.h"

namespace live {

namespace {
// A file that has not changed for this long is taken as written (linkers write in bursts).
constexpr auto kQuiet = std::chrono::milliseconds(400);
constexpr auto kPollEvery = std::chrono::milliseconds(100);
}  // namespace

ModuleWatcher::ModuleWatcher(std::string path) : path_(std::move(path)) { loaded_ = seen_ = stamp(); }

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
    if (current != seen_) {
        seen_ = current;
        seenAt_ = now;
        return false;
    }
    if (current.empty() || current == loaded_ || now - seenAt_ < kQuiet) return false;
    loaded_ = current;
    copyNow(copy, error);  // *copy, or *error saying why there is none
    return true;
}

bool ModuleWatcher::copyNow(std::string* copy, std::string* error) {
    // A fresh name each time, in the system's temporary directory.
    const std::filesystem::path directory = std::filesystem::temp_directory_path();
    const auto tag = std::chrono::system_clock::now().time_since_epoch().count();
    std::filesystem::path target;
    std::error_code failed;
    int attempt = 0;
    do {
        target = directory /
                 ("glintary-live-" + std::to_string(tag) + "-" + std::to_string(++attempt) + host::kModuleSuffix);
    } while (std::filesystem::exists(target, failed));
    if (!std::filesystem::copy_file(path_, target, failed)) {
        *error = "cannot copy '" + path_ + "' for loading: " + failed.message();
        return false;
    }
    copies_.push_back(target.string());
    *copy = target.string();
    return true;
}

}  // namespace live
