// The live window's frame loop: open the window and its GL context, start the session, then each
// frame take events and input, draw the panel, run the plugin and present; a summary at the end.
#include "live_app_class.h"

#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include <cstdio>
#include <iostream>

namespace live {

namespace {

// GLFW's own words for its last failure (which display, which context), "" when it gave none.
std::string glfwFailure() {
    const char* description = nullptr;
    glfwGetError(&description);
    return description != nullptr ? std::string(": ") + description : "";
}

}  // namespace

bool LiveApp::openWindow() {
    if (!glfwInit()) {
        std::cerr << "glintary-live: cannot open a window (no display?)" << glfwFailure() << '\n';
        return false;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    window_ = glfwCreateWindow(1060, 780, "glintary live", nullptr, nullptr);
    if (window_ == nullptr) {
        std::cerr << "glintary-live: cannot create a window with an OpenGL 4.1 core context" << glfwFailure() << '\n';
        glfwTerminate();
        return false;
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
        return false;
    }
    glfwSetWindowUserPointer(window_, this);
    glfwSetDropCallback(window_, &LiveApp::onDrop);
    glfwSetKeyCallback(window_, &LiveApp::onKey);  // before ImGui's backend, which chains to them
    glfwSetMouseButtonCallback(window_, &LiveApp::onMouseButton);
    glfwSetCursorPosCallback(window_, &LiveApp::onCursor);  // also where a drag onto the window is
    glfwSetWindowCloseCallback(window_, &LiveApp::onClose);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // the same layout every time; nothing written beside the user's files
    ImGui::StyleColorsDark();
    ImGui_ImplGlfw_InitForOpenGL(window_, true);
    ImGui_ImplOpenGL3_Init("#version 410");
    view_ = std::make_unique<OutputView>(gl_);
    return true;
}

void LiveApp::startSession() {
    previewWidth_ = options_.width;
    previewHeight_ = options_.height;
    bpm_ = options_.bpm;
    clockTick_ = std::chrono::steady_clock::now();
    slots_[1].source.turnTestPicture();
    std::string first = modulePath(), error;
    if (options_.watch && !watcher_->copyNow(&first, &error)) setStatus(error, true);
    loadModule(first, false);
    if (!options_.camera.empty())
        openCamera(options_.camera);
    else
        openInput(options_.input);
    openInput(options_.inputB, 1);
#ifdef GLINTARY_TOOL_VIDEO
    if (options_.audioIn)
        audio_.useDevice();
    else if (!options_.audio.empty())
        audio_.useFile(options_.audio);
#endif
    if (!options_.preset.empty()) applyPreset(options_.preset);
    restoreSession();  // also lists the presets of the browser's folders
    openControls();
    startOutput();
    history_.reset(undoState());  // what the window starts with, --preset included, is no step
    changePending_ = false;
}

void LiveApp::runFrame() {
    glfwPollEvents();
    recordBeforeNewPress();
    for (const Drop& drop : drops_) drop.module ? openModule(drop.path) : openFile(drop.path, dropSlot(drop.x, drop.y));
    drops_.clear();
    std::string copy, error;
    if (options_.watch && watcher_->poll(&copy, &error)) {
        if (copy.empty())
            setStatus(plugin_ ? "cannot load the new module, keeping the last one: " + error : error, true);
        else if (loadModule(copy, true) && plugin_->running())
            setStatus("loaded the changed module " + watcher_->path() + " (as " + copy + ")", false);
    }
    for (InputSlot& slot : slots_) {
        const std::string inputError = slot.source.takeError();
        if (!inputError.empty()) setStatus(inputError, true);
    }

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
    takeControls();
    handleKeys();
    drawFrame();
    recordCompletedChange();
    doubleClicked_ = false;
    ImGui::Render();
    // The plugin renders after the panel has handled this frame's input, so a changed value
    // reaches the screen in the frame that saw the click; the view's draw callback reads the
    // output texture only when the draw data is rendered below.
    uploadFrame();
    processPlugin();
    recordFrame();
    present(width, height);
}

void LiveApp::processPlugin() {
    const auto now = std::chrono::steady_clock::now();
    if (!paused_) clockSeconds_ += std::chrono::duration<double>(now - clockTick_).count();
    clockTick_ = now;
    if (plugin_ && plugin_->running() && (!paused_ || stepOnce_ || !haveOutput_)) {
        if (paused_ && stepOnce_) clockSeconds_ += 1.0 / 60.0;  // a step is one frame of the host's clock
        std::string error;
        feedSpectra();
        if (plugin_->process(inputRecords(), hostTime(), &error)) {
            haveOutput_ = true;
            pluginMs_ =
                pluginMs_ == 0.0 ? plugin_->wallMilliseconds() : 0.9 * pluginMs_ + 0.1 * plugin_->wallMilliseconds();
            panel_.releaseEvents(*plugin_);
            releaseFired();
            ++pluginFrames_;
            pluginWallSum_ += plugin_->wallMilliseconds();
        } else if (status_ != error) {
            setStatus(error, true);
        }
        stepOnce_ = false;
        for (const std::string& line : plugin_->takeViolations())
            setStatus("the plugin broke the GL context contract: " + line, true);
    }
}

// Every FFT buffer gets the spectrum of the audio ending at the time this frame is sent.
void LiveApp::feedSpectra() {
#ifdef GLINTARY_TOOL_VIDEO
    const std::vector<std::pair<uint32_t, uint32_t>> buffers = plugin_->fftBuffers();
    fftBins_.clear();
    for (const auto& buffer : buffers) fftBins_.push_back(buffer.second);
    std::string error;
    if (!audio_.spectra(clockSeconds_, fftBins_, &spectra_, &error)) setStatus("no audio: " + error, true);
    for (std::size_t i = 0; i < buffers.size(); ++i) plugin_->setElements(buffers[i].first, spectra_[i]);
    const std::string status = audio_.takeStatus();
    if (!status.empty()) setStatus(status, true);
#endif
}

void LiveApp::present(int width, int height) {
    if (plugin_ && plugin_->gpuMilliseconds() >= 0.0 && pluginFrames_ > pluginGpuCount_) {
        pluginGpuSum_ += plugin_->gpuMilliseconds();  // the last answer, once per processed frame
        ++pluginGpuCount_;
    }
    gl_.Viewport(0, 0, width, height);
    gl_.ClearColor(0.1f, 0.1f, 0.11f, 1.0f);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glfwSwapBuffers(window_);
    presentOutput();
    layout_.endFrame(windowFrames_, recordingFrames());
}

// One summary line, for the benchmark and for authors comparing builds.
void LiveApp::reportSummary(double seconds) const {
    char summary[200];
    std::snprintf(summary, sizeof summary,
                  "%.1f s: window %.1f frames/s; plugin %.1f frames/s, %.1f ms a call (wall), %.1f ms (GPU)", seconds,
                  windowFrames_ / seconds, pluginFrames_ / seconds,
                  pluginFrames_ ? pluginWallSum_ / pluginFrames_ : 0.0,
                  pluginGpuCount_ ? pluginGpuSum_ / pluginGpuCount_ : 0.0);
    console_.add(std::string("glintary-live: ") + summary);
}

void LiveApp::closeWindow() {
    output_.close();
    for (InputSlot& slot : slots_) {
        slot.source.close();
        slot.texture.release();
    }
    restTexture_.release();
    osc_.reset();  // their threads end before the window they hand messages to
    midi_.reset();
    plugin_.reset();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window_);
    glfwTerminate();
}

int LiveApp::run() {
    if (!openWindow()) return 1;
    startSession();
    const auto started = std::chrono::steady_clock::now();
    while (!glfwWindowShouldClose(window_) && !quit_ && !(options_.stopRequested && options_.stopRequested()))
        runFrame();
    if (recordingFrames() >= 0) toggleRecording();  // ends the recording under way, saved
    reportSummary(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    closeWindow();
    return 0;
}

int runLive(const LiveOptions& options) {
    LiveApp app(options);
    return app.run();
}

}  // namespace live
