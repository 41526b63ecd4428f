/*
 * Copies each line a module logs into a list that host code can copy, drain or empty, one thread
 * at a time.
 */
#include "host/log_sink.h"

#include <mutex>

namespace host {
namespace {

struct Store {
    std::mutex mutex;
    std::vector<std::string> lines;
};

Store& store() {
    // Built on first use, so a line logged during static initialisation still finds a live store.
    static Store s;
    return s;
}

void glintaryHostLog(const char* line) {
    if (!line) return;
    try {
        Store& s = store();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.lines.emplace_back(line);
    } catch (...) {
        // No exception may unwind into the plugin; a line that cannot be stored is dropped.
    }
}

}  // namespace

FFLogFn LogSink::callback() { return &glintaryHostLog; }

std::vector<std::string> LogSink::lines() {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The copy is made before the lock is released.
    return s.lines;
}

std::vector<std::string> LogSink::take() {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<std::string> taken;
    // Swapping moves no strings, so logging threads wait only briefly.
    taken.swap(s.lines);
    return taken;
}

void LogSink::clear() {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.lines.clear();
}

}  // namespace host
