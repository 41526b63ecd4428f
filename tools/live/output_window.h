// The output window: the plugin's output alone, fullscreen on a monitor, no UI. A second GLFW
// window whose context shares the main window's objects, so it draws the texture the plugin has
// already rendered. Textures are shared between the contexts, vertex arrays are not: its program,
// vertex array and sampler are made in its own context. The picture is fitted to the monitor
// keeping its proportions (black bars where it leaves room) and drawn premultiplied over black.
//
// Swap intervals: two windows that each wait for the vertical blank would make the frame loop wait
// twice a frame. While it is open the output window waits (the audience sees no tearing) and the
// main window does not; closing gives the main window its wait back.
#pragma once

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <string>

#include "host/gl_api.h"
#include "monitor_choice.h"

namespace live {

class OutputWindow {
public:
    OutputWindow() = default;
    OutputWindow(const OutputWindow&) = delete;
    OutputWindow& operator=(const OutputWindow&) = delete;

    // Opens the window on `monitor` at the monitor's current mode, sharing the objects of `main`
    // (whose context is current, and is again on return). Keys pressed over the output window go
    // to `onKey` with `user` as the window's user pointer, as the main window's do. False and
    // *error when the window or its program cannot be made.
    bool open(GLFWwindow* main, GLFWmonitor* monitor, GLFWkeyfun onKey, void* user, std::string* error);
    bool isOpen() const { return window_ != nullptr; }
    // Why the window should go, "" while it should stay: the window system took its monitor away
    // (GLFW then makes it a windowed one), or it was asked to close.
    std::string lost() const;
    // Draws `texture` (width x height, premultiplied, bottom row first; 0 for black) and shows it.
    // `mainGl` is the main context's table: a fence there makes this context's draw wait for the
    // plugin's work on the texture. The main context is current again on return.
    void present(const host::GlApi& mainGl, GLuint texture, int width, int height);
    // Where the picture was last drawn, in screen coordinates.
    PixelRect picture() const { return picture_; }
    // Releases the GL objects in the window's context, destroys the window and gives the main
    // window back its swap interval; the main context is current on return. Needed before
    // glfwTerminate, which would destroy the window without its GL objects.
    void close();

private:
    bool makeProgram(std::string* error);
    void releaseObjects();

    GLFWwindow* window_ = nullptr;
    GLFWwindow* main_ = nullptr;
    host::GlApi gl_;  // loaded from this window's context
    GLuint program_ = 0, vertexArray_ = 0, sampler_ = 0;
    int origin_[2] = {0, 0};  // the window's top-left corner on the screen
    PixelRect picture_;
};

}  // namespace live
