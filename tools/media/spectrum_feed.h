// POSIX only (reads audio through ffmpeg): left out of builds for other systems.
//
// What a host sends a module's FFT buffer parameters before each frame: for every buffer parameter
// whose usage is FFT, the spectrum (AudioSpectrum) of the 2N samples of the audio that end at the
// frame's moment, N being the parameter's element count, each element set through code 37. Without
// audio, or before it begins and after it ends, the spectrum is silence (all 0).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/plugin_module.h"
#include "media/audio_spectrum.h"
#include "media/ffmpeg_audio.h"

namespace tools {

class SpectrumFeed {
public:
    // Finds the module's FFT buffer parameters (codes 4, 15, 32, 31). True when it has any.
    bool find(host::PluginModule& plugin);
    bool wanted() const { return !buffers_.empty(); }
    // The audio: the first audio track of `path` (none: silence), or, with `inputFormat`, ffmpeg's
    // capture device `path` of that format. "" : silence. False and *error when it cannot be read.
    bool open(const std::string& path, std::string* error, const std::string& inputFormat = "");
    // Sets every FFT buffer of `instance` to the spectrum at `seconds`. False and *error when the
    // audio broke off (the buffers then hold silence) or the module refused a value.
    bool feed(host::PluginModule& plugin, void* instance, double seconds, std::string* error);

private:
    struct Buffer {
        uint32_t index;
        std::unique_ptr<AudioSpectrum> spectrum;
        std::vector<float> samples, magnitudes;
    };
    std::vector<Buffer> buffers_;
    std::unique_ptr<AudioReader> reader_;  // null: silence
};

}  // namespace tools
