// The magnitude spectrum a host hands a buffer parameter that asks for FFT data: N bins from 2N
// samples. The samples are weighted by a Hann window, transformed, and bin k (frequency
// k * rate / 2N, 0 up to just below the Nyquist frequency) gets its magnitude scaled so that a
// full-scale sine at the bin's frequency gives 1; values are clamped to 0..1.
#pragma once

#include <kiss_fftr.h>

#include <vector>

namespace tools {

class AudioSpectrum {
public:
    // bins: the N the module declares (its element count, code 31), at least 1.
    explicit AudioSpectrum(int bins);
    ~AudioSpectrum();
    AudioSpectrum(const AudioSpectrum&) = delete;
    AudioSpectrum& operator=(const AudioSpectrum&) = delete;

    int bins() const { return bins_; }
    int windowSamples() const { return 2 * bins_; }

    // samples: windowSamples() mono samples, oldest first, full scale +-1. magnitudes: bins() values.
    void compute(const float* samples, float* magnitudes);

private:
    int bins_;
    std::vector<float> window_;      // the Hann weights
    float scale_;                    // 2 / sum of the weights: a full-scale sine's bin becomes 1
    std::vector<float> in_;          // the weighted samples
    std::vector<kiss_fft_cpx> out_;  // bins 0..N of the real transform
    kiss_fftr_cfg plan_ = nullptr;   // kissfft's twiddles for 2N samples, freed with kiss_fftr_free
};

}  // namespace tools
