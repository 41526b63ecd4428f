// POSIX only (runs ffmpeg and ffprobe as child processes): left out of builds for other systems.
//
// The audio a host analyses for FFT buffer parameters: the first audio track of a file, or a
// capture device, decoded by ffmpeg into mono 32-bit float samples at kAudioRate on a pipe and read
// forward as the clock moves. A file without an audio track is silence.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/child_process.h"

namespace tools {

constexpr int kAudioRate = 48000;

// Whether `path` has an audio track. False and *error when ffprobe cannot read it.
bool probeAudio(const std::string& path, bool* hasAudio, std::string* error);

// The ffmpeg command line that decodes the first audio track of `path`, or of a capture device of
// ffmpeg's input format `inputFormat` (e.g. "pulse", "alsa") named `path`.
std::vector<std::string> audioDecoderCommand(const std::string& path, const std::string& inputFormat = "");

class AudioReader {
public:
    // Starts decoding. A file without an audio track gives silence (and true). False and *error
    // when the file cannot be read or ffmpeg cannot start; for a device, when it cannot be opened
    // (ffmpeg's own message).
    bool start(const std::string& path, std::string* error, const std::string& inputFormat = "");
    // The `count` samples that end at `seconds` into the track, oldest first; zeros where the
    // track has not begun or has ended. Moments must not go backwards by more than `count`
    // samples: older samples are dropped as the reading goes on. False and *error when ffmpeg
    // failed while decoding.
    bool window(double seconds, int count, float* out, std::string* error);

private:
    // Reads until the samples reach sample number `end`, or the track ends.
    bool readUntil(int64_t end, std::string* error);

    std::string path_;
    bool silent_ = true;
    bool ended_ = false;
    host::ChildProcess process_;
    std::vector<float> samples_;  // the samples from number first_ on
    int64_t first_ = 0;
};

}  // namespace tools
