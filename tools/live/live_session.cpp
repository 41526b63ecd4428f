// What the live window shows: the module (loaded again under --watch, values carried over), the
// input picture, video or camera, and presets; each outcome on the status line.
#include "live_app_class.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "common/line_cut.h"
#include "media/media_kind.h"
#include "presets/preset.h"
#include "presets/shipped_presets.h"

namespace live {
namespace {

// A path as a session keeps it: absolute, so the session opens from any folder ("" stays "").
std::string absolutePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute =
        path.empty() ? std::filesystem::path() : std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// Whether a file a session names is still there (an image sequence: its folder).
bool stillThere(const std::string& path) {
    std::error_code error;
    if (tools::isSequencePattern(path))
        return std::filesystem::is_directory(std::filesystem::path(path).parent_path().empty()
                                                 ? std::filesystem::path(".")
                                                 : std::filesystem::path(path).parent_path(),
                                             error);
    return std::filesystem::exists(path, error);
}

// Pictures hold the top row first, GL textures the bottom row.
void flipRows(const tools::Picture& picture, std::vector<uint8_t>* out) {
    // Four bytes a pixel. In a picture 2 wide and 3 high a row is 8 bytes, and row 0 is copied to
    // offset 16, the last row.
    const std::size_t row = static_cast<std::size_t>(picture.width) * 4;
    out->resize(picture.rgba.size());
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(&picture.rgba[y * row], row, &(*out)[(picture.height - 1 - y) * row]);
}

}  // namespace

void LiveApp::setStatus(const std::string& line, bool error) {
    status_ = tools::cutLine(line);  // a line naming a 10 MB key stays a line
    statusError_ = error;
    addToLog(status_);
    console_.add("glintary-live: " + status_);  // also on standard output, for logs and tests
}

bool LiveApp::loadModule(const std::string& path, bool keepValues) {
    finishChange();  // a change to the old module's values is a step of its own
    std::string error;
    const bool checkContract =
#ifndef NDEBUG
        true;
#else
        options_.checkContract;
#endif
    std::unique_ptr<WindowPlugin> next =
        WindowPlugin::load(path, *context_, gl_, checkContract, options_.hostGlew, &error);
    if (!next) {
        if (!plugin_) moduleError_ = error;
        setStatus(plugin_ ? "cannot load the new module, keeping the last one: " + error : error, true);
        return false;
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
    presets_.forgetLooks();  // the slots hold the old module's parameter indices
    plugin_.reset();         // the old instance and module go before the new instance starts
    plugin_ = std::move(next);
    moduleError_.clear();
    changePending_ = true;  // the swap is one step, with the values carried over
    int width = 0, height = 0;
    glfwGetFramebufferSize(window_, &width, &height);
    plugin_->setWindowViewport(width, height);
    if (!plugin_->start(previewWidth_, previewHeight_, &error)) {
        setStatus(error, true);
        return true;
    }
    plugin_->apply(carried);
    haveOutput_ = false;
    saved_.rememberNew(plugin_->table(), plugin_->values());  // its new parameters, as they load
    return true;
}

void LiveApp::openModule(const std::string& path) {
    // A fresh copy, as --watch loads one: the loader would hand back the image of a file already
    // loaded (the running module, rebuilt since), and Windows would lock the file against a rebuild.
    auto watcher = std::make_unique<ModuleWatcher>(path);
    std::string copy, error;
    if (!watcher->copyNow(&copy, &error)) {
        if (!plugin_) moduleError_ = error;
        setStatus(plugin_ ? "cannot load the new module, keeping the last one: " + error : error, true);
        return;
    }
    if (!loadModule(copy, true)) return;  // the copy goes with its watcher
    watcher_ = std::move(watcher);        // the last module's copies go: it is unloaded
    options_.plugin = path;
    if (plugin_->running()) setStatus("module: " + path, false);
}

void LiveApp::openInput(const std::string& path, std::size_t slot) {
    InputSource& source = slots_[slot].source;
    std::string error;
    if (source.open(path, previewWidth_, previewHeight_, &error)) {
        if (!path.empty()) setStatus((slot == 0 ? "input: " : "input B: ") + path, false);
    } else if (!keepOrShowTestPicture(slot, error)) {
        return;
    }
    makeInputTexture(slot);
#ifdef GLINTARY_TOOL_VIDEO
    // Without --audio or --audio-in, FFT buffers hear input A's own audio (a picture: silence).
    const std::string& opened = source.path();
    if (slot == 0 && options_.audio.empty() && !options_.audioIn)
        audio_.useFile(!opened.empty() && tools::mediaKind(opened) == tools::MediaKind::Video ? opened : "");
#endif
}

void LiveApp::openCamera(const std::string& device) {
    std::string error;
    if (input().source.openCamera(device, &error))
        setStatus("camera: " + device, false);
    else if (!keepOrShowTestPicture(0, error))
        return;
    makeInputTexture(0);
}

// An input that cannot be opened leaves the one shown; at start, with none yet, the test picture
// stands in. True when the slot now holds the test picture (a new texture is needed).
bool LiveApp::keepOrShowTestPicture(std::size_t slot, const std::string& error) {
    InputSource& source = slots_[slot].source;
    if (source.holdsInput()) {
        const std::string& shown = source.path();
        setStatus(error + " (keeping " + (shown.empty() ? "the test picture" : "'" + shown + "'") + ")", true);
        return false;
    }
    std::string ignored;
    source.open("", previewWidth_, previewHeight_, &ignored);
    setStatus(error + " (showing the test picture)", true);
    return true;
}

// Only allocates: no pixels are passed, and uploadFrame fills the texture with the source's next
// frame. It must run after each change of source, since uploadFrame skips frames that differ from
// the source's size.
void LiveApp::makeInputTexture(std::size_t slot) {
    std::string error;
    InputSlot& s = slots_[slot];
    s.texture.release();
    if (!s.texture.create(gl_, s.source.width(), s.source.height(), s.source.width(), s.source.height(), GL_RGBA8,
                          nullptr, GL_LINEAR, GL_CLAMP_TO_EDGE, &error))
        setStatus(error, true);
}

void LiveApp::uploadFrame() {
    for (InputSlot& slot : slots_) {
        // No new frame: the texture keeps the last one, so a still picture is uploaded once.
        if (!slot.source.take(&frame_)) continue;
        // The upload replaces the whole texture, which was made at the source's size. A larger
        // frame would be a GL error and a smaller one would leave old pixels around it.
        if (frame_.width != slot.source.width() || frame_.height != slot.source.height()) continue;
        flipRows(frame_, &flipped_);
        gl_.ActiveTexture(GL_TEXTURE0);                         // the unit ImGui's backend also uses
        gl_.BindTexture(GL_TEXTURE_2D, slot.texture.handle());  // the upload's target
        gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame_.width, frame_.height, GL_RGBA, GL_UNSIGNED_BYTE,
                          flipped_.data());
        gl_.BindTexture(GL_TEXTURE_2D, 0);  // nothing bound, as the plugin expects
    }
}

// Gives one record for each input the module declares, in order, and none without a module.
std::vector<FFGLTexture> LiveApp::inputRecords() {
    const uint32_t count = plugin_ ? plugin_->inputCount() : 0;
    // Made only when a module first has more inputs than there are slots, then shared by all the
    // extra ones. With two slots, the third input of a module gets it.
    if (count > slots_.size() && restTexture_.handle() == 0) {
        const tools::Picture test = tools::makeTestPicture(previewWidth_, previewHeight_);
        std::vector<uint8_t> flipped;
        flipRows(test, &flipped);
        std::string error;
        if (!restTexture_.create(gl_, test.width, test.height, test.width, test.height, GL_RGBA8, flipped.data(),
                                 GL_LINEAR, GL_CLAMP_TO_EDGE, &error))
            setStatus(error, true);
    }
    std::vector<FFGLTexture> records;
    for (uint32_t i = 0; i < count; ++i)
        records.push_back(i < slots_.size() ? slots_[i].texture.record() : restTexture_.record());
    return records;
}

void LiveApp::applyPreset(const std::string& path) {
    if (!plugin_) return;
    std::vector<tools::Assignment> assignments;
    std::string error;
    if (!tools::loadPreset(path, plugin_->table(), &assignments, &error)) {
        setStatus(error, true);
        return;
    }
    finishChange();
    plugin_->apply(assignments);
    recordStep("preset " + std::filesystem::path(path).filename().string());
    options_.preset = path;
    saved_.remember(plugin_->table(), plugin_->values());
    setStatus("preset applied: " + path, false);
}

void LiveApp::savePreset(const std::string& path) {
    if (!plugin_) return;
    // A module's own value may lie outside what a preset takes (a default beyond its range, a
    // value it set itself): the preset holds the nearest one it takes, so that it always loads.
    std::vector<tools::Assignment> values = plugin_->values();
    for (tools::Assignment& v : values)
        if (!v.isText && v.index < plugin_->table().size())
            v.value = tools::acceptedValue(plugin_->table()[v.index], v.value);
    std::string error;
    if (tools::savePreset(path, plugin_->table(), values, &error)) {
        saved_.remember(plugin_->table(), plugin_->values());  // what runs now counts as saved
        options_.preset = path;
        presets_.rescan();  // a preset saved into the user's folder shows in the browser
        setStatus("preset saved: " + path, false);
    } else {
        setStatus(error, true);
    }
}

std::string LiveApp::presetPathOffered() const {
    return options_.preset.empty() ? (std::filesystem::path(options_.outputDir) / "glintary-live-preset.json").string()
                                   : options_.preset;
}

void LiveApp::openFile(const std::string& path, std::size_t slot) {
    const std::string extension = tools::extensionOf(path);
    if (extension == "json")
        applyPreset(path);
    else if (extension == "so" || extension == "dll")  // a module of the other system: the loader says why not
        openModule(path);
    else
        openInput(path, slot);
}

// Resizes the instance to the current preview size without loading the module again. The old
// output is given up even if the resize fails.
void LiveApp::restartInstance() {
    if (!plugin_) return;
    std::string error;
    if (!plugin_->resize(previewWidth_, previewHeight_, &error)) setStatus(error, true);
    haveOutput_ = false;
}

SessionAtStart LiveApp::readSession(LiveOptions* options) {
    SessionAtStart start;
    const std::string& path = options->session;
    std::error_code error;
    if (path.empty()) return start;
    if (!std::filesystem::exists(path, error)) {
        start.lines.emplace_back("new session " + path + ": Ctrl+Shift+S saves it", false);
        return start;
    }
    auto session = std::make_unique<Session>();
    std::string why;
    if (!loadSession(path, session.get(), &why)) {
        // Not overwritten by a save without asking: the file may be a show with a typo in it.
        start.lines.emplace_back(why + "; Ctrl+Shift+S asks where to save", true);
        options->session.clear();
        return start;
    }
    // What no longer exists is said, and the window starts without it; the rest is restored.
    if (!session->module.empty() && !stillThere(session->module))
        start.lines.emplace_back("the session's module " + session->module + " no longer exists", true);
    else if (!session->module.empty())
        options->plugin = session->module;
    options->camera = session->camera;
    options->input = session->inputA;
    options->inputB = session->inputB;
    for (std::string* input : {&options->input, &options->inputB}) {
        if (input->empty() || stillThere(*input)) continue;
        start.lines.emplace_back("the session's input " + *input + " no longer exists", true);
        input->clear();
    }
    options->width = session->previewWidth;
    options->height = session->previewHeight;
    options->bpm = session->bpm;
    options->preset.clear();  // the session's values take its place
    start.session = std::move(session);
    return start;
}

void LiveApp::restoreSession() {
    presets_.setFolders(tools::shippedPresetFolder(),
                        options_.presetDir.empty() ? options_.outputDir : options_.presetDir);
    std::string problems;  // kept on the status line after the last line of the restore
    for (const auto& [line, error] : session_.lines) {
        setStatus(line, error);
        if (error) problems += "; " + line;
    }
    session_.lines.clear();
    if (!session_.session) return;
    const Session& s = *session_.session;
    viewOptions_.oneToOne = s.oneToOne;
    viewOptions_.split = s.split;
    if (s.windowWidth > 0 && s.windowHeight > 0) glfwSetWindowSize(window_, s.windowWidth, s.windowHeight);
    options_.preset = s.preset;
    restoreControlMappings(nlohmann::json::parse(s.controls.dump()));
    std::string skipped;
    if (plugin_) {
        plugin_->apply(resolveParameters(s.parameters, plugin_->table(), &skipped));
        Look looks[2];
        for (int i = 0; i < 2; ++i) {
            if (s.looks[i].parameters.empty()) continue;
            std::string lost;
            looks[i] = Look{s.looks[i].name, s.looks[i].path,
                            resolveParameters(s.looks[i].parameters, plugin_->table(), &lost)};
            if (!lost.empty()) skipped += (skipped.empty() ? "" : "; ") + lost;
        }
        presets_.restore(std::move(looks[0]), std::move(looks[1]), s.slot, s.crossfade);
    }
    if (!skipped.empty()) problems += "; not restored: " + skipped;
    setStatus("session restored: " + options_.session + problems, !problems.empty());
    session_.session.reset();
}

void LiveApp::saveSessionOrAsk() {
    if (!options_.session.empty()) {
        saveSession(options_.session);
        return;
    }
    openPrompt(Prompt::Session, (std::filesystem::path(options_.outputDir) / "glintary-live-session.json").string());
}

void LiveApp::saveSession(const std::string& path) {
    Session s;
    s.module = absolutePath(modulePath());
    const bool camera = !options_.camera.empty() && input().source.path() == options_.camera;
    s.camera = camera ? options_.camera : "";
    s.inputA = camera ? "" : absolutePath(input().source.path());
    s.inputB = absolutePath(slots_[1].source.path());
    s.preset = absolutePath(options_.preset);
    if (plugin_) s.parameters = tools::presetParameters(plugin_->table(), plugin_->values());
    s.previewWidth = previewWidth_;
    s.previewHeight = previewHeight_;
    s.oneToOne = viewOptions_.oneToOne;
    s.split = viewOptions_.split;
    if (fullscreen_)  // the size it goes back to
        s.windowWidth = windowedSize_[0], s.windowHeight = windowedSize_[1];
    else
        glfwGetWindowSize(window_, &s.windowWidth, &s.windowHeight);
    s.bpm = bpm_;
    for (int i = 0; i < 2; ++i) {
        const Look& look = presets_.look(i);
        if (look.empty() || !plugin_) continue;
        s.looks[i] =
            SessionLook{look.name, absolutePath(look.path), tools::presetParameters(plugin_->table(), look.values)};
    }
    s.slot = presets_.currentSlot();
    s.crossfade = presets_.crossfade();
    s.controls = tools::OrderedJson::parse(controlMappings().dump());
    std::string error;
    if (live::saveSession(path, s, &error)) {
        options_.session = path;
        setStatus("session saved: " + path, false);
    } else {
        setStatus(error, true);
    }
}

}  // namespace live
