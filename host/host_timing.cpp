/*
 * Turns a host time into the clock, beat and bar values a plugin is sent, and makes the calls that
 * send them.
 */
#include "host/host_timing.h"

#include <cmath>

namespace host {

double hostTimeValue(const HostTime& time) {
    return time.unit == HostTimeUnit::Milliseconds ? time.seconds * 1000.0 : time.seconds;
}

double beatsAt(const HostTime& time) {
    // Written as a negated test so that a NaN tempo is caught too and yields 0 beats.
    if (!(time.bpm > 0.0f) || !std::isfinite(time.seconds)) return 0.0;
    return time.seconds * static_cast<double>(time.bpm) / 60.0;
}

float barPhaseAt(const HostTime& time) {
    const double bars = beatsAt(time) / kBeatsPerBar;
    // floor rather than truncation keeps the phase from going negative at negative times: -0.25
    // bars gives 0.75.
    const float phase = static_cast<float>(bars - std::floor(bars));
    return phase < 1.0f ? phase : 0.0f;  // rounding to float may reach 1: that is the next bar's start
}

void announceHost(PluginModule& plugin, void* instance, const char* name, const char* version, uint32_t sampleRate) {
    plugin.setHostInfo(instance, name, version);
    plugin.setSampleRate(instance, sampleRate);
}

void sendFrameTime(PluginModule& plugin, void* instance, const ModuleTraits& traits, const HostTime& time) {
    if (traits.followsHostTime) plugin.setTime(instance, hostTimeValue(time));
    plugin.setBeatInfo(instance, time.bpm, barPhaseAt(time));
}

}  // namespace host
