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
    return tempoOf(ticks_.size() - 1, 1.0 / kTicksPerBeat, ticks_.back() - ticks_.front());
}

}  // namespace live
