#include "media/audio_spectrum.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tools {

AudioSpectrum::AudioSpectrum(int bins) : bins_(std::max(bins, 1)) {
    const int n = windowSamples();
    window_.resize(n);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        // The periodic Hann window: its weights sum to exactly n / 2, so no bin leaks at a bin's frequency.
        window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * i / n));
        sum += window_[i];
    }
    scale_ = static_cast<float>(2.0 / sum);
    in_.resize(n);
    out_.resize(n / 2 + 1);
    plan_ = kiss_fftr_alloc(n, 0, nullptr, nullptr);  // n = 2N is even, as the real transform needs
    if (!plan_) throw std::bad_alloc();
}

AudioSpectrum::~AudioSpectrum() { kiss_fftr_free(plan_); }

void AudioSpectrum::compute(const float* samples, float* magnitudes) {
    const int n = windowSamples();
    for (int i = 0; i < n; ++i) in_[i] = std::isfinite(samples[i]) ? samples[i] * window_[i] : 0.0f;
    kiss_fftr(plan_, in_.data(), out_.data());
    for (int k = 0; k < bins_; ++k) {
        const float magnitude = std::hypot(out_[k].r, out_[k].i) * scale_;
        magnitudes[k] = std::clamp(magnitude, 0.0f, 1.0f);
    }
}

}  // namespace tools
