// What the window feeds the plugin: the built-in test picture, a PNG or JPEG, or a video or image
// sequence that loops. Video is decoded by ffmpeg (as `render` decodes it) on a reader thread that
// keeps a small queue, paced at the video's own rate, so decoding never blocks the window. An input
// that cannot be read, or no camera, leaves the source as it was (a show goes on with the picture it
// has) and gives a one-line reason for the status bar.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "media/picture.h"

namespace live {

class InputSource {
public:
    InputSource() = default;
    ~InputSource() { close(); }
    InputSource(const InputSource&) = delete;
    InputSource& operator=(const InputSource&) = delete;

    // From now on the test picture is turned 180 degrees with red and blue swapped: a second
    // input that differs from the first.
    void turnTestPicture() { turned_ = true; }
    // Opens `path` ("" for the test picture of testWidth x testHeight). False and *error when it
    // cannot be read; the source then goes on with what it had (nothing before the first open).
    bool open(const std::string& path, int testWidth, int testHeight, std::string* error);
    // A camera (a video4linux device on Linux, through ffmpeg); it is not looped and not paced.
    // False and *error as for open().
    bool openCamera(const std::string& device, std::string* error);
    void close();
    // Something was opened: a picture, a video, a camera or the test picture.
    bool holdsInput() const { return width_ > 0; }

    // The newest frame since the last call, if there is one.
    bool take(tools::Picture* frame);
    // A reason the reader thread stopped (the video broke), once; "" otherwise.
    std::string takeError();

    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& path() const { return path_; }
    bool moving() const { return reader_.joinable(); }

private:
    bool openMoving(const std::string& path, const std::string& inputFormat, std::string* why);
    void read(std::string path, std::string inputFormat, double rate);

    std::string path_;
    int width_ = 0, height_ = 0;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::deque<tools::Picture> queue_;  // at most kQueue frames; the oldest goes when it is full
    std::string error_;
    bool hasStill_ = false;
    bool turned_ = false;
    tools::Picture still_;
};

}  // namespace live
