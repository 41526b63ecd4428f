// Messages from a library's own thread (MIDI, OSC) to the window's frame loop: pushed there, taken
// all at once here. Bounded, so a frame loop that stalls does not let it grow without end: past
// kLimit the oldest messages go.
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
        if (messages_.size() == kLimit) messages_.pop_front();
        messages_.push_back(std::move(message));
    }
    std::vector<Message> take() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Message> out(std::make_move_iterator(messages_.begin()), std::make_move_iterator(messages_.end()));
        messages_.clear();
        return out;
    }

private:
    std::mutex mutex_;
    std::deque<Message> messages_;
};

}  // namespace live
