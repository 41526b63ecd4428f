// Tempo from moments: taps (key T) and MIDI clock ticks (24 to a beat). Both take the times as
// given, in seconds on any steady clock, so the estimate depends on the moments alone.
#pragma once

#include <deque>
#include <optional>

namespace live {

// Each tap after the first gives the tempo of the taps so far: 60 over the mean interval of the
// last kTaps taps, rounded to a tenth of a beat a minute. A tap more than kGapSeconds after the
// one before starts over.
class TapTempo {
public:
    static constexpr int kTaps = 8;
    static constexpr double kGapSeconds = 2.0;
    std::optional<float> tap(double seconds);

private:
    std::deque<double> taps_;
};

// MIDI clock, 24 ticks a beat: once a beat's ticks have come in, each tick gives the tempo over
// the last bar's ticks (up to 96), rounded to a tenth of a beat a minute. A pause of more than
// kGapSeconds between ticks, or a Start message (reset()), starts over.
class MidiClockTempo {
public:
    static constexpr int kTicksPerBeat = 24;
    static constexpr int kTicksKept = 4 * kTicksPerBeat + 1;
    static constexpr double kGapSeconds = 0.5;
    std::optional<float> tick(double seconds);
    void reset() { ticks_.clear(); }

private:
    std::deque<double> ticks_;
};

}  // namespace live
