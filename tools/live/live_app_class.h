// LiveApp, the class behind runLive: one window's state. Its work is spread over files by job:
// live_app.cpp the frame loop, live_keys.cpp keys, mouse and drops, live_session.cpp the module,
// the input and presets, live_recording.cpp snapshots and recording, live_screen.cpp what is
// drawn. Only those files include this header.
#pragma once

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/gl_api.h"
#include "host/gl_objects.h"
#include "host/platform.h"
#include "input_source.h"
#include "layout_recorder.h"
#include "live_app.h"
#include "media/picture.h"
#include "module_watcher.h"
#include "output_view.h"
#include "parameter_panel.h"
#include "window_plugin.h"
#ifdef GLINTARY_TOOL_VIDEO
#include "media/ffmpeg_video.h"
#endif

namespace live {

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

class LiveApp {
public:
    explicit LiveApp(const LiveOptions& options)
        : options_(options), layout_(options.layoutFile), watcher_(options.watch ? modulePath() : "") {}
    int run();

private:
    // The frame loop (live_app.cpp).
    bool openWindow();  // false after saying why on standard error
    void startSession();
    void runFrame();
    void processPlugin();  // one frame through the plugin, unless paused
    void present(int width, int height);
    void reportSummary(double seconds) const;
    void closeWindow();

    // The module, the input and presets (live_session.cpp).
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
    // Snapshots and recording (live_recording.cpp).
    void snapshot();
    void toggleRecording();
    void recordFrame();
    long recordingFrames() const;  // frames in the recording under way; -1 when not recording
    // Keys, mouse and drops (live_keys.cpp).
    void handleKeys();
    void holdTappedKeys(bool hold);
    void toggleFullscreen();
    // The window's content: panel, view, toolbar, status line, prompts and help (live_screen.cpp).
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

}  // namespace live
