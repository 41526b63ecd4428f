/*
 * Supplies the window with pictures, either one still handed out once or frames that a reader
 * thread decodes and queues. Opening first proves the new input can be read, then calls close(),
 * which joins the old reader, and only then sets the new size and starts again. The queue and the
 * error text are shared with the reader under the mutex; the size and the still are not locked, so
 * they may change only while no reader runs. The caller polls take() for frames and takeError()
 * for the reason a reader gave up.
 */
#include "input_source.h"

#include <chrono>

#include "media/media_kind.h"

#ifdef GLINTARY_TOOL_VIDEO
#include "media/ffmpeg_video.h"
#endif

namespace live {

namespace {
// Small on purpose: take() hands out the newest frame and discards the rest, so a longer queue
// would only hold more memory.
constexpr std::size_t kQueue = 3;

// The picture turned 180 degrees, red and blue swapped.
tools::Picture turned(const tools::Picture& picture) {
    // A copy gives the right size and keeps the source intact while it is read from the opposite
    // corner: in a 4 x 3 picture, (0, 0) comes from (3, 2).
    tools::Picture out = picture;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* s = picture.pixel(picture.width - 1 - x, picture.height - 1 - y);
            uint8_t* d = out.pixel(x, y);
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = s[3];
        }
    return out;
}

}  // namespace

// Probed before the input that runs is closed, so that a file ffmpeg cannot read leaves it running.
bool InputSource::openMoving(const std::string& path, const std::string& inputFormat, std::string* why) {
#ifdef GLINTARY_TOOL_VIDEO
    tools::VideoInfo info;
    if (!tools::probeVideo(path, tools::FrameRate{25, 1}, &info, why, inputFormat)) return false;
    // Joins the old reader, which reads the size without a lock, before the fields below change.
    // It also leaves `stop_` set, so that must be cleared before the new thread starts.
    close();
    path_ = path;
    width_ = info.width;
    height_ = info.height;
    hasStill_ = false;
    stop_ = false;
    // The path and format are copied into the thread, so the caller's strings need not outlive
    // this call. A rate the probe could not give becomes 25.
    reader_ = std::thread(&InputSource::read, this, path, inputFormat, info.rate.valid() ? info.rate.value() : 25.0);
    return true;
#else
    (void)inputFormat;
    *why = "cannot read '" + path + "': video is not supported on this system";
    return false;
#endif
}

bool InputSource::open(const std::string& path, int testWidth, int testHeight, std::string* error) {
    if (!path.empty() && tools::mediaKind(path) != tools::MediaKind::Picture) return openMoving(path, "", error);
    tools::Picture picture;
    if (path.empty()) {
        picture = tools::makeTestPicture(testWidth, testHeight);
        if (turned_) picture = turned(picture);
    } else if (!tools::loadPicture(path, &picture, error)) {
        return false;
    }
    // Reached only once the new picture is loaded, so a failed load leaves the running input
    // alone.
    close();
    still_ = std::move(picture);
    path_ = path;
    width_ = still_.width;
    height_ = still_.height;
    hasStill_ = true;
    return true;
}

bool InputSource::openCamera(const std::string& device, std::string* error) {
    std::string why;
#ifdef __linux__
    if (openMoving(device, "v4l2", &why)) return true;
#else
    why = "cameras are read only on Linux";
#endif
    *error = "no camera at '" + device + "': " + why;
    return false;
}

void InputSource::close() {
    // The flag must be set before the join, or a looping reader would never end. Clearing comes
    // after it, when no late frame or error of the old input can still be added.
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.clear();
    error_.clear();
}

bool InputSource::take(tools::Picture* frame) {
    // A still is given out once; until the next open, later calls find the empty queue and return
    // false.
    if (hasStill_) {
        *frame = still_;
        hasStill_ = false;
        return true;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) return false;
    *frame = std::move(queue_.back());
    queue_.clear();
    return true;
}

std::string InputSource::takeError() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    out.swap(error_);
    return out;
}

void InputSource::read(std::string path, std::string inputFormat, double rate) {
#ifdef GLINTARY_TOOL_VIDEO
    const auto period = std::chrono::duration<double>(1.0 / rate);
    auto due = std::chrono::steady_clock::now();
    // ffmpeg loops a file itself; should it end anyway, the next pass starts it again.
    while (!stop_) {
        tools::DecodeRequest request;
        request.path = path;
        request.sequenceRate = tools::FrameRate{25, 1};
        // The rate is passed in thousandths, rounded to the nearest: 29.97003 becomes 29970/1000.
        request.rate = tools::FrameRate{static_cast<int64_t>(rate * 1000.0 + 0.5), 1000};
        request.inputFormat = inputFormat;
        const bool camera = !inputFormat.empty();  // a camera paces itself and does not loop
        request.loop = !camera;
        tools::VideoDecoder decoder;
        std::string error;
        if (!decoder.start(request, width_, height_, &error)) {
            std::lock_guard<std::mutex> lock(mutex_);
            error_ = error;
            return;
        }
        long frames = 0;
        for (;;) {
            tools::Picture frame;
            const tools::VideoDecoder::Result result = decoder.read(&frame, &error);
            // Checked after each read, so a stop takes effect once the read in progress returns.
            // The decoder's process is killed rather than finished, as the rest of its output is
            // not wanted.
            if (stop_) {
                decoder.process().kill();
                return;
            }
            if (result != tools::VideoDecoder::Result::Frame) {
                const bool finished = decoder.finish(&error);
                // Only a file that ended cleanly after at least one frame is started again.
                // Without the test for no frames, an empty video would restart in an endless loop.
                if (result == tools::VideoDecoder::Result::Error || !finished || frames == 0 || camera) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    error_ = camera && finished        ? "the camera '" + path + "' stopped"
                             : frames == 0 && finished ? "'" + path + "' holds no frames"
                                                       : error;
                    return;  // the window keeps the last frame it got
                }
                break;
            }
            ++frames;
            // Sleeps before taking the mutex, so take() is not held up for a frame's length.
            if (!camera) std::this_thread::sleep_until(due);
            due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            // After a slow decode the schedule restarts from now instead of rushing through the
            // frames that are overdue. At 25 frames a second, a stall of 200 ms delays playback
            // rather than releasing five frames at once.
            if (due < std::chrono::steady_clock::now()) due = std::chrono::steady_clock::now();
            std::lock_guard<std::mutex> lock(mutex_);
            // With nobody taking frames the oldest gives way, so the reader never waits for the
            // window.
            if (queue_.size() == kQueue) queue_.pop_front();
            queue_.push_back(std::move(frame));
        }
    }
#else
    (void)path;
    (void)inputFormat;
    (void)rate;
#endif
}

}  // namespace live
