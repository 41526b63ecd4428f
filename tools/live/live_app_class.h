// LiveApp, the class behind runLive: one window's state. Its work is spread over files by job:
// live_app.cpp the frame loop, live_keys.cpp keys, mouse and drops, live_session.cpp the module,
// the input and presets, live_recording.cpp snapshots and recording, live_screen.cpp what is
// drawn. Only those files include this header.
#pragma once

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/gl_api.h"
#include "host/gl_objects.h"
#include "host/host_timing.h"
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
#include "audio_feed.h"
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

// One input of the module: what is read and the texture it goes to.
struct InputSlot {
    InputSource source;
    host::InputTexture texture;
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
    void feedSpectra();    // the FFT buffers, before a processed frame
    host::HostTime hostTime() const { return host::HostTime{clockSeconds_, bpm_}; }
    void present(int width, int height);
    void reportSummary(double seconds) const;
    void closeWindow();

    // The module, the input and presets (live_session.cpp).
    std::string modulePath() const { return options_.plugin.empty() ? tools::defaultPluginPath() : options_.plugin; }
    void setStatus(const std::string& line, bool error);
    void loadModule(const std::string& path, bool keepValues);
    void openInput(const std::string& path, std::size_t slot = 0);
    void openCamera(const std::string& device);
    void makeInputTexture(std::size_t slot);  // of the input's size, filled by uploadFrame()
    // A drop or Ctrl+O: preset, or picture or video for the input slot.
    void openFile(const std::string& path, std::size_t slot = 0);
    // The module's input textures in slot order: A, B, then the test picture for any more.
    std::vector<FFGLTexture> inputRecords();
    // The slot a drop at window position (x, y) fills: B on the right half of a mixer's view.
    std::size_t dropSlot(double x, double y) const;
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
    void drawInputsAndTempo();
    void drawPrompts();
    std::string promptTitle() const;
    void confirmPrompt();  // what the prompt's confirm button does
    void drawStatus();
    void drawHelp();
    void drawPanel();
    void drawLog();
    void addToLog(const std::string& line);  // the log pane keeps the last kLogLines

    bool textFieldHasKeyboard() const { return ImGui::GetIO().WantTextInput; }
    static void onDrop(GLFWwindow* window, int count, const char** paths);
    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void onMouseButton(GLFWwindow* window, int button, int action, int mods);
    static void onCursor(GLFWwindow* window, double x, double y);

    LiveOptions options_;
    GLFWwindow* window_ = nullptr;
    std::unique_ptr<GlfwContext> context_;
    host::GlApi gl_;
    std::unique_ptr<WindowPlugin> plugin_;
    ParameterPanel panel_;
    LayoutRecorder layout_;
    ModuleWatcher watcher_;
    std::array<InputSlot, 2> slots_;  // A, and B for a mixer
    InputSlot& input() { return slots_[0]; }
    const InputSlot& input() const { return slots_[0]; }
    host::InputTexture restTexture_;  // the test picture, for inputs after B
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
    bool panelShown_ = true;  // Tab hides and shows it
    // The log pane: status lines and the module's log lines as they came.
    static constexpr std::size_t kLogLines = 500;
    std::vector<std::string> log_;
    std::size_t moduleLinesLogged_ = 0;  // of host::LogSink::lines()
    // The host's clock: seconds the window has run, held while paused; a step adds one frame.
    double clockSeconds_ = 0.0;
    std::chrono::steady_clock::time_point clockTick_;
    float bpm_ = host::kDefaultBpm;
    struct Drop {
        std::string path;
        double x, y;  // where in the window
    };
    std::vector<Drop> drops_;
    double cursorX_ = 0.0, cursorY_ = 0.0;  // the pointer's last position, also while dragging onto the window
    ImVec2 viewMin_{0, 0}, viewMax_{0, 0};  // the output view in the last frame
    // Key presses since the last frame, kept apart from ImGui's key state: a press and release
    // within one frame (a quick tap on a slow driver) would otherwise be missed.
    struct KeyPress {
        int key, mods;
    };
    std::vector<KeyPress> keys_;
    double lastPress_ = -1.0;     // glfwGetTime() of the last left press
    bool doubleClicked_ = false;  // a double-click since the last frame
    enum class Prompt { None, Open, Save, File } prompt_ = Prompt::None;
    uint32_t promptParameter_ = 0;  // the file parameter a File prompt fills
    bool promptFresh_ = false, promptCancelled_ = false;
    std::string promptPath_;
    double pluginMs_ = 0.0;
    // For the summary line at exit: window frames, processed frames and their summed times.
    long windowFrames_ = 0, pluginFrames_ = 0;
    double pluginWallSum_ = 0.0, pluginGpuSum_ = 0.0;
    long pluginGpuCount_ = 0;
    bool haveOutput_ = false;
#ifdef GLINTARY_TOOL_VIDEO
    AudioFeed audio_;
    std::vector<float> spectrum_;
    std::unique_ptr<tools::VideoEncoder> recorder_;
    std::string recordingPath_;
    std::chrono::steady_clock::time_point recordStart_;
    long recordedFrames_ = 0;
#endif
};

}  // namespace live
