// Messages from a library's own thread (MIDI, OSC) to the window's frame loop: pushed there, taken
// all at once here. Bounded, so a frame loop that stalls does not let it grow without end: past
// kLimit the oldest messages go, and are counted (lost()) so that the window can say so.
#pragma once

#include <cstddef>
#include <deque>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

namespace live {

template <typename Message>
class MessageQueue {
public:
    static constexpr std::size_t kLimit = 8192;
    void push(Message message) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (messages_.size() == kLimit) {
            messages_.pop_front();
            ++lost_;
        }
        messages_.push_back(std::move(message));
    }
    std::vector<Message> take() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Message> out(std::make_move_iterator(messages_.begin()), std::make_move_iterator(messages_.end()));
        messages_.clear();
        return out;
    }
    // How many messages went unread because the queue was full, since the start.
    std::size_t lost() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lost_;
    }

private:
    std::mutex mutex_;
    std::deque<Message> messages_;
    std::size_t lost_ = 0;
};

}  // namespace live
