// LiveApp, the class behind runLive: one window's state. Its work is spread over files by job:
// live_app.cpp the frame loop, live_keys.cpp keys, mouse and drops, live_session.cpp the module,
// the input and presets, live_recording.cpp snapshots and recording, live_screen.cpp what is
// drawn, live_undo.cpp undo and redo, live_output.cpp the output window. Only those files include
// this header.
#pragma once

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console_lines.h"
#include "control_mapping.h"
#include "glfw_context.h"
#include "host/abnormal_exit.h"
#include "host/gl_api.h"
#include "host/gl_objects.h"
#include "host/host_timing.h"
#include "host/platform.h"
#include "input_source.h"
#include "layout_recorder.h"
#include "live_app.h"
#include "media/picture.h"
#include "midi_input.h"
#include "module_watcher.h"
#include "monitor_choice.h"
#include "osc_server.h"
#include "output_view.h"
#include "output_window.h"
#include "parameter_panel.h"
#include "preset_browser.h"
#include "saved_values.h"
#include "session_file.h"
#include "tap_tempo.h"
#include "undo_history.h"
#include "window_plugin.h"
#ifdef GLINTARY_TOOL_VIDEO
#include "media/ffmpeg_video.h"
#include "media/spectrum_feed.h"
#endif

namespace live {

// One input of the module: what is read and the texture it goes to.
struct InputSlot {
    InputSource source;
    host::InputTexture texture;
};

// --session's file as read before anything opens (the module it names is the one --watch
// watches), and what to say about it once the window has a status line.
struct SessionAtStart {
    std::unique_ptr<Session> session;  // null: no --session, no such file yet, or a file that cannot be used
    std::vector<std::pair<std::string, bool>> lines;  // status lines, and whether each is an error
};

class LiveApp {
public:
    explicit LiveApp(const LiveOptions& options)
        : options_(options),
          session_(readSession(&options_)),
          layout_(options.layoutFile),
          watcher_(std::make_unique<ModuleWatcher>(options.watch ? modulePath() : "")) {}
    int run();
    // The MIDI mappings a session keeps under "controls": ControlMapping::toJson and fromJson (a bad
    // entry is skipped and named on the status line).
    nlohmann::json controlMappings() const;
    void restoreControlMappings(const nlohmann::json& json);

private:
    // The frame loop (live_app.cpp).
    bool openWindow();  // false after saying why on standard error
    void startSession();
    void runFrame();
    void processPlugin();  // one frame through the plugin, unless paused
    void feedSpectra();    // the FFT buffers, before a processed frame
    host::HostTime hostTime() const { return host::HostTime{clockSeconds_, bpm_, options_.hostTimeUnit}; }
    void present(int width, int height);
    void reportSummary(double seconds) const;
    void closeWindow();

    // The module, the input and presets (live_session.cpp).
    std::string modulePath() const { return options_.plugin.empty() ? tools::defaultPluginPath() : options_.plugin; }
    void setStatus(const std::string& line, bool error);
    // True when the module at `path` replaced the one running (or none), which then runs unless
    // the status line says why not; false when it cannot be loaded: the running one stays, and the
    // status line (and, with none running, the panel) says why.
    bool loadModule(const std::string& path, bool keepValues);
    // Ctrl+M or a dropped module: loaded from a fresh copy, as --watch loads, values kept by name.
    void openModule(const std::string& path);
    void openInput(const std::string& path, std::size_t slot = 0);
    void openCamera(const std::string& device);
    bool keepOrShowTestPicture(std::size_t slot, const std::string& error);
    void makeInputTexture(std::size_t slot);  // of the input's size, filled by uploadFrame()
    // A drop or Ctrl+O: preset, module, or picture or video for the input slot.
    void openFile(const std::string& path, std::size_t slot = 0);
    // The module's input textures in slot order: A, B, then the test picture for any more.
    std::vector<FFGLTexture> inputRecords();
    // The slot a drop at window position (x, y) fills: B on the right half of a mixer's view.
    std::size_t dropSlot(double x, double y) const;
    void applyPreset(const std::string& path);
    void savePreset(const std::string& path);
    std::string presetPathOffered() const;  // where Ctrl+S offers to save
    void uploadFrame();
    void restartInstance();
    // Sessions (live_session.cpp): --session's file is read before the module and inputs open, its
    // module, inputs, sizes and tempo taking the place of the command line's in *options; the rest
    // is restored once they have opened. Ctrl+Shift+S writes the window's state.
    static SessionAtStart readSession(LiveOptions* options);
    void restoreSession();
    void saveSession(const std::string& path);
    void saveSessionOrAsk();  // to --session's file, else through the prompt
    // Snapshots and recording (live_recording.cpp).
    void snapshot();
    void toggleRecording();
    void recordFrame();
    // The recorder has ended (`ok` false: it failed, *error says how): the registrations for an
    // abnormal exit taken out, the file kept when it plays and removed when it does not, and the
    // status line, beginning with `failed` when not ok.
    void settleRecording(bool ok, const std::string& failed, const std::string& error);
    long recordingFrames() const;  // frames in the recording under way; -1 when not recording
    // The output window on a monitor (live_output.cpp).
    void startOutput();          // on --output-monitor's monitor, if given
    void openOutput(int index);  // on monitor `index` of glfwGetMonitors' list
    void closeOutput(const std::string& why);
    void toggleOutput();  // the O key
    void drawOutputMenu();
    void presentOutput();  // after the main window's frame
    // MIDI, OSC and tap tempo (live_controls.cpp).
    void openControls();
    void takeControls();  // once a frame: what the MIDI and OSC queues hold
    void applyMidi(const MidiEvent& event);
    void applyOsc(const OscMessage& message);
    void fire(uint32_t index);  // an event on for the next processed frame
    void releaseFired();        // after a processed frame
    void tapTempo(double seconds);
    void learn(uint32_t index);
    bool learnKey(int key);  // Esc and Delete while learning; true when the key was taken
    // Keys, mouse and drops (live_keys.cpp).
    void handleKeys();
    void holdTappedKeys(bool hold);
    // Esc: closes the open prompt, list, menu, text field or help, else asks to quit.
    void escape();
    // Esc, Ctrl+Q or the window manager's close: quits, unless values are unsaved, which it asks about
    // first; asked again while the question is up, it quits.
    void requestQuit();
    void toggleFullscreen();
    // The window's content: panel, view, toolbar, status line, prompts and help (live_screen.cpp).
    void drawFrame();
    void drawToolbar();
    void drawInputsAndTempo();
    void drawPrompts();
    void drawQuitQuestion();
    std::string promptTitle() const;
    void confirmPrompt();  // what the prompt's confirm button does
    void drawUndoButtons();
    void drawStatus();
    void drawBeatLight();
    void drawControlStatus();
    void drawHelp();
    void drawPresets();  // the preset browser's section of the panel
    // Undo and redo (live_undo.cpp). A change made through the panel becomes one step once it is
    // complete: no control held any more, and no second click of a double-click (a reset) to come.
    UndoState undoState();
    void recordCompletedChange();  // once a frame, after the panel
    void recordBeforeNewPress();   // once a frame, before ImGui sees this frame's input
    void finishChange();           // the pending change becomes its step now, before another one
    // A step named `what` (else after the parameters it changed) when the values or the module
    // differ from the history's current state.
    void recordStep(const std::string& what = "");
    void stepHistory(bool forward);  // undo, redo
    bool restoreState(const UndoState& state);
    bool canUndo() const { return history_.canUndo() || changePending_; }
    // A value undo restores: not an event or a buffer, and not one the module sets itself.
    bool userOwned(const tools::Parameter& p) const;
    void drawPanel();
    void drawLog();
    void addToLog(const std::string& line);  // the log pane keeps the last kLogLines

    bool textFieldHasKeyboard() const { return ImGui::GetIO().WantTextInput; }
    static void onDrop(GLFWwindow* window, int count, const char** paths);
    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void onMouseButton(GLFWwindow* window, int button, int action, int mods);
    static void onCursor(GLFWwindow* window, double x, double y);
    static void onClose(GLFWwindow* window);

    LiveOptions options_;
    GLFWwindow* window_ = nullptr;
    std::unique_ptr<GlfwContext> context_;
    host::GlApi gl_;
    std::unique_ptr<WindowPlugin> plugin_;
    ParameterPanel panel_;
    PresetBrowser presets_;
    SessionAtStart session_;  // until restoreSession() has used it
    LayoutRecorder layout_;
    std::unique_ptr<ModuleWatcher> watcher_;  // of the module opened last (watched under --watch), or of none
    std::string moduleError_;                 // why no module could be loaded, for the panel
    SavedValues saved_;                       // the values last loaded or saved, for the question at quitting
    std::vector<std::string> unsaved_;        // the values that differ, named while the question is up
    bool closeRequested_ = false;             // the window manager's close since the last frame
    std::array<InputSlot, 2> slots_;          // A, and B for a mixer
    InputSlot& input() { return slots_[0]; }
    const InputSlot& input() const { return slots_[0]; }
    host::InputTexture restTexture_;  // the test picture, for inputs after B
    tools::Picture frame_;
    std::vector<uint8_t> flipped_;
    std::unique_ptr<OutputView> view_;
    OutputWindow output_;
    std::optional<MonitorDescription> outputChoice_;  // the monitor the output window was opened on last
    ViewOptions viewOptions_;
    int previewWidth_ = 640, previewHeight_ = 360;
    bool paused_ = false, stepOnce_ = false, showHelp_ = false, quit_ = false;
    bool fullscreen_ = false;
    int windowedPos_[2] = {0, 0}, windowedSize_[2] = {0, 0};
    std::string status_;
    mutable ConsoleLines console_;  // standard output, which never holds up a frame
    bool statusError_ = false;
    bool panelShown_ = true;  // Tab hides and shows it
    // The log pane: status lines and the module's log lines as they came.
    static constexpr std::size_t kLogLines = 500;
    std::vector<std::string> log_;
    // The host's clock: seconds the window has run, held while paused; a step adds one frame.
    double clockSeconds_ = 0.0;
    std::chrono::steady_clock::time_point clockTick_;
    float bpm_ = host::kDefaultBpm;
    // A file to open at the start of the next frame: dropped, or confirmed in a prompt.
    struct Drop {
        std::string path;
        double x, y;          // where in the window
        bool module = false;  // from the module prompt: a module, whatever its name
    };
    std::vector<Drop> drops_;
    double cursorX_ = 0.0, cursorY_ = 0.0;  // the pointer's last position, also while dragging onto the window
    ImVec2 viewMin_{0, 0}, viewMax_{0, 0};  // the output view in the last frame
    // Key presses since the last frame, kept apart from ImGui's key state: a press and release
    // within one frame (a quick tap on a slow driver) would otherwise be missed.
    struct KeyPress {
        int key, mods;
        double time;  // glfwGetTime() when the window heard it (a tap's moment)
    };
    std::vector<KeyPress> keys_;
    double lastPress_ = -1.0;                     // glfwGetTime() of the last left press
    double lastPressX_ = 0.0, lastPressY_ = 0.0;  // and where it was
    bool doubleClicked_ = false;                  // a double-click since the last frame
    bool newPress_ = false;                       // a left press since the last frame that is no double-click's second
    static constexpr double kDoubleClickSeconds = 0.4;
    // How far apart (in pixels, either way) two presses of a double-click may be: a click on one
    // control and then quickly on another is no double-click (it would reset the second).
    static constexpr double kDoubleClickDistance = 6.0;
    enum class Prompt { None, Open, Save, File, Session, Module, Quit } prompt_ = Prompt::None;
    void openPrompt(Prompt kind, const std::string& path);  // shown from the next frame on
    uint32_t promptParameter_ = 0;                          // the file parameter a File prompt fills
    bool promptFresh_ = false, promptCancelled_ = false;
    std::string promptPath_;
    double pluginMs_ = 0.0;
    // For the summary line at exit: window frames, processed frames and their summed times.
    long windowFrames_ = 0, pluginFrames_ = 0;
    double pluginWallSum_ = 0.0, pluginGpuSum_ = 0.0;
    long pluginGpuCount_ = 0;
    bool haveOutput_ = false;
    UndoHistory history_;
    bool changePending_ = false;  // a value changed since the last step
    std::unique_ptr<MidiInput> midi_;
    std::size_t midiLost_ = 0;  // the MIDI messages lost that the status line has said
    std::unique_ptr<OscServer> osc_;
    ControlMapping mapping_;
    std::set<uint32_t> fired_;  // events a MIDI note or OSC message turned on
    TapTempo taps_;
    std::map<int, MidiClockTempo> midiClocks_;  // by MIDI port
    bool followingClock_ = false;               // the tempo is MIDI clock's (said once on the status line)
#ifdef GLINTARY_TOOL_VIDEO
    tools::SpectrumFeed audio_;
    std::vector<uint32_t> fftBins_;  // this frame's FFT buffers' element counts, and their spectra
    std::vector<std::vector<float>> spectra_;
    std::unique_ptr<tools::VideoEncoder> recorder_;
    // While recording: the encoder killed and the unfinished file removed on a crash or a hung module.
    std::unique_ptr<host::KilledOnAbnormalExit> recorderOnAbnormalExit_;
    std::unique_ptr<host::RemovedOnAbnormalExit> recordingOnAbnormalExit_;
    std::string recordingPath_;
    std::chrono::steady_clock::time_point recordStart_;
    long recordedFrames_ = 0;
#endif
};

}  // namespace live
