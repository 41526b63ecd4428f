// What the window's FFT buffer parameters hear: the first audio track of a file (--audio, else the
// input's own track; a picture is silence) read in step with the host's clock, or the default
// capture device (--audio-in), read on a thread of its own so that a device never holds up the
// window. Opened at the first spectrum asked for. POSIX only, like the media it reads.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/audio_spectrum.h"
#include "media/ffmpeg_audio.h"

namespace live {

class AudioFeed {
public:
    AudioFeed() = default;
    ~AudioFeed();  // ends the device thread
    AudioFeed(const AudioFeed&) = delete;
    AudioFeed& operator=(const AudioFeed&) = delete;

    // A file's first audio track; "" for silence.
    void useFile(const std::string& path);
    // The default capture device: ffmpeg's "pulse" device "default", else "alsa" "default".
    void useDevice();
    // `bins` magnitudes (AudioSpectrum) of the 2 * bins samples ending at `seconds` on the host's
    // clock (a device: its latest samples).
    void spectrum(double seconds, int bins, std::vector<float>* out);
    // A line for the window's status once something went wrong ("" when nothing new).
    std::string takeStatus();

private:
    void stopDevice();
    void readDevice();  // the device thread
    void fail(const std::string& line);

    std::string file_;
    bool device_ = false, opened_ = false, fileFailed_ = false;
    std::unique_ptr<tools::AudioReader> reader_;                    // of the file, once opened
    std::map<int, std::unique_ptr<tools::AudioSpectrum>> spectra_;  // by bin count
    std::vector<float> samples_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;           // guards what the device thread hands over
    std::vector<float> latest_;  // the device's latest samples, oldest first
    std::string status_;
};

}  // namespace live
