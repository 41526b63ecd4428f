// What the live window draws each frame: the parameter panel and the log beside the output view,
// the toolbar above it, the status line, the prompts (open, save, module, the question at quitting),
// and the help.
#include "live_app_class.h"

#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/line_cut.h"
#include "host/log_sink.h"

namespace live {
namespace {

const char* const kHelp =
    "Space      pause / run\n"
    ".          one frame while paused\n"
    "S          snapshot at the input's full size (PNG)\n"
    "R          start / stop recording the preview (video)\n"
    "F          fullscreen\n"
    "O          output window on / off (the toolbar's Output: which monitor)\n"
    "T          tap tempo (tap the beat; from the second tap on)\n"
    "Tab        hide / show the panel\n"
    "Ctrl+O     open a picture, video or preset\n"
    "Ctrl+S     save the values as a preset\n"
    "Ctrl+Shift+S  save the session (--session's file)\n"
    "Ctrl+M     open a module (or drop one onto the window)\n"
    "Ctrl+Z     undo a change, a reset, a preset or a module swap\n"
    "Ctrl+Shift+Z  redo\n"
    "F1         this help\n"
    "Esc        close the open list, menu, prompt, field or this help\n"
    "Esc, Ctrl+Q  quit; with unsaved values asks first (again: quit)\n"
    "Double-click or right-click a control (a colour too) to reset it;\n"
    "right-click, Learn, then move a MIDI control to map it\n"
    "(Esc cancels, Delete forgets the mapping).\n"
    "Drag the output at 1:1 to pan it; hover the status line to read all of it.\n"
    "Drop a preset, picture or video onto the window to open it;\n"
    "for a mixer, onto the right half of the output for input B.";

// The panel's fixed width; the output view takes whatever width the window has left.
constexpr float kPanelWidth = 380.0f;

// Tab belongs to the window (the panel shown or hidden), so ImGui's own tabbing, which would put
// the keyboard into the first text field, stays off in the window's own areas.
constexpr ImGuiWindowFlags kNoTabbing = ImGuiWindowFlags_NoNavInputs;

// The toolbar wraps to the view's width: the next item goes beside the last one when `width` more
// fits before the right edge, else onto a new line.
void sameLineIfFits(float width) {
    const float right = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + width;
    if (right <= ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x) ImGui::SameLine();
}

// The widths of the toolbar's items, label included, as ImGui lays them out.
float buttonWidth(const char* label) {
    return ImGui::CalcTextSize(label, nullptr, true).x + 2 * ImGui::GetStyle().FramePadding.x;
}
float checkWidth(const char* label) {
    return ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize(label, nullptr, true).x;
}
float fieldWidth(float field, const char* label) {
    return field + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize(label, nullptr, true).x;
}

}  // namespace

void LiveApp::drawToolbar() {
    if (ImGui::RadioButton("Fit", !viewOptions_.oneToOne)) viewOptions_.oneToOne = false;
    layout_.addLastItem("Fit");
    sameLineIfFits(checkWidth("1:1"));
    if (ImGui::RadioButton("1:1", viewOptions_.oneToOne)) viewOptions_.oneToOne = true;
    layout_.addLastItem("1:1");
    sameLineIfFits(checkWidth("Before/after"));
    const bool source = plugin_ && plugin_->inputCount() == 0;  // no input to show before the effect
    ImGui::BeginDisabled(source);
    ImGui::Checkbox("Before/after", &viewOptions_.split);
    ImGui::EndDisabled();
    layout_.addLastItem("Before/after");
    sameLineIfFits(buttonWidth("Pause"));
    if (ImGui::Button(paused_ ? "Run" : "Pause")) paused_ = !paused_;
    layout_.addLastItem("Pause");
    sameLineIfFits(buttonWidth("Step"));
    if (ImGui::Button("Step")) stepOnce_ = true;
    layout_.addLastItem("Step");
    // Preview sizes up to the input's own size, each once (the input's may be one of the others).
    const std::string current = std::to_string(previewWidth_) + "x" + std::to_string(previewHeight_);
    constexpr float kPreviewWidth = 120;
    sameLineIfFits(fieldWidth(kPreviewWidth, "Preview"));
    ImGui::SetNextItemWidth(kPreviewWidth);
    if (ImGui::BeginCombo("Preview", current.c_str())) {
        const int sizes[][2] = {{320, 180},  {640, 360},   {960, 540},
                                {1280, 720}, {1920, 1080}, {input().source.width(), input().source.height()}};
        std::vector<std::string> offered;
        for (const auto& s : sizes) {
            if (s[0] > input().source.width() && !(s[0] == 640 && s[1] == 360)) continue;
            const std::string text = std::to_string(s[0]) + "x" + std::to_string(s[1]);
            if (std::find(offered.begin(), offered.end(), text) != offered.end()) continue;
            offered.push_back(text);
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
    ImGui::SameLine();
    drawOutputMenu();
}

// The toolbar's second row: what each input shows (or that a source takes none), the tempo and
// the beat of the bar.
void LiveApp::drawInputsAndTempo() {
    constexpr float kBpmWidth = 70;
    ImGui::SetNextItemWidth(kBpmWidth);
    float bpm = bpm_;
    if (ImGui::InputFloat("BPM", &bpm, 0.0f, 0.0f, "%.1f", ImGuiInputTextFlags_EnterReturnsTrue))
        bpm_ = std::clamp(bpm, 1.0f, 999.0f);  // the tempo changes once typed, not at every digit
    layout_.addLastItem("BPM");
    const int beat = static_cast<int>(std::floor(host::beatsAt(hostTime()))) % host::kBeatsPerBar + 1;
    const std::string beatText = "beat " + std::to_string(beat) + "/" + std::to_string(host::kBeatsPerBar);
    sameLineIfFits(ImGui::CalcTextSize(beatText.c_str()).x);
    ImGui::TextUnformatted(beatText.c_str());
    layout_.addLastItem("beat");
    drawBeatLight();
    if (!plugin_) return;
    const uint32_t inputs = plugin_->inputCount();
    if (inputs == 0) {
        sameLineIfFits(ImGui::CalcTextSize("(source: no input)").x);
        ImGui::TextDisabled("(source: no input)");
        layout_.addLastItem("source: no input");
        return;
    }
    for (std::size_t i = 0; i < slots_.size() && i < inputs; ++i) {
        const std::string& path = slots_[i].source.path();
        const std::string name = path.empty() ? "test picture" : std::filesystem::path(path).filename().string();
        const char* label = inputs == 1 ? "Input" : i == 0 ? "Input A" : "Input B";
        const std::string text = std::string("| ") + label + ": " + name;
        sameLineIfFits(ImGui::CalcTextSize(text.c_str()).x);
        ImGui::TextUnformatted(text.c_str());
        layout_.addLastItem(label);
    }
}

void LiveApp::openPrompt(Prompt kind, const std::string& path) {
    prompt_ = kind;
    promptFresh_ = true;
    promptPath_ = path;
}

std::string LiveApp::promptTitle() const {
    if (prompt_ == Prompt::Open) return "Open a picture, video or preset";
    if (prompt_ == Prompt::Save) return "Save the values as a preset";
    if (prompt_ == Prompt::Session) return "Save the session";
    if (prompt_ == Prompt::Module) return std::string("Open a module (") + host::kModuleSuffix + ")";
    if (prompt_ == Prompt::Quit) return "Quit without saving?";
    std::string title = "Choose a file";
    if (!plugin_ || promptParameter_ >= plugin_->table().size()) return title;
    title += " for " + shownName(plugin_->table()[promptParameter_]);
    const std::string extensions = extensionList(plugin_->fileExtensions(promptParameter_));
    return extensions.empty() ? title : title + " (" + extensions + ")";
}

void LiveApp::confirmPrompt() {
    if (prompt_ == Prompt::Open || prompt_ == Prompt::Module) {
        // Opened at the start of the next frame, as a drop off the view is (into input A): this
        // frame's drawing still shows the textures of the input or module it replaces.
        drops_.push_back(Drop{promptPath_, -1.0, -1.0, prompt_ == Prompt::Module});
    } else if (prompt_ == Prompt::Save) {
        savePreset(promptPath_);
    } else if (prompt_ == Prompt::Session) {
        saveSession(promptPath_);
    } else if (plugin_ && promptParameter_ < plugin_->table().size()) {
        plugin_->setText(promptParameter_, promptPath_);
        changePending_ = true;
        setStatus(shownName(plugin_->table()[promptParameter_]) + ": " + promptPath_, false);
    }
}

// Values differ from those last loaded or saved: quit anyway (a second Esc or Ctrl+Q), save them
// first, or go on.
void LiveApp::drawQuitQuestion() {
    std::string names;
    for (std::size_t i = 0; i < unsaved_.size() && i < 6; ++i) names += (i ? ", " : "") + unsaved_[i];
    if (unsaved_.size() > 6) names += " and " + std::to_string(unsaved_.size() - 6) + " more";
    const char* since = options_.preset.empty() ? "since the start" : "since the preset was last loaded or saved";
    ImGui::Text("Changed %s: %s.", since, names.c_str());
    layout_.addLastItem("quit/question");
    ImGui::TextUnformatted("Esc or Ctrl+Q again quits without saving them.");
    const bool quit = ImGui::Button("Quit");
    layout_.addLastItem("quit/confirm");
    ImGui::SameLine();
    const bool save = ImGui::Button("Save a preset...");
    layout_.addLastItem("quit/save");
    ImGui::SameLine();
    const bool stay = ImGui::Button("Keep running");
    layout_.addLastItem("quit/cancel");
    if (quit) quit_ = true;
    if (save) openPrompt(Prompt::Save, presetPathOffered());
    if (quit || save || stay) {
        if (!save) prompt_ = Prompt::None;
        ImGui::CloseCurrentPopup();
    }
}

void LiveApp::drawPrompts() {
    if (prompt_ == Prompt::None) return;
    const std::string title = promptTitle();
    if (promptFresh_) ImGui::OpenPopup(title.c_str());
    bool open = true;
    if (prompt_ == Prompt::Quit) {
        if (ImGui::BeginPopupModal(title.c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize)) {
            promptFresh_ = false;
            drawQuitQuestion();
            ImGui::EndPopup();
        }
    } else if (ImGui::BeginPopupModal(title.c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize)) {
        if (promptFresh_) ImGui::SetKeyboardFocusHere();
        promptFresh_ = false;
        ImGui::SetNextItemWidth(480);
        const bool entered = ImGui::InputText("##path", &promptPath_, ImGuiInputTextFlags_EnterReturnsTrue);
        layout_.addLastItem("prompt/path");
        const char* action = prompt_ == Prompt::Save || prompt_ == Prompt::Session ? "Save"
                             : prompt_ == Prompt::File                             ? "Choose"
                                                                                   : "Open";
        const bool confirmed = ImGui::Button(action) || entered;
        layout_.addLastItem("prompt/confirm");
        ImGui::SameLine();
        const bool cancelled = ImGui::Button("Cancel") || promptCancelled_;
        promptCancelled_ = false;
        if (confirmed) confirmPrompt();
        if (confirmed || cancelled) {
            prompt_ = Prompt::None;
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
    if (!open) prompt_ = Prompt::None;
}

void LiveApp::drawUndoButtons() {
    ImGui::SameLine();
    ImGui::BeginDisabled(!canUndo());
    if (ImGui::Button("Undo")) stepHistory(false);
    ImGui::EndDisabled();
    layout_.addLastItem("Undo");
    ImGui::SameLine();
    ImGui::BeginDisabled(!history_.canRedo());
    if (ImGui::Button("Redo")) stepHistory(true);
    ImGui::EndDisabled();
    layout_.addLastItem("Redo");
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
    // The line may be wider than the window: hovering it shows all of it, wrapped (and the status
    // part is in the log pane too).
    ImGui::BeginGroup();
    ImGui::TextUnformatted(rates);
    drawControlStatus();
    const ImVec4 statusColour = statusError_ ? ImVec4(1.0f, 0.45f, 0.4f, 1.0f) : ImVec4(0.7f, 0.9f, 0.7f, 1.0f);
    if (!status_.empty()) {
        ImGui::SameLine();
        ImGui::TextColored(statusColour, "| %s", status_.c_str());
    }
    ImGui::EndGroup();
    layout_.addLastItem("status");
    if (!ImGui::IsItemHovered()) return;
    ImGui::BeginTooltip();
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::PushTextWrapPos(std::max(100.0f, std::min(640.0f, io.DisplaySize.x - 4 * style.WindowPadding.x)));
    ImGui::TextUnformatted(rates);
    if (!status_.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, statusColour);
        ImGui::TextUnformatted(status_.c_str());
        ImGui::PopStyleColor();
    }
    ImGui::PopTextWrapPos();
    layout_.add("status tooltip: " + status_, ImGui::GetWindowPos().x, ImGui::GetWindowPos().y, ImGui::GetWindowWidth(),
                ImGui::GetWindowHeight());
    ImGui::EndTooltip();
}

// The log pane: the status lines and the module's log lines, in the order they came.
void LiveApp::drawLog() {
    for (const std::string& line : host::LogSink::take()) addToLog(line);
    const bool open = ImGui::CollapsingHeader("Log");
    layout_.addLastItem("Log");
    if (!open) return;
    for (const std::string& line : log_) {
        ImGui::TextWrapped("%s", line.c_str());
        layout_.addLastItem("log: " + line);
    }
}

void LiveApp::addToLog(const std::string& line) {
    log_.push_back(tools::cutLine(line));  // a module's line too
    if (log_.size() > kLogLines) log_.erase(log_.begin(), log_.begin() + (log_.size() - kLogLines));
}

// A light that flashes on every beat, brighter on the bar's first, readable from across a stage.
void LiveApp::drawBeatLight() {
    const double beats = host::beatsAt(hostTime());
    const double within = beats - std::floor(beats);
    const bool first = static_cast<long>(std::floor(beats)) % host::kBeatsPerBar == 0;
    const float side = ImGui::GetFrameHeight();
    ImGui::SameLine();
    ImGui::Dummy(ImVec2(side, side));
    layout_.addLastItem(within < 0.25 ? (first ? "beat light/bar" : "beat light/beat") : "beat light");
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 centre(min.x + side / 2, min.y + side / 2);
    const float fade = static_cast<float>(std::max(0.0, 1.0 - within / 0.25));
    const ImVec4 lit = first ? ImVec4(1.0f, 0.55f, 0.2f, 1.0f) : ImVec4(0.3f, 0.9f, 0.4f, 1.0f);
    const ImVec4 colour(0.2f + fade * (lit.x - 0.2f), 0.2f + fade * (lit.y - 0.2f), 0.2f + fade * (lit.z - 0.2f), 1.0f);
    ImGui::GetWindowDrawList()->AddCircleFilled(centre, side * 0.35f, ImGui::GetColorU32(colour));
}

// MIDI and OSC on the status bar, after the rates: whether MIDI listens (and how many of its
// messages the window lost, if any), and the bound OSC port
// (the status line names the ports and says why there is no MIDI).
void LiveApp::drawControlStatus() {
    ImGui::SameLine();
    if (midiLost_ > 0)
        ImGui::TextDisabled("| MIDI on, %zu lost", midiLost_);
    else
        ImGui::TextDisabled("| MIDI %s", midi_ && midi_->available() ? "on" : "off");
    layout_.addLastItem(midi_ && midi_->available() ? "midi/on" : "midi/none");
    if (!osc_) return;
    ImGui::SameLine();
    if (osc_->port() == 0) {
        ImGui::TextDisabled("| OSC off");
        return;
    }
    const std::string port = "OSC port " + std::to_string(osc_->port());
    ImGui::TextDisabled("| %s", port.c_str());
    layout_.addLastItem(port);
}

void LiveApp::drawHelp() {
    if (!showHelp_) return;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // The pivot of one half puts the help's middle, not its corner, at the centre: 640,360 in a
    // 1280x720 window. Set every frame, it stays centred when the window is resized.
    ImGui::SetNextWindowPos(ImVec2(viewport->Size.x / 2, viewport->Size.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowBgAlpha(0.9f);
    // The close box clears the same flag that F1 toggles.
    ImGui::Begin("Keys", &showHelp_, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse);
    ImGui::TextUnformatted(kHelp);
    layout_.addLastItem("help");
    ImGui::End();
}

void LiveApp::drawPresets() {
    std::string status;
    bool error = false, saveSession = false;
    const float crossfade = presets_.crossfade();
    presets_.draw(*plugin_, layout_, &status, &error, &saveSession);
    // A preset loaded into a slot or a move of the crossfader changes values: an undo step.
    if (presets_.crossfade() != crossfade || (!status.empty() && !error)) changePending_ = true;
    if (!status.empty()) setStatus(status, error);
    if (saveSession) saveSessionOrAsk();
}

void LiveApp::drawPanel() {
    if (plugin_) {
        ImGui::TextUnformatted(std::filesystem::path(watcher_->path().empty() ? plugin_->path() : watcher_->path())
                                   .filename()
                                   .string()
                                   .c_str());
        if (const GLuint thumbnail = plugin_->thumbnailTexture()) {
            // The module's thumbnail at its own size, top row first, as hosts show it in a browser.
            ImGui::Image(
                reinterpret_cast<ImTextureID>(static_cast<intptr_t>(thumbnail)),
                ImVec2(static_cast<float>(plugin_->thumbnailWidth()), static_cast<float>(plugin_->thumbnailHeight())));
            layout_.addLastItem("thumbnail");
        }
        if (ImGui::Button("Reset all")) {
            finishChange();
            panel_.resetAll(*plugin_);
            recordStep("Reset all");
        }
        layout_.addLastItem("Reset all");
        drawUndoButtons();
        ImGui::PushItemWidth(-150);
        drawPresets();
        if (panel_.draw(*plugin_, layout_, doubleClicked_)) changePending_ = true;
        ImGui::PopItemWidth();
        if (const std::optional<uint32_t> index = panel_.takeFileRequest()) {
            prompt_ = Prompt::File;
            promptParameter_ = *index;
            promptFresh_ = true;
            promptPath_ = plugin_->textValue(*index);
        }
        if (const std::optional<uint32_t> index = panel_.takeLearnRequest()) learn(*index);
    } else {
        ImGui::TextWrapped("No module loaded.");
        if (!moduleError_.empty()) {
            ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.45f, 0.4f, 1.0f));  // the status line's error colour
            ImGui::TextWrapped("%s", moduleError_.c_str());
            ImGui::PopStyleColor();
            layout_.addLastItem("module error");
        }
        if (ImGui::Button("Open a module...")) openPrompt(Prompt::Module, modulePath());
        layout_.addLastItem("Open a module");
    }
    drawLog();
}

void LiveApp::drawFrame() {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::Begin("glintary live", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoSavedSettings | kNoTabbing);
    const float statusHeight = ImGui::GetFrameHeightWithSpacing();
    if (panelShown_) {
        ImGui::BeginChild("panel", ImVec2(kPanelWidth, -statusHeight), true, kNoTabbing);
        drawPanel();
        ImGui::EndChild();
        ImGui::SameLine();
    }
    ImGui::BeginChild("view", ImVec2(0, -statusHeight), false, ImGuiWindowFlags_NoScrollbar | kNoTabbing);
    drawToolbar();
    drawInputsAndTempo();
    if (plugin_ && plugin_->running() && haveOutput_) {
        ViewOptions options = viewOptions_;
        options.split = options.split && plugin_->inputCount() > 0;  // a source has no "before"
        view_->draw(plugin_->output().texture(), plugin_->output().width(), plugin_->output().height(),
                    input().texture.handle(), options, &viewMin_, &viewMax_);
        layout_.add("output", viewMin_.x, viewMin_.y, viewMax_.x - viewMin_.x, viewMax_.y - viewMin_.y);
    } else {
        viewMin_ = viewMax_ = ImVec2(0, 0);
    }
    ImGui::EndChild();
    drawStatus();
    ImGui::End();
    drawPrompts();
    drawHelp();
}

}  // namespace live
