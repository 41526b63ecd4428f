// POSIX only (reads audio through ffmpeg): left out of builds for other systems.
//
// What a host's FFT buffer parameters hear, for `glintary render` and the live window alike: the
// spectrum (AudioSpectrum) of the 2N samples that end at a frame's moment, N being a buffer's
// element count. The audio is the first audio track of a file (none, or a picture: silence), read
// in step with the host's clock, or the default capture device, read on a thread of its own so that
// a device never holds up a frame. Without audio, before it begins and after it ends, the spectrum
// is silence (all 0). A source is opened at the first spectrum asked for, so a module without FFT
// buffers never starts ffmpeg.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/plugin_module.h"
#include "media/audio_spectrum.h"
#include "media/ffmpeg_audio.h"

namespace tools {

// A buffer parameter whose usage is FFT: its index and element count N.
struct FftBuffer {
    uint32_t index;
    uint32_t bins;
};

// The module's FFT buffer parameters (codes 4, 15, 32, 31); a count too large to be a spectrum is
// left out.
std::vector<FftBuffer> findFftBuffers(host::PluginModule& plugin);

class SpectrumFeed {
public:
    SpectrumFeed() = default;
    ~SpectrumFeed();  // ends the device thread
    SpectrumFeed(const SpectrumFeed&) = delete;
    SpectrumFeed& operator=(const SpectrumFeed&) = delete;

    // The first audio track of `path`; "" for silence. Replaces the source before.
    void useFile(const std::string& path);
    // The default capture device: ffmpeg's "pulse" device "default", else "alsa" "default". Its
    // latest 8192 samples are kept (the window of 4096 bins). Replaces the source before.
    void useDevice();
    // Opens the file now rather than at the first spectrum, for a caller that stops on an
    // unreadable file. False and *error when it cannot be read (what follows is silence).
    bool open(std::string* error);

    // For each count in `bins`, into (*out)[i], the magnitudes of the samples ending at `seconds`
    // on the host's clock (a device: its latest samples). False and *error the first time the
    // file cannot be opened or read; it is silence from then on.
    bool spectra(double seconds, const std::vector<uint32_t>& bins, std::vector<std::vector<float>>* out,
                 std::string* error);
    // What went wrong on the device thread since the last call ("" when nothing new).
    std::string takeStatus();

private:
    void stopDevice();
    void readDevice();  // the device thread
    void report(const std::string& line);
    bool readFile(double seconds, std::string* error);  // fills samples_ from the file

    std::string file_;
    bool device_ = false, opened_ = false, failed_ = false;
    std::unique_ptr<AudioReader> reader_;                       // of the file, once opened
    std::map<uint32_t, std::unique_ptr<AudioSpectrum>> plans_;  // by bin count
    std::vector<float> samples_;                                // the widest window of this moment
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;           // guards what the device thread hands over
    std::vector<float> latest_;  // the device's latest samples, oldest first
    std::string status_;
};

}  // namespace tools
