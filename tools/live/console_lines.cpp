#include "console_lines.h"

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace live {

namespace {
constexpr auto kDrainAtExit = std::chrono::seconds(1);
}

ConsoleLines::ConsoleLines(int fd, std::size_t capacity) : fd_(fd), capacity_(capacity) {
    thread_ = std::thread([this] { run(); });
}

ConsoleLines::~ConsoleLines() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        stopBy_ = std::chrono::steady_clock::now() + kDrainAtExit;
    }
    wake_.notify_all();
    thread_.join();
}

void ConsoleLines::add(const std::string& line) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.size() >= capacity_ || broken_) {
            ++dropped_;
            ++droppedToTell_;
            return;
        }
        // Where the lines are missing, the count of them, ahead of the first line after the gap.
        if (droppedToTell_ > 0)
            queue_.push_back("glintary-live: " + std::to_string(droppedToTell_) +
                             " lines were not written: standard output did not take them in time\n");
        droppedToTell_ = 0;
        queue_.push_back(line + "\n");
    }
    wake_.notify_one();
}

std::size_t ConsoleLines::waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

long ConsoleLines::dropped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dropped_;
}

void ConsoleLines::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and everything written
        std::string text = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        const bool written = writeAll(text);
        lock.lock();
        if (!written) {
            // The output is gone (or the program is ending): what waits is dropped.
            dropped_ += static_cast<long>(queue_.size()) + 1;
            queue_.clear();
            if (stopping_) return;
        }
    }
}

bool ConsoleLines::writeAll(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
#ifndef _WIN32
        // Waits in slices, so that the end of the program is noticed while the output does not drain.
        pollfd out{fd_, POLLOUT, 0};
        const int ready = poll(&out, 1, 100);
        if (ready < 0 && errno != EINTR) return false;
        if (ready <= 0 || !(out.revents & (POLLOUT | POLLERR | POLLHUP | POLLNVAL))) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_ && std::chrono::steady_clock::now() >= stopBy_) return false;
            continue;
        }
        const ssize_t n = ::write(fd_, text.data() + at, text.size() - at);
#else
        const int n = ::_write(fd_, text.data() + at, static_cast<unsigned>(text.size() - at));
#endif
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // EPIPE (SIGPIPE is ignored) or another error: the output will not come back.
            std::lock_guard<std::mutex> lock(mutex_);
            broken_ = true;
            return false;
        }
        at += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace live
