/*
 * Holds a deque of states and an index into it: undo and redo just move the index, while a push
 * first cuts off whatever lies after it.
 */
#include "undo_history.h"

#include <utility>

namespace live {

void UndoHistory::reset(UndoState base) {
    states_.clear();
    states_.push_back(Entry{std::move(base), {}});
    at_ = 0;
}

void UndoHistory::push(UndoState state, std::string what) {
    // With five states and two undos at_ is 2, so entries 3 and 4 go.
    states_.erase(states_.begin() + static_cast<std::ptrdiff_t>(at_) + 1, states_.end());
    states_.push_back(Entry{std::move(state), std::move(what)});
    if (states_.size() > maxSteps_ + 1) states_.pop_front();  // the oldest step's state becomes the base
    at_ = states_.size() - 1;
}

const UndoState* UndoHistory::undo(std::string* what) {
    if (!canUndo()) return nullptr;
    *what = states_[at_].what;
    return &states_[--at_].state;
}

const UndoState* UndoHistory::redo(std::string* what) {
    if (!canRedo()) return nullptr;
    *what = states_[++at_].what;
    return &states_[at_].state;
}

}  // namespace live
