#include "live_app.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "host/gl_api.h"
#include "host/gl_objects.h"
#include "host/log_sink.h"
#include "host/platform.h"
#include "input_source.h"
#include "layout_recorder.h"
#include "media_kind.h"
#include "module_watcher.h"
#include "output_view.h"
#include "parameter_panel.h"
#include "picture_conversion.h"
#include "preset.h"
#include "window_plugin.h"
#ifdef GLINTARY_TOOL_VIDEO
#include "ffmpeg_video.h"
#endif

namespace live {

namespace {

const char* const kHelp =
    "Space      pause / run\n"
    ".          one frame while paused\n"
    "S          snapshot at the input's full size (PNG)\n"
    "R          start / stop recording the preview (video)\n"
    "F          fullscreen\n"
    "Ctrl+O     open a picture, video or preset\n"
    "Ctrl+S     save the values as a preset\n"
    "F1         this help\n"
    "Esc, Ctrl+Q  quit\n"
    "Double-click or right-click a control to reset it.\n"
    "Drop a preset, picture or video onto the window to open it.";

constexpr float kPanelWidth = 380.0f;

// The window's context as the host library's platform interface, so the host's GL table loads
// from it.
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

// A file name in `directory` that does not exist yet: prefix-0001.ext, prefix-0002.ext...
std::string freshName(const std::string& directory, const std::string& prefix, const std::string& extension) {
    for (int n = 1;; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%04d", n);
        const std::filesystem::path path = std::filesystem::path(directory) / (prefix + number + extension);
        std::error_code ignored;
        if (!std::filesystem::exists(path, ignored)) return path.string();
    }
}

class LiveApp {
public:
    explicit LiveApp(const LiveOptions& options)
        : options_(options), layout_(options.layoutFile), watcher_(options.watch ? modulePath() : "") {}
    int run();

private:
    std::string modulePath() const { return options_.plugin.empty() ? tools::defaultPluginPath() : options_.plugin; }
    void setStatus(const std::string& line, bool error);
    void loadModule(const std::string& path, bool keepValues);
    void openInput(const std::string& path);
    void openCamera(const std::string& device);
    void makeInputTexture();                 // of the input's size, filled by uploadFrame()
    void openFile(const std::string& path);  // a drop or Ctrl+O: preset, picture or video
    void applyPreset(const std::string& path);
    void savePreset(const std::string& path);
    void uploadFrame();
    void restartInstance();
    void snapshot();
    void toggleRecording();
    void recordFrame();
    long recordingFrames() const;  // frames in the recording under way; -1 when not recording
    void handleKeys();
    void holdTappedKeys(bool hold);
    void toggleFullscreen();
    void drawFrame();
    void drawToolbar();
    void drawPrompts();
    void drawStatus();
    void drawHelp();
    bool textFieldHasKeyboard() const { return ImGui::GetIO().WantTextInput; }

    static void onDrop(GLFWwindow* window, int count, const char** paths);
    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void onMouseButton(GLFWwindow* window, int button, int action, int mods);

    LiveOptions options_;
    GLFWwindow* window_ = nullptr;
    std::unique_ptr<GlfwContext> context_;
    host::GlApi gl_;
    std::unique_ptr<WindowPlugin> plugin_;
    ParameterPanel panel_;
    LayoutRecorder layout_;
    ModuleWatcher watcher_;
    InputSource input_;
    host::InputTexture inputTexture_;
    tools::Picture frame_;
    std::vector<uint8_t> flipped_;
    std::unique_ptr<OutputView> view_;
    ViewOptions viewOptions_;
    int previewWidth_ = 640, previewHeight_ = 360;
    bool paused_ = false, stepOnce_ = false, showHelp_ = false, quit_ = false;
    bool fullscreen_ = false;
    int windowedPos_[2] = {0, 0}, windowedSize_[2] = {0, 0};
    std::string status_;
    bool statusError_ = false;
    std::vector<std::string> drops_;
    // Key presses since the last frame, kept apart from ImGui's key state: a press and release
    // within one frame (a quick tap on a slow driver) would otherwise be missed.
    struct KeyPress {
        int key, mods;
    };
    std::vector<KeyPress> keys_;
    double lastPress_ = -1.0;     // glfwGetTime() of the last left press
    bool doubleClicked_ = false;  // a double-click since the last frame
    enum class Prompt { None, Open, Save } prompt_ = Prompt::None;
    bool promptFresh_ = false, promptCancelled_ = false;
    std::string promptPath_;
    double pluginMs_ = 0.0;
    // For the summary line at exit: window frames, processed frames and their summed times.
    long windowFrames_ = 0, pluginFrames_ = 0;
    double pluginWallSum_ = 0.0, pluginGpuSum_ = 0.0;
    long pluginGpuCount_ = 0;
    bool haveOutput_ = false;
#ifdef GLINTARY_TOOL_VIDEO
    std::unique_ptr<tools::VideoEncoder> recorder_;
    std::string recordingPath_;
    std::chrono::steady_clock::time_point recordStart_;
    long recordedFrames_ = 0;
#endif
};

void LiveApp::setStatus(const std::string& line, bool error) {
    status_ = line;
    statusError_ = error;
    std::cout << "glintary-live: " << line << std::endl;  // also on standard output, for logs and tests
}

void LiveApp::onDrop(GLFWwindow* window, int count, const char** paths) {
    LiveApp* app = static_cast<LiveApp*>(glfwGetWindowUserPointer(window));
    for (int i = 0; i < count; ++i) app->drops_.push_back(paths[i]);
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

void LiveApp::loadModule(const std::string& path, bool keepValues) {
    std::string error;
    const bool checkContract =
#ifndef NDEBUG
        true;
#else
        options_.checkContract;
#endif
    std::unique_ptr<WindowPlugin> next = WindowPlugin::load(path, *context_, gl_, checkContract, &error);
    if (!next) {
        setStatus(plugin_ ? "cannot load the new module, keeping the last one: " + error : error, true);
        return;
    }
    // Values carry over by name (text for text parameters, numbers for the rest).
    std::vector<tools::Assignment> carried;
    if (keepValues && plugin_) {
        const std::vector<tools::Assignment> old = plugin_->values();
        for (const tools::Parameter& p : plugin_->table()) {
            if (!p.name) continue;
            std::string ignored;
            const tools::Parameter* match = tools::findParameter(*p.name, next->table(), &ignored);
            if (match == nullptr || tools::isTextType(match->type) != tools::isTextType(p.type)) continue;
            tools::Assignment a = old[&p - plugin_->table().data()];
            a.index = match->index;
            carried.push_back(a);
        }
    }
    plugin_.reset();  // the old instance and module go before the new instance starts
    plugin_ = std::move(next);
    int width = 0, height = 0;
    glfwGetFramebufferSize(window_, &width, &height);
    plugin_->setWindowViewport(width, height);
    if (!plugin_->start(previewWidth_, previewHeight_, &error)) {
        setStatus(error, true);
        return;
    }
    plugin_->apply(carried);
    haveOutput_ = false;
    if (keepValues) setStatus("loaded the changed module " + watcher_.path() + " (as " + path + ")", false);
}

void LiveApp::openInput(const std::string& path) {
    std::string error;
    if (!input_.open(path, previewWidth_, previewHeight_, &error))
        setStatus(error, true);
    else if (!path.empty())
        setStatus("input: " + path, false);
    makeInputTexture();
}

void LiveApp::openCamera(const std::string& device) {
    std::string error;
    if (!input_.openCamera(device, previewWidth_, previewHeight_, &error))
        setStatus(error, true);
    else
        setStatus("camera: " + device, false);
    makeInputTexture();
}

void LiveApp::makeInputTexture() {
    std::string error;
    inputTexture_.release();
    if (!inputTexture_.create(gl_, input_.width(), input_.height(), input_.width(), input_.height(), GL_RGBA8, nullptr,
                              GL_LINEAR, GL_CLAMP_TO_EDGE, &error))
        setStatus(error, true);
}

void LiveApp::uploadFrame() {
    if (!input_.take(&frame_)) return;
    if (frame_.width != input_.width() || frame_.height != input_.height()) return;
    const std::size_t row = static_cast<std::size_t>(frame_.width) * 4;
    flipped_.resize(frame_.rgba.size());
    for (int y = 0; y < frame_.height; ++y)  // pictures hold the top row first, GL the bottom row
        std::copy_n(&frame_.rgba[y * row], row, &flipped_[(frame_.height - 1 - y) * row]);
    gl_.ActiveTexture(GL_TEXTURE0);                          // the unit ImGui's backend also uses
    gl_.BindTexture(GL_TEXTURE_2D, inputTexture_.handle());  // the upload's target
    gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame_.width, frame_.height, GL_RGBA, GL_UNSIGNED_BYTE, flipped_.data());
    gl_.BindTexture(GL_TEXTURE_2D, 0);  // nothing bound, as the plugin expects
}

void LiveApp::applyPreset(const std::string& path) {
    if (!plugin_) return;
    std::vector<tools::Assignment> assignments;
    std::string error;
    if (!tools::loadPreset(path, plugin_->table(), &assignments, &error)) {
        setStatus(error, true);
        return;
    }
    plugin_->apply(assignments);
    options_.preset = path;
    setStatus("preset applied: " + path, false);
}

void LiveApp::savePreset(const std::string& path) {
    if (!plugin_) return;
    std::string error;
    if (tools::savePreset(path, plugin_->table(), plugin_->values(), &error)) {
        options_.preset = path;
        setStatus("preset saved: " + path, false);
    } else {
        setStatus(error, true);
    }
}

void LiveApp::openFile(const std::string& path) {
    if (tools::extensionOf(path) == "json")
        applyPreset(path);
    else
        openInput(path);
}

void LiveApp::restartInstance() {
    if (!plugin_) return;
    std::string error;
    if (!plugin_->resize(previewWidth_, previewHeight_, &error)) setStatus(error, true);
    haveOutput_ = false;
}

void LiveApp::snapshot() {
    if (!plugin_ || !plugin_->running()) return;
    // The same instance renders one frame at the input's size into a new target, then goes back.
    std::string error;
    const std::string path = freshName(options_.outputDir, "glintary-live-", ".png");
    bool ok =
        plugin_->resize(input_.width(), input_.height(), &error) && plugin_->process(inputTexture_.record(), &error);
    if (ok) {
        const host::HostFramebuffer& out = plugin_->output();
        ok = tools::writePng(path, tools::unpremultiply(out.readRgbaF(), out.width(), out.height()), &error);
    }
    std::string back;
    if (!plugin_->resize(previewWidth_, previewHeight_, &back) && ok) {
        ok = false;
        error = back;
    }
    haveOutput_ = false;
    setStatus(ok ? "snapshot saved: " + path : "snapshot failed: " + error, !ok);
}

void LiveApp::toggleRecording() {
#ifdef GLINTARY_TOOL_VIDEO
    std::string error;
    if (recorder_) {
        const bool ok = recorder_->finish(&error);
        recorder_.reset();
        // The frame count lets a reader check the file's length against what was recorded.
        setStatus(ok ? "recording saved: " + recordingPath_ + " (" + std::to_string(recordedFrames_) + " frames)"
                     : "recording failed: " + error,
                  !ok);
        return;
    }
    recordingPath_ = freshName(options_.outputDir, "glintary-live-", ".mp4");
    const tools::OutputFormat format = tools::outputFormatFor(recordingPath_);
    const int width = format.evenSize ? previewWidth_ & ~1 : previewWidth_;
    const int height = format.evenSize ? previewHeight_ & ~1 : previewHeight_;
    recorder_ = std::make_unique<tools::VideoEncoder>();
    if (!recorder_->start(recordingPath_, format, width, height, tools::FrameRate{25, 1}, &error)) {
        recorder_.reset();
        setStatus("cannot record: " + error, true);
        return;
    }
    recordStart_ = std::chrono::steady_clock::now();
    recordedFrames_ = 0;
    setStatus("recording to " + recordingPath_ + " (R stops)", false);
#else
    setStatus("recording needs ffmpeg, which this build does not use", true);
#endif
}

void LiveApp::recordFrame() {
#ifdef GLINTARY_TOOL_VIDEO
    if (!recorder_ || !haveOutput_) return;
    // Real time at 25 frames per second: the frame on screen is written as often as it is due.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - recordStart_).count();
    const long due = static_cast<long>(seconds * 25.0) + 1;
    if (due <= recordedFrames_) return;
    const host::HostFramebuffer& out = plugin_->output();
    tools::Picture picture = tools::overBlack(out.readRgbaF(), out.width(), out.height());
    const tools::OutputFormat format = tools::outputFormatFor(recordingPath_);
    if (format.evenSize && (picture.width % 2 || picture.height % 2)) {
        tools::Picture even;
        even.width = picture.width & ~1;
        even.height = picture.height & ~1;
        even.rgba.resize(static_cast<std::size_t>(even.width) * even.height * 4);
        for (int y = 0; y < even.height; ++y) std::copy_n(picture.pixel(0, y), even.width * 4, even.pixel(0, y));
        picture = std::move(even);
    }
    std::string error;
    for (; recordedFrames_ < due; ++recordedFrames_)
        if (!recorder_->write(picture, &error)) {
            recorder_.reset();
            setStatus("recording stopped: " + error, true);
            return;
        }
#endif
}

long LiveApp::recordingFrames() const {
#ifdef GLINTARY_TOOL_VIDEO
    if (recorder_) return recordedFrames_;
#endif
    return -1;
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
                promptPath_ = input_.path();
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

void LiveApp::drawToolbar() {
    if (ImGui::RadioButton("Fit", !viewOptions_.oneToOne)) viewOptions_.oneToOne = false;
    layout_.addLastItem("Fit");
    ImGui::SameLine();
    if (ImGui::RadioButton("1:1", viewOptions_.oneToOne)) viewOptions_.oneToOne = true;
    layout_.addLastItem("1:1");
    ImGui::SameLine();
    ImGui::Checkbox("Before/after", &viewOptions_.split);
    layout_.addLastItem("Before/after");
    ImGui::SameLine();
    if (ImGui::Button(paused_ ? "Run" : "Pause")) paused_ = !paused_;
    layout_.addLastItem("Pause");
    ImGui::SameLine();
    if (ImGui::Button("Step")) stepOnce_ = true;
    layout_.addLastItem("Step");
    ImGui::SameLine();
    // Preview sizes up to the input's own size.
    const std::string current = std::to_string(previewWidth_) + "x" + std::to_string(previewHeight_);
    ImGui::SetNextItemWidth(120);
    if (ImGui::BeginCombo("Preview", current.c_str())) {
        const int sizes[][2] = {{320, 180},  {640, 360},   {960, 540},
                                {1280, 720}, {1920, 1080}, {input_.width(), input_.height()}};
        for (const auto& s : sizes) {
            if (s[0] > input_.width() && !(s[0] == 640 && s[1] == 360)) continue;
            const std::string text = std::to_string(s[0]) + "x" + std::to_string(s[1]);
            if (ImGui::Selectable(text.c_str(), text == current)) {
                previewWidth_ = s[0];
                previewHeight_ = s[1];
                restartInstance();
            }
            layout_.addLastItem("Preview/" + text);
        }
        ImGui::EndCombo();
    }
    layout_.addLastItem("Preview");
}

void LiveApp::drawPrompts() {
    if (prompt_ == Prompt::None) return;
    const char* title = prompt_ == Prompt::Open ? "Open a picture, video or preset" : "Save the values as a preset";
    if (promptFresh_) ImGui::OpenPopup(title);
    bool open = true;
    if (ImGui::BeginPopupModal(title, &open, ImGuiWindowFlags_AlwaysAutoResize)) {
        if (promptFresh_) ImGui::SetKeyboardFocusHere();
        promptFresh_ = false;
        ImGui::SetNextItemWidth(480);
        const bool entered = ImGui::InputText("##path", &promptPath_, ImGuiInputTextFlags_EnterReturnsTrue);
        layout_.addLastItem("prompt/path");
        const bool confirmed = ImGui::Button(prompt_ == Prompt::Open ? "Open" : "Save") || entered;
        layout_.addLastItem("prompt/confirm");
        ImGui::SameLine();
        const bool cancelled = ImGui::Button("Cancel") || promptCancelled_;
        promptCancelled_ = false;
        if (confirmed) prompt_ == Prompt::Open ? openFile(promptPath_) : savePreset(promptPath_);
        if (confirmed || cancelled) {
            prompt_ = Prompt::None;
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
    if (!open) prompt_ = Prompt::None;
}

void LiveApp::drawStatus() {
    const ImGuiIO& io = ImGui::GetIO();
    const double gpu = plugin_ ? plugin_->gpuMilliseconds() : -1.0;
    char rates[160];
    // The call's wall time is what the plugin costs the host's thread; on a CPU driver the GPU
    // time (the timer query) is most of the frame.
    std::snprintf(rates, sizeof rates, "plugin %.1f ms a call, %.1f ms GPU | window %.0f frames/s%s%s", pluginMs_, gpu,
                  io.Framerate, paused_ ? " | paused" : "",
#ifdef GLINTARY_TOOL_VIDEO
                  recorder_ ? " | recording" : ""
#else
                  ""
#endif
    );
    ImGui::TextUnformatted(rates);
    if (!status_.empty()) {
        ImGui::SameLine();
        ImGui::TextColored(statusError_ ? ImVec4(1.0f, 0.45f, 0.4f, 1.0f) : ImVec4(0.7f, 0.9f, 0.7f, 1.0f), "| %s",
                           status_.c_str());
    }
    layout_.addLastItem("status");
}

void LiveApp::drawHelp() {
    if (!showHelp_) return;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(viewport->Size.x / 2, viewport->Size.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowBgAlpha(0.9f);
    ImGui::Begin("Keys", &showHelp_, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse);
    ImGui::TextUnformatted(kHelp);
    layout_.addLastItem("help");
    ImGui::End();
}

void LiveApp::drawFrame() {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::Begin("glintary live", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoSavedSettings);
    const float statusHeight = ImGui::GetFrameHeightWithSpacing();
    ImGui::BeginChild("panel", ImVec2(kPanelWidth, -statusHeight), true);
    if (plugin_) {
        ImGui::TextUnformatted(std::filesystem::path(watcher_.path().empty() ? plugin_->path() : watcher_.path())
                                   .filename()
                                   .string()
                                   .c_str());
        if (ImGui::Button("Reset all")) panel_.resetAll(*plugin_);
        layout_.addLastItem("Reset all");
        ImGui::PushItemWidth(-150);
        panel_.draw(*plugin_, layout_, doubleClicked_);
        ImGui::PopItemWidth();
    } else {
        ImGui::TextWrapped("No module loaded.");
    }
    if (ImGui::CollapsingHeader("Log")) {
        for (const std::string& line : host::LogSink::lines()) ImGui::TextWrapped("%s", line.c_str());
    }
    ImGui::EndChild();
    ImGui::SameLine();
    ImGui::BeginChild("view", ImVec2(0, -statusHeight), false, ImGuiWindowFlags_NoScrollbar);
    drawToolbar();
    if (plugin_ && plugin_->running() && haveOutput_) {
        ImVec2 min, max;
        view_->draw(plugin_->output().texture(), plugin_->output().width(), plugin_->output().height(),
                    inputTexture_.handle(), viewOptions_, &min, &max);
        layout_.add("output", min.x, min.y, max.x - min.x, max.y - min.y);
    }
    ImGui::EndChild();
    drawStatus();
    ImGui::End();
    drawPrompts();
    drawHelp();
}

int LiveApp::run() {
    if (!glfwInit()) {
        std::cerr << "glintary-live: cannot open a window (no display?)\n";
        return 1;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    window_ = glfwCreateWindow(1060, 780, "glintary live", nullptr, nullptr);
    if (window_ == nullptr) {
        std::cerr << "glintary-live: cannot create a window with an OpenGL 4.1 core context\n";
        glfwTerminate();
        return 1;
    }
    glfwSetWindowPos(window_, 0, 0);
    glfwMakeContextCurrent(window_);
    glfwSwapInterval(1);
    context_ = std::make_unique<GlfwContext>(window_);
    std::string error;
    if (!gl_.load(*context_, &error)) {
        std::cerr << "glintary-live: " << error << '\n';
        glfwDestroyWindow(window_);
        glfwTerminate();
        return 1;
    }
    glfwSetWindowUserPointer(window_, this);
    glfwSetDropCallback(window_, &LiveApp::onDrop);
    glfwSetKeyCallback(window_, &LiveApp::onKey);  // before ImGui's backend, which chains to them
    glfwSetMouseButtonCallback(window_, &LiveApp::onMouseButton);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // the same layout every time; nothing written beside the user's files
    ImGui::StyleColorsDark();
    ImGui_ImplGlfw_InitForOpenGL(window_, true);
    ImGui_ImplOpenGL3_Init("#version 410");
    view_ = std::make_unique<OutputView>(gl_);

    previewWidth_ = options_.width;
    previewHeight_ = options_.height;
    std::string first = modulePath();
    if (options_.watch && !watcher_.copyNow(&first, &error)) setStatus(error, true);
    loadModule(first, false);
    if (!options_.camera.empty())
        openCamera(options_.camera);
    else
        openInput(options_.input);
    if (!options_.preset.empty()) applyPreset(options_.preset);

    const auto started = std::chrono::steady_clock::now();
    while (!glfwWindowShouldClose(window_) && !quit_ && !(options_.stopRequested && options_.stopRequested())) {
        glfwPollEvents();
        for (const std::string& path : drops_) openFile(path);
        drops_.clear();
        std::string copy;
        if (!watcher_.path().empty() && watcher_.poll(&copy, &error)) {
            if (copy.empty())
                setStatus(plugin_ ? "cannot load the new module, keeping the last one: " + error : error, true);
            else
                loadModule(copy, true);
        }
        const std::string inputError = input_.takeError();
        if (!inputError.empty()) setStatus(inputError, true);

        int width = 0, height = 0;
        glfwGetFramebufferSize(window_, &width, &height);
        if (plugin_) plugin_->setWindowViewport(width, height);
        ++windowFrames_;

        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        holdTappedKeys(true);
        ImGui::NewFrame();
        holdTappedKeys(false);
        int x = 0, y = 0;
        glfwGetWindowPos(window_, &x, &y);
        layout_.beginFrame(x, y);
        handleKeys();
        drawFrame();
        doubleClicked_ = false;
        ImGui::Render();
        // The plugin renders after the panel has handled this frame's input, so a changed value
        // reaches the screen in the frame that saw the click; the view's draw callback reads the
        // output texture only when the draw data is rendered below.
        uploadFrame();
        if (plugin_ && plugin_->running() && (!paused_ || stepOnce_ || !haveOutput_)) {
            if (plugin_->process(inputTexture_.record(), &error)) {
                haveOutput_ = true;
                pluginMs_ = pluginMs_ == 0.0 ? plugin_->wallMilliseconds()
                                             : 0.9 * pluginMs_ + 0.1 * plugin_->wallMilliseconds();
                panel_.releaseEvents(*plugin_);
                ++pluginFrames_;
                pluginWallSum_ += plugin_->wallMilliseconds();
            } else if (status_ != error) {
                setStatus(error, true);
            }
            stepOnce_ = false;
            for (const std::string& line : plugin_->takeViolations())
                setStatus("the plugin broke the GL context contract: " + line, true);
        }
        recordFrame();
        if (plugin_ && plugin_->gpuMilliseconds() >= 0.0 && pluginFrames_ > pluginGpuCount_) {
            pluginGpuSum_ += plugin_->gpuMilliseconds();  // the last answer, once per processed frame
            ++pluginGpuCount_;
        }
        gl_.Viewport(0, 0, width, height);
        gl_.ClearColor(0.1f, 0.1f, 0.11f, 1.0f);
        gl_.Clear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        glfwSwapBuffers(window_);
        layout_.endFrame(windowFrames_, recordingFrames());
    }

#ifdef GLINTARY_TOOL_VIDEO
    if (recorder_) toggleRecording();
#endif
    // One summary line, for the benchmark and for authors comparing builds.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char summary[200];
    std::snprintf(summary, sizeof summary,
                  "%.1f s: window %.1f frames/s; plugin %.1f frames/s, %.1f ms a call (wall), %.1f ms (GPU)", seconds,
                  windowFrames_ / seconds, pluginFrames_ / seconds,
                  pluginFrames_ ? pluginWallSum_ / pluginFrames_ : 0.0,
                  pluginGpuCount_ ? pluginGpuSum_ / pluginGpuCount_ : 0.0);
    std::cout << "glintary-live: " << summary << std::endl;
    input_.close();
    inputTexture_.release();
    plugin_.reset();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window_);
    glfwTerminate();
    return 0;
}

}  // namespace

int runLive(const LiveOptions& options) {
    LiveApp app(options);
    return app.run();
}

}  // namespace live
