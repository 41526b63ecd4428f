/*
 * Turns audio from a file, a capture device or silence into FFT magnitudes. The calling thread
 * picks a source with useFile() or useDevice(), and the next spectrum() opens it: a file is read
 * within that call, a device by readDevice() on its own thread. The two threads share latest_ and
 * status_ under mutex_, and stop_ ends the device loop.
 */
#include "audio_feed.h"

#include <algorithm>
#include <chrono>

namespace live {

namespace {

constexpr int kDeviceKeep = 8192;   // samples of the device kept: the window of the largest buffer
constexpr int kDeviceChunk = 1024;  // samples read from the device at a time

}  // namespace

AudioFeed::~AudioFeed() { stopDevice(); }

void AudioFeed::stopDevice() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();  // a running device hands its next chunk within ms
    // Cleared only after the join, or the old thread could miss the request; left set, it would
    // end the next device thread before its first chunk.
    stop_ = false;
}

void AudioFeed::useFile(const std::string& path) {
    stopDevice();
    file_ = path;
    device_ = opened_ = fileFailed_ = false;
    reader_.reset();
}

void AudioFeed::useDevice() {
    stopDevice();
    file_.clear();
    device_ = true;
    opened_ = false;
}

void AudioFeed::fail(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = line;
}

std::string AudioFeed::takeStatus() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    out.swap(status_);
    return out;
}

void AudioFeed::readDevice() {
    tools::AudioReader reader;
    std::string why;
    bool open = false;
    for (const char* format : {"pulse", "alsa"}) {
        std::string error;
        open = reader.start("default", &error, format);
        if (open) break;
        why += (why.empty() ? "" : "; ") + std::string(format) + ": " + error;
    }
    if (!open) return fail("no audio input: " + why);
    std::vector<float> chunk(kDeviceKeep);
    // Each round waits for the device's next chunk, so the thread runs at the device's pace.
    for (int64_t end = kDeviceChunk; !stop_; end += kDeviceChunk) {
        std::string error;
        // The windows overlap: the end moves on 1024 samples a round while 8192 are asked for, so
        // round 8 is the first to span samples 0 to 8192.
        if (!reader.window(static_cast<double>(end) / tools::kAudioRate, kDeviceKeep, chunk.data(), &error))
            return fail("audio input ended: " + error);
        std::lock_guard<std::mutex> lock(mutex_);
        latest_ = chunk;
    }
}

void AudioFeed::spectrum(double seconds, int bins, std::vector<float>* out) {
    std::unique_ptr<tools::AudioSpectrum>& spectrum = spectra_[bins];
    if (!spectrum) spectrum = std::make_unique<tools::AudioSpectrum>(bins);
    samples_.assign(static_cast<std::size_t>(spectrum->windowSamples()), 0.0f);
    if (device_) {
        if (!opened_) thread_ = std::thread(&AudioFeed::readDevice, this);
        opened_ = true;
        std::lock_guard<std::mutex> lock(mutex_);
        // Aligned at the end, so the newest sample stays last: a window of 1024 takes the last
        // 1024 of 8192. Before the first chunk n is 0 and the zeros stand as silence.
        const std::size_t n = std::min(latest_.size(), samples_.size());
        std::copy(latest_.end() - static_cast<std::ptrdiff_t>(n), latest_.end(),
                  samples_.end() - static_cast<std::ptrdiff_t>(n));
    } else if (!file_.empty() && !fileFailed_) {
        std::string error;
        if (!opened_) {
            reader_ = std::make_unique<tools::AudioReader>();
            fileFailed_ = !reader_->start(file_, &error);
        }
        opened_ = true;
        // A failure is latched: it is reported once, and later calls compute from zeros until
        // useFile() clears it.
        if (!fileFailed_ && !reader_->window(seconds, spectrum->windowSamples(), samples_.data(), &error))
            fileFailed_ = true;
        if (fileFailed_) fail("no audio: " + error);
    }
    out->resize(static_cast<std::size_t>(bins));
    spectrum->compute(samples_.data(), out->data());
}

}  // namespace live
