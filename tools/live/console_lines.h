// The live window's lines on standard output (status lines, the summary), written by a thread of
// their own so that a frame never waits for them: a terminal paused with Ctrl+S, a pipe nobody
// reads or one that was closed would otherwise stop the frame loop at its next line. The queue is
// bounded; a line that finds it full is dropped and counted, and the count is written, as a line
// of its own, where the lines are missing: before the next line that gets into the queue.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace live {

class ConsoleLines {
public:
    // Lines go to file descriptor `fd` (1: standard output); at most `capacity` wait at a time.
    explicit ConsoleLines(int fd = 1, std::size_t capacity = 256);
    // Writes what is queued while the output takes it, for at most about a second, then stops.
    ~ConsoleLines();
    ConsoleLines(const ConsoleLines&) = delete;
    ConsoleLines& operator=(const ConsoleLines&) = delete;

    void add(const std::string& line);  // `line` without its line break; never blocks for the output
    long dropped() const;               // lines dropped so far
    std::size_t waiting() const;        // lines in the queue, not yet taken by the writer

private:
    void run();
    bool writeAll(const std::string& text);  // false when the output is gone or the writer must stop

    const int fd_;
    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    long dropped_ = 0, droppedToTell_ = 0;
    bool stopping_ = false, broken_ = false;
    std::chrono::steady_clock::time_point stopBy_;
    std::thread thread_;
};

}  // namespace live
