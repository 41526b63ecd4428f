#include "output_window.h"

#include "glfw_context.h"

namespace live {
namespace {

// A triangle strip over the viewport from the vertex number alone (no buffer): corners (0,0),
// (1,0), (0,1), (1,1), which are also the texture coordinates, bottom row first as GL keeps it.
const char* const kVertexShader = R"(#version 410 core
out vec2 uv;
void main() {
    uv = vec2(gl_VertexID & 1, gl_VertexID >> 1);
    gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Premultiplied colour over black is the colour itself; the window shows it opaque.
const char* const kFragmentShader = R"(#version 410 core
uniform sampler2D picture;  // unit 0, the default
in vec2 uv;
out vec4 colour;
void main() { colour = vec4(texture(picture, uv).rgb, 1.0); }
)";

GLuint compile(const host::GlApi& gl, GLenum kind, const char* source, std::string* error) {
    const GLuint shader = gl.CreateShader(kind);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    char log[1024] = {};
    gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
    *error = std::string("the output window's shader does not compile: ") + log;
    gl.DeleteShader(shader);
    return 0;
}

}  // namespace

bool OutputWindow::open(GLFWwindow* main, GLFWmonitor* monitor, GLFWkeyfun onKey, void* user, std::string* error) {
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    if (mode == nullptr) {
        *error = "the monitor reports no video mode";
        return false;
    }
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    // The monitor's own mode, so it is not switched (a projector would go dark for seconds).
    glfwWindowHint(GLFW_RED_BITS, mode->redBits);
    glfwWindowHint(GLFW_GREEN_BITS, mode->greenBits);
    glfwWindowHint(GLFW_BLUE_BITS, mode->blueBits);
    glfwWindowHint(GLFW_REFRESH_RATE, mode->refreshRate);
    // A click in the panel must not minimise the output, nor the output take the panel's keyboard.
    glfwWindowHint(GLFW_AUTO_ICONIFY, GLFW_FALSE);
    glfwWindowHint(GLFW_FOCUSED, GLFW_FALSE);
    glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_FALSE);
    window_ = glfwCreateWindow(mode->width, mode->height, "glintary output", monitor, main);
    glfwDefaultWindowHints();
    if (window_ == nullptr) {
        *error = "cannot create the output window";
        return false;
    }
    main_ = main;
    glfwGetMonitorPos(monitor, &origin_[0], &origin_[1]);  // a fullscreen window covers its monitor
    glfwSetWindowUserPointer(window_, user);
    glfwSetKeyCallback(window_, onKey);
    glfwSetInputMode(window_, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);  // no pointer on the audience's screen
    glfwMakeContextCurrent(window_);
    GlfwContext context(window_);
    const bool made = gl_.load(context, error) && makeProgram(error);
    if (made) glfwSwapInterval(1);
    glfwMakeContextCurrent(main_);
    if (!made) {
        close();
        return false;
    }
    glfwSwapInterval(0);
    return true;
}

bool OutputWindow::makeProgram(std::string* error) {
    const GLuint vertex = compile(gl_, GL_VERTEX_SHADER, kVertexShader, error);
    const GLuint fragment = vertex ? compile(gl_, GL_FRAGMENT_SHADER, kFragmentShader, error) : 0;
    if (fragment == 0) {
        if (vertex) gl_.DeleteShader(vertex);
        return false;
    }
    program_ = gl_.CreateProgram();
    gl_.AttachShader(program_, vertex);
    gl_.AttachShader(program_, fragment);
    gl_.LinkProgram(program_);
    gl_.DeleteShader(vertex);  // the program keeps them while it lives
    gl_.DeleteShader(fragment);
    GLint linked = GL_FALSE;
    gl_.GetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        char log[1024] = {};
        gl_.GetProgramInfoLog(program_, sizeof log, nullptr, log);
        *error = std::string("the output window's program does not link: ") + log;
        return false;
    }
    gl_.GenVertexArrays(1, &vertexArray_);  // a core context draws only with a vertex array bound
    gl_.GenSamplers(1, &sampler_);          // its own filter: the panel's view sets the texture's for 1:1
    gl_.SamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.SamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.SamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.SamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

std::string OutputWindow::lost() const {
    if (window_ == nullptr) return "";
    if (glfwGetWindowMonitor(window_) == nullptr) return "its monitor was disconnected";
    return glfwWindowShouldClose(window_) ? "it was closed" : "";
}

void OutputWindow::present(const host::GlApi& mainGl, GLuint texture, int width, int height) {
    if (window_ == nullptr) return;
    // Work on a shared object is seen by another context once it is complete there: the fence
    // marks the plugin's frame, flushed so that this context can wait for it without the CPU.
    GLsync ready = texture != 0 ? mainGl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0) : nullptr;
    if (ready != nullptr) mainGl.Flush();
    glfwMakeContextCurrent(window_);
    int areaWidth = 0, areaHeight = 0;
    glfwGetFramebufferSize(window_, &areaWidth, &areaHeight);
    // This context is the output window's alone, but it sets all it relies on each frame so the
    // picture depends on nothing drawn before.
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.Disable(GL_BLEND);
    gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.Viewport(0, 0, areaWidth, areaHeight);
    gl_.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
    picture_ = PixelRect{};
    if (texture != 0) {
        const PixelRect fit = fitKeepingAspect(width, height, areaWidth, areaHeight);
        picture_ = PixelRect{origin_[0] + fit.x, origin_[1] + fit.y, fit.width, fit.height};
        if (ready != nullptr) gl_.WaitSync(ready, 0, GL_TIMEOUT_IGNORED);
        gl_.Viewport(fit.x, areaHeight - fit.y - fit.height, fit.width, fit.height);  // GL counts rows from the bottom
        gl_.UseProgram(program_);
        gl_.BindVertexArray(vertexArray_);
        gl_.ActiveTexture(GL_TEXTURE0);
        // Bound again each frame: another context's change to a shared texture shows once it is bound.
        gl_.BindTexture(GL_TEXTURE_2D, texture);
        gl_.BindSampler(0, sampler_);
        gl_.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl_.BindSampler(0, 0);
        gl_.BindTexture(GL_TEXTURE_2D, 0);
        gl_.BindVertexArray(0);
        gl_.UseProgram(0);
    }
    glfwSwapBuffers(window_);
    glfwMakeContextCurrent(main_);
    if (ready != nullptr) mainGl.DeleteSync(ready);
}

void OutputWindow::releaseObjects() {
    if (program_) gl_.DeleteProgram(program_);
    if (vertexArray_) gl_.DeleteVertexArrays(1, &vertexArray_);
    if (sampler_) gl_.DeleteSamplers(1, &sampler_);
    program_ = vertexArray_ = sampler_ = 0;
}

void OutputWindow::close() {
    if (window_ == nullptr) return;
    glfwMakeContextCurrent(window_);
    if (gl_.DeleteProgram != nullptr) releaseObjects();
    glfwMakeContextCurrent(main_);
    // Hidden (so the audience sees no window shrink) and out of fullscreen before it goes: Wine's
    // X11 driver otherwise unmaps an X window already destroyed while it takes a fullscreen window
    // down, and the X error ends the program.
    int width = 0, height = 0;
    glfwGetWindowSize(window_, &width, &height);
    glfwHideWindow(window_);
    glfwSetWindowMonitor(window_, nullptr, origin_[0], origin_[1], width, height, 0);
    glfwDestroyWindow(window_);
    window_ = nullptr;
    glfwSwapInterval(1);
    gl_ = host::GlApi{};
}

}  // namespace live
