// The live window's undo and redo: a line of states of the module's values, each reached by one
// step (a drag, a reset, a preset, a module swap) that has a name for the status line. Undo moves
// back along the line and redo forward; a new step drops the states that could still be redone.
// The oldest steps go beyond a bound, so a long show keeps a bounded history.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "presets/parameter_assignment.h"

namespace live {

// What undo brings back: the module file that ran and every parameter's value, in index order
// (as WindowPlugin::values() gives them).
struct UndoState {
    std::string module;
    std::vector<tools::Assignment> values;
};

class UndoHistory {
public:
    static constexpr std::size_t kDefaultSteps = 200;
    explicit UndoHistory(std::size_t maxSteps = kDefaultSteps) : maxSteps_(maxSteps) { reset({}); }

    // Forgets every step: `base` is the state nothing is undone past.
    void reset(UndoState base);
    // The state the window is in as far as the history knows.
    const UndoState& current() const { return states_[at_].state; }
    // A step named `what` from current() to `state`.
    void push(UndoState state, std::string what);
    bool canUndo() const { return at_ > 0; }
    bool canRedo() const { return at_ + 1 < states_.size(); }
    // One step back (forward): the state to restore, and in *what the name of the step undone
    // (redone); null when there is none. The pointer holds until the next push or reset.
    const UndoState* undo(std::string* what);
    const UndoState* redo(std::string* what);

private:
    struct Entry {
        UndoState state;
        std::string what;  // the step that led here
    };
    std::size_t maxSteps_;
    std::deque<Entry> states_;  // the base, then one entry a step
    std::size_t at_ = 0;        // the current state
};

}  // namespace live
