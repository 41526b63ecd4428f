// The live window's keys, mouse and drops: callbacks that only note what happened, and the
// frame's handling of it.
#include "live_app_class.h"

#include <imgui_internal.h>  // ClosePopupToLevel: Esc closes a list or menu the window has open

#include <cmath>

namespace live {

// The window system reports the pointer over the window during a drag (GLFW passes it on as a
// cursor position), so the drop lands where the pointer last was.
void LiveApp::onDrop(GLFWwindow* window, int count, const char** paths) {
    LiveApp* app = static_cast<LiveApp*>(glfwGetWindowUserPointer(window));
    for (int i = 0; i < count; ++i) app->drops_.push_back(Drop{paths[i], app->cursorX_, app->cursorY_});
}

void LiveApp::onCursor(GLFWwindow* window, double x, double y) {
    LiveApp* app = static_cast<LiveApp*>(glfwGetWindowUserPointer(window));
    app->cursorX_ = x;
    app->cursorY_ = y;
}

std::size_t LiveApp::dropSlot(double x, double y) const {
    if (!plugin_ || plugin_->inputCount() < 2) return 0;
    const bool onView = x >= viewMin_.x && x < viewMax_.x && y >= viewMin_.y && y < viewMax_.y;
    return onView && x >= (viewMin_.x + viewMax_.x) / 2 ? 1 : 0;
}

void LiveApp::onKey(GLFWwindow* window, int key, int, int action, int mods) {
    if (action == GLFW_PRESS)
        static_cast<LiveApp*>(glfwGetWindowUserPointer(window))->keys_.push_back({key, mods, glfwGetTime()});
}

// Closing the window (the window manager's close) goes the way Esc does: it asks about unsaved values.
void LiveApp::onClose(GLFWwindow* window) {
    glfwSetWindowShouldClose(window, GLFW_FALSE);
    static_cast<LiveApp*>(glfwGetWindowUserPointer(window))->closeRequested_ = true;
}

void LiveApp::onMouseButton(GLFWwindow* window, int button, int action, int) {
    if (button != GLFW_MOUSE_BUTTON_LEFT || action != GLFW_PRESS) return;
    LiveApp* app = static_cast<LiveApp*>(glfwGetWindowUserPointer(window));
    const double now = glfwGetTime();
    double x = 0.0, y = 0.0;
    glfwGetCursorPos(window, &x, &y);
    const bool near = std::abs(x - app->lastPressX_) <= kDoubleClickDistance &&
                      std::abs(y - app->lastPressY_) <= kDoubleClickDistance;
    if (app->lastPress_ >= 0.0 && now - app->lastPress_ < kDoubleClickSeconds && near) {
        app->doubleClicked_ = true;
        app->lastPress_ = -1.0;  // a third press starts over
    } else {
        app->newPress_ = true;
        app->lastPress_ = now;
        app->lastPressX_ = x;
        app->lastPressY_ = y;
    }
}

// ImGui (this version) reads the keys' state once a frame, so a key pressed and released within
// one frame (a quick tap while a CPU driver draws a few frames a second) would never reach a text
// field. Keys pressed since the last frame are held down for ImGui's NewFrame, with the modifiers
// they were pressed with, then given their real state again. The modifiers keep their held state
// for the frame (ImGui checks them against what NewFrame saw) and are read afresh before the next.
void LiveApp::holdTappedKeys(bool hold) {
    ImGuiIO& io = ImGui::GetIO();
    const auto down = [this](int a, int b) {
        return glfwGetKey(window_, a) == GLFW_PRESS || glfwGetKey(window_, b) == GLFW_PRESS;
    };
    if (hold) {
        io.KeyCtrl = down(GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL);
        io.KeyShift = down(GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT);
        io.KeyAlt = down(GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT);
    }
    for (const KeyPress& press : keys_) {
        if (press.key < 0 || press.key >= IM_ARRAYSIZE(io.KeysDown)) continue;
        io.KeysDown[press.key] = hold || glfwGetKey(window_, press.key) == GLFW_PRESS;
        if (hold) {
            io.KeyCtrl = io.KeyCtrl || (press.mods & GLFW_MOD_CONTROL);
            io.KeyShift = io.KeyShift || (press.mods & GLFW_MOD_SHIFT);
            io.KeyAlt = io.KeyAlt || (press.mods & GLFW_MOD_ALT);
        }
    }
}

void LiveApp::requestQuit() {
    if (prompt_ == Prompt::Quit || !plugin_) {
        quit_ = true;
        return;
    }
    unsaved_ = saved_.changed(plugin_->table(), plugin_->values());
    if (unsaved_.empty())
        quit_ = true;
    else
        openPrompt(Prompt::Quit, "");
}

// What is open closes first, the innermost first; the state is the last frame's, as the window
// drew it.
void LiveApp::escape() {
    if (prompt_ == Prompt::Quit) {
        requestQuit();  // a second Esc confirms
    } else if (prompt_ != Prompt::None) {
        promptCancelled_ = true;
    } else if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopup)) {
        ImGui::ClosePopupToLevel(0, true);  // a combo's list or a context menu
    } else if (textFieldHasKeyboard()) {
        // The field takes the press itself this frame: it lets go and gives back its text.
    } else if (showHelp_) {
        showHelp_ = false;
    } else {
        requestQuit();
    }
}

void LiveApp::handleKeys() {
    std::vector<KeyPress> keys;
    keys.swap(keys_);
    if (closeRequested_) requestQuit();
    closeRequested_ = false;
    for (const KeyPress& press : keys) {
        const bool ctrl = (press.mods & GLFW_MOD_CONTROL) != 0;
        // Esc and Delete while a MIDI control is being learnt (not while a prompt or field types).
        if (!ctrl && prompt_ == Prompt::None && !textFieldHasKeyboard() && learnKey(press.key)) continue;
        if (press.key == GLFW_KEY_ESCAPE) {
            escape();
            continue;
        }
        if (ctrl && press.key == GLFW_KEY_Q && (prompt_ == Prompt::None || prompt_ == Prompt::Quit)) requestQuit();
        if (prompt_ != Prompt::None || textFieldHasKeyboard()) continue;  // no shortcut while a prompt or field types
        if (ctrl) {
            if (press.key == GLFW_KEY_O)
                openPrompt(Prompt::Open, input().source.path());
            else if (press.key == GLFW_KEY_S && (press.mods & GLFW_MOD_SHIFT) != 0)
                saveSessionOrAsk();
            else if (press.key == GLFW_KEY_S)
                openPrompt(Prompt::Save, presetPathOffered());
            else if (press.key == GLFW_KEY_M)
                openPrompt(Prompt::Module, modulePath());
            else if (press.key == GLFW_KEY_Z)
                stepHistory((press.mods & GLFW_MOD_SHIFT) != 0);  // Ctrl+Shift+Z redoes
            continue;
        }
        switch (press.key) {
        case GLFW_KEY_F1: showHelp_ = !showHelp_; break;
        case GLFW_KEY_SPACE: paused_ = !paused_; break;
        case GLFW_KEY_PERIOD: stepOnce_ = true; break;
        case GLFW_KEY_S: snapshot(); break;
        case GLFW_KEY_R: toggleRecording(); break;
        case GLFW_KEY_F: toggleFullscreen(); break;
        case GLFW_KEY_O: toggleOutput(); break;
        case GLFW_KEY_T: tapTempo(press.time); break;
        case GLFW_KEY_TAB: panelShown_ = !panelShown_; break;
        default: break;
        }
    }
}

void LiveApp::toggleFullscreen() {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (!fullscreen_ && monitor != nullptr) {
        glfwGetWindowPos(window_, &windowedPos_[0], &windowedPos_[1]);
        glfwGetWindowSize(window_, &windowedSize_[0], &windowedSize_[1]);
        const GLFWvidmode* mode = glfwGetVideoMode(monitor);
        glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
        fullscreen_ = true;
    } else if (fullscreen_) {
        glfwSetWindowMonitor(window_, nullptr, windowedPos_[0], windowedPos_[1], windowedSize_[0], windowedSize_[1], 0);
        fullscreen_ = false;
    }
}

}  // namespace live
