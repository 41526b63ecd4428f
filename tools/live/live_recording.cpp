// The live window's captures: a snapshot at the input's full size (PNG) and a recording of the
// preview in real time (video through ffmpeg, where the build has it).
#include "live_app_class.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "media/picture_conversion.h"

namespace live {
namespace {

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

}  // namespace

void LiveApp::snapshot() {
    if (!plugin_ || !plugin_->running()) return;
    // The same instance renders one frame at the input's size into a new target, then goes back.
    std::string error;
    const std::string path = freshName(options_.outputDir, "glintary-live-", ".png");
    bool ok = plugin_->resize(input().source.width(), input().source.height(), &error) &&
              plugin_->process(inputRecords(), hostTime(), &error);
    if (ok) {
        const host::HostFramebuffer& out = plugin_->output();
        ok = tools::writePicture(path, tools::unpremultiply(out.readRgbaF(), out.width(), out.height()), &error);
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
        // Taken out before finish() reaps the encoder, whose process id may then be reused.
        recorderOnAbnormalExit_.reset();
        const bool ok = recorder_->finish(&error);
        settleRecording(ok, "recording failed: ", error);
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
    recorderOnAbnormalExit_ = std::make_unique<host::KilledOnAbnormalExit>(recorder_->process().pid(), false);
    recordingOnAbnormalExit_ = std::make_unique<host::RemovedOnAbnormalExit>(recordingPath_);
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
            // The encoder ended: a full disk, a failing encoder, a killed ffmpeg, or a Ctrl+C in the
            // terminal, which reaches ffmpeg too and lets it finish the file. The window goes on.
            settleRecording(false, "recording stopped: ", error);
            return;
        }
#endif
}

void LiveApp::settleRecording(bool ok, const std::string& failed, const std::string& error) {
#ifdef GLINTARY_TOOL_VIDEO
    recorderOnAbnormalExit_.reset();
    recorder_.reset();
    recordingOnAbnormalExit_.reset();
    // The frame count lets a reader check the file's length against what was recorded.
    if (ok) {
        setStatus("recording saved: " + recordingPath_ + " (" + std::to_string(recordedFrames_) + " frames)", false);
        return;
    }
    // What an encoder that ended early left: kept when it plays up to its last good frame, else
    // removed, as a file that does not play is of no use.
    tools::VideoInfo info;
    std::string unreadable;
    const bool plays = tools::probeVideo(recordingPath_, tools::FrameRate{25, 1}, &info, &unreadable);
    std::error_code ignored;
    if (!plays) std::filesystem::remove(recordingPath_, ignored);
    setStatus(failed + error + "; " + recordingPath_ +
                  (plays ? " kept, playable up to its last good frame" : " removed, as it does not play"),
              true);
#else
    (void)ok, (void)failed, (void)error;
#endif
}

long LiveApp::recordingFrames() const {
#ifdef GLINTARY_TOOL_VIDEO
    if (recorder_) return recordedFrames_;
#endif
    return -1;
}

}  // namespace live
