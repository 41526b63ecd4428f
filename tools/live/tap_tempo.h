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

// MIDI clock, 24 ticks a beat: once a beat's ticks have come in, the tempo of the last bar's
// ticks (up to 97, their interval fitted by least squares), rounded to a tenth of a beat a minute.
// A tick gives it when it is the first, has moved by more than kStep from the one given before, or
// has held another value for a beat of ticks: the beat the host sends is its clock times the
// tempo, so every change moves the beat, and the jitter of the ticks' arrival must not.
// A pause of more than kGapSeconds between ticks, or a Start message (reset()), starts over.
class MidiClockTempo {
public:
    static constexpr int kTicksPerBeat = 24;
    static constexpr int kTicksKept = 4 * kTicksPerBeat + 1;
    static constexpr double kGapSeconds = 0.5;
    static constexpr float kStep = 0.15f;
    std::optional<float> tick(double seconds);
    void reset() { ticks_.clear(); }

private:
    std::deque<double> ticks_;
    std::optional<float> given_;
    float steady_ = 0.0f;  // the last estimate, and for how many ticks in a row it has been that
    int steadyTicks_ = 0;
};

}  // namespace live
