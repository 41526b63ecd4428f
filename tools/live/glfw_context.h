// A GLFW window's context as the host library's platform interface, so a host::GlApi table loads
// from it.
#pragma once

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "host/platform.h"

namespace live {

class GlfwContext : public host::GlContext {
public:
    explicit GlfwContext(GLFWwindow* window) : window_(window) {}
    bool makeCurrent() override {
        glfwMakeContextCurrent(window_);
        return true;
    }
    void* procAddress(const char* name) override { return reinterpret_cast<void*>(glfwGetProcAddress(name)); }

private:
    GLFWwindow* window_;
};

}  // namespace live
