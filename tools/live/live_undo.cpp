// Undo and redo in the live window. Steps are states of the values (and the module file) taken
// when a change completes, so a drag over many frames is one step. Values the module sets itself
// (parameter events) and event buttons are the module's business, not the user's: they neither make
// a step nor are restored by one.
#include "live_app_class.h"

#include <filesystem>

namespace live {
namespace {

bool sameValue(const tools::Assignment& a, const tools::Assignment& b) {
    return a.isText == b.isText && (a.isText ? a.text == b.text : a.value == b.value);
}

// "Gap", "Gap, Dot Size", "Gap, Dot Size, Halo Ring and 2 more".
std::string joinNames(const std::vector<std::string>& names) {
    constexpr std::size_t kShown = 3;
    std::string out;
    for (std::size_t i = 0; i < names.size() && i < kShown; ++i) out += (i > 0 ? ", " : "") + names[i];
    if (names.size() > kShown) out += " and " + std::to_string(names.size() - kShown) + " more";
    return out;
}

}  // namespace

UndoState LiveApp::undoState() {
    if (!plugin_) return {};
    return UndoState{plugin_->path(), plugin_->values()};
}

bool LiveApp::userOwned(const tools::Parameter& p) const {
    return p.type != FF_TYPE_EVENT && p.type != FF_TYPE_BUFFER && !plugin_->changedByModule(p.index);
}

void LiveApp::recordCompletedChange() {
    // A first click may be the start of a double-click, whose reset belongs to the same step.
    const bool doubleClickToCome = lastPress_ >= 0.0 && glfwGetTime() - lastPress_ < kDoubleClickSeconds;
    if (changePending_ && !ImGui::IsAnyItemActive() && !doubleClickToCome) recordStep();
}

// Waiting for a double-click must not join two changes: a press that cannot be the second of a
// double-click (elsewhere, or later) begins another change, so the one pending is complete. Taken
// before ImGui sees the press, which may change a value in this very frame (a slider's click).
void LiveApp::recordBeforeNewPress() {
    if (!newPress_) return;
    newPress_ = false;
    if (changePending_ && !ImGui::IsAnyItemActive()) recordStep();
}

void LiveApp::finishChange() {
    if (changePending_) recordStep();
}

void LiveApp::recordStep(const std::string& what) {
    changePending_ = false;
    if (!plugin_) return;
    UndoState now = undoState();
    const UndoState& last = history_.current();
    if (last.module.empty()) {  // no module ran before this one: nothing to go back to
        history_.reset(std::move(now));
        return;
    }
    std::string name = what;
    if (now.module != last.module) {
        if (name.empty())
            name = "module " +
                   std::filesystem::path(watcher_->path().empty() ? now.module : watcher_->path()).filename().string();
    } else {
        std::vector<std::string> changed;
        const std::vector<tools::Parameter>& table = plugin_->table();
        for (std::size_t i = 0; i < now.values.size() && i < last.values.size() && i < table.size(); ++i)
            if (userOwned(table[i]) && !sameValue(now.values[i], last.values[i]))
                changed.push_back(shownName(table[i]));
        if (changed.empty()) return;
        if (name.empty()) name = joinNames(changed);
    }
    history_.push(std::move(now), std::move(name));
}

void LiveApp::stepHistory(bool forward) {
    finishChange();
    std::string what;
    const UndoState* state = forward ? history_.redo(&what) : history_.undo(&what);
    if (state == nullptr) {
        setStatus(forward ? "nothing to redo" : "nothing to undo", false);
        return;
    }
    if (!restoreState(*state)) {  // the module could not be loaded again (its status line says why)
        forward ? history_.undo(&what) : history_.redo(&what);
        return;
    }
    presets_.forgetApplied();
    setStatus((forward ? "redo: " : "undo: ") + what, false);
}

// The state's module is loaded again when another one runs; then each value that differs is sent,
// so that a file parameter is not sent (and read by the module) again for nothing.
bool LiveApp::restoreState(const UndoState& state) {
    if (!plugin_ || plugin_->path() != state.module) {
        loadModule(state.module, false);  // no new step: the history's current state is this one
        if (!plugin_ || plugin_->path() != state.module) return false;
    }
    const std::vector<tools::Parameter>& table = plugin_->table();
    const std::vector<tools::Assignment> now = plugin_->values();
    for (std::size_t i = 0; i < state.values.size() && i < now.size() && i < table.size(); ++i) {
        const tools::Assignment& a = state.values[i];
        if (!userOwned(table[i]) || sameValue(a, now[i])) continue;
        a.isText ? plugin_->setText(a.index, a.text) : plugin_->setValue(a.index, a.value);
    }
    return true;
}

}  // namespace live
