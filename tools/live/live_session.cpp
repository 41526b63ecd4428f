// What the live window shows: the module (loaded again under --watch, values carried over), the
// input picture, video or camera, and presets; each outcome on the status line.
#include "live_app_class.h"

#include <algorithm>
#include <iostream>

#include "media/media_kind.h"
#include "presets/preset.h"

namespace live {
namespace {

// Pictures hold the top row first, GL textures the bottom row.
void flipRows(const tools::Picture& picture, std::vector<uint8_t>* out) {
    const std::size_t row = static_cast<std::size_t>(picture.width) * 4;
    out->resize(picture.rgba.size());
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(&picture.rgba[y * row], row, &(*out)[(picture.height - 1 - y) * row]);
}

}  // namespace

void LiveApp::setStatus(const std::string& line, bool error) {
    status_ = line;
    statusError_ = error;
    addToLog(line);
    std::cout << "glintary-live: " << line << std::endl;  // also on standard output, for logs and tests
}

void LiveApp::loadModule(const std::string& path, bool keepValues) {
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

void LiveApp::openInput(const std::string& path, std::size_t slot) {
    std::string error;
    if (!slots_[slot].source.open(path, previewWidth_, previewHeight_, &error))
        setStatus(error, true);
    else if (!path.empty())
        setStatus((slot == 0 ? "input: " : "input B: ") + path, false);
    makeInputTexture(slot);
#ifdef GLINTARY_TOOL_VIDEO
    // Without --audio or --audio-in, FFT buffers hear input A's own audio (a picture: silence).
    if (slot == 0 && options_.audio.empty() && !options_.audioIn)
        audio_.useFile(!path.empty() && tools::mediaKind(path) == tools::MediaKind::Video ? path : "");
#endif
}

void LiveApp::openCamera(const std::string& device) {
    std::string error;
    if (!input().source.openCamera(device, previewWidth_, previewHeight_, &error))
        setStatus(error, true);
    else
        setStatus("camera: " + device, false);
    makeInputTexture(0);
}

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
        if (!slot.source.take(&frame_)) continue;
        if (frame_.width != slot.source.width() || frame_.height != slot.source.height()) continue;
        flipRows(frame_, &flipped_);
        gl_.ActiveTexture(GL_TEXTURE0);                         // the unit ImGui's backend also uses
        gl_.BindTexture(GL_TEXTURE_2D, slot.texture.handle());  // the upload's target
        gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame_.width, frame_.height, GL_RGBA, GL_UNSIGNED_BYTE,
                          flipped_.data());
        gl_.BindTexture(GL_TEXTURE_2D, 0);  // nothing bound, as the plugin expects
    }
}

std::vector<FFGLTexture> LiveApp::inputRecords() {
    const uint32_t count = plugin_ ? plugin_->inputCount() : 0;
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
    plugin_->apply(assignments);
    options_.preset = path;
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
        options_.preset = path;
        setStatus("preset saved: " + path, false);
    } else {
        setStatus(error, true);
    }
}

void LiveApp::openFile(const std::string& path, std::size_t slot) {
    if (tools::extensionOf(path) == "json")
        applyPreset(path);
    else
        openInput(path, slot);
}

void LiveApp::restartInstance() {
    if (!plugin_) return;
    std::string error;
    if (!plugin_->resize(previewWidth_, previewHeight_, &error)) setStatus(error, true);
    haveOutput_ = false;
}

}  // namespace live
