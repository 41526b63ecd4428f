// The live window's keys, mouse and drops: callbacks that only note what happened, and the
// frame's handling of it.
#include "live_app_class.h"

#include <filesystem>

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
    if (action == GLFW_PRESS) static_cast<LiveApp*>(glfwGetWindowUserPointer(window))->keys_.push_back({key, mods});
}

void LiveApp::onMouseButton(GLFWwindow* window, int button, int action, int) {
    if (button != GLFW_MOUSE_BUTTON_LEFT || action != GLFW_PRESS) return;
    LiveApp* app = static_cast<LiveApp*>(glfwGetWindowUserPointer(window));
    const double now = glfwGetTime();
    if (now - app->lastPress_ < 0.4) {
        app->doubleClicked_ = true;
        app->lastPress_ = -1.0;  // a third press starts over
    } else {
        app->lastPress_ = now;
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

void LiveApp::handleKeys() {
    std::vector<KeyPress> keys;
    keys.swap(keys_);
    if (prompt_ != Prompt::None) {  // the prompt has the keyboard; Esc cancels it
        for (const KeyPress& press : keys) promptCancelled_ = promptCancelled_ || press.key == GLFW_KEY_ESCAPE;
        return;
    }
    for (const KeyPress& press : keys) {
        const bool ctrl = (press.mods & GLFW_MOD_CONTROL) != 0;
        if (ctrl && press.key == GLFW_KEY_Q) quit_ = true;
        if (textFieldHasKeyboard()) continue;  // no shortcut while typing
        if (ctrl) {
            if (press.key == GLFW_KEY_O) {
                prompt_ = Prompt::Open;
                promptFresh_ = true;
                promptPath_ = input().source.path();
            } else if (press.key == GLFW_KEY_S) {
                prompt_ = Prompt::Save;
                promptFresh_ = true;
                promptPath_ = options_.preset.empty()
                                  ? (std::filesystem::path(options_.outputDir) / "glintary-live-preset.json").string()
                                  : options_.preset;
            }
            continue;
        }
        switch (press.key) {
        case GLFW_KEY_ESCAPE: quit_ = true; break;
        case GLFW_KEY_F1: showHelp_ = !showHelp_; break;
        case GLFW_KEY_SPACE: paused_ = !paused_; break;
        case GLFW_KEY_PERIOD: stepOnce_ = true; break;
        case GLFW_KEY_S: snapshot(); break;
        case GLFW_KEY_R: toggleRecording(); break;
        case GLFW_KEY_F: toggleFullscreen(); break;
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
