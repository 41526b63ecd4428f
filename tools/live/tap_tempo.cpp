#include "tap_tempo.h"

#include <cmath>

namespace live {
namespace {

// Beats a minute from `count` intervals of `beatsEach` beats spanning `seconds`, to a tenth.
std::optional<float> tempoOf(std::size_t count, double beatsEach, double seconds) {
    if (count == 0 || !(seconds > 0.0)) return std::nullopt;
    return static_cast<float>(std::round(600.0 * beatsEach * static_cast<double>(count) / seconds) / 10.0);
}

}  // namespace

std::optional<float> TapTempo::tap(double seconds) {
    if (!taps_.empty() && !(seconds - taps_.back() <= kGapSeconds && seconds > taps_.back())) taps_.clear();
    taps_.push_back(seconds);
    if (taps_.size() > static_cast<std::size_t>(kTaps)) taps_.pop_front();
    return tempoOf(taps_.size() - 1, 1.0, taps_.back() - taps_.front());
}

std::optional<float> MidiClockTempo::tick(double seconds) {
    if (!ticks_.empty() && !(seconds - ticks_.back() <= kGapSeconds && seconds >= ticks_.back())) ticks_.clear();
    ticks_.push_back(seconds);
    if (ticks_.size() > static_cast<std::size_t>(kTicksKept)) ticks_.pop_front();
    if (ticks_.size() <= static_cast<std::size_t>(kTicksPerBeat)) return std::nullopt;
    // The interval between ticks as the slope of the line through all of them (least squares): the
    // arrival jitter of single ticks, the first and last above all, averages out.
    const double n = static_cast<double>(ticks_.size()), meanIndex = (n - 1.0) / 2.0;
    double meanTime = 0.0;
    for (double t : ticks_) meanTime += t / n;
    double covariance = 0.0, variance = 0.0;
    for (std::size_t i = 0; i < ticks_.size(); ++i) {
        const double di = static_cast<double>(i) - meanIndex;
        covariance += di * (ticks_[i] - meanTime);
        variance += di * di;
    }
    const std::optional<float> bpm = tempoOf(1, 1.0 / kTicksPerBeat, covariance / variance);
    if (!bpm) return std::nullopt;
    steadyTicks_ = *bpm == steady_ ? steadyTicks_ + 1 : 1;
    steady_ = *bpm;
    const bool moved = !given_ || std::abs(*bpm - *given_) > kStep;
    const bool settled = *bpm != given_ && steadyTicks_ >= kTicksPerBeat;
    if (!moved && !settled) return std::nullopt;
    given_ = bpm;
    return bpm;
}

}  // namespace live
