// What a host tells a module about time, tempo and itself, as hosts send it: host information (39)
// and the sample rate (40) once after instantiation; every frame the time (20) to a module that
// follows the host's clock, and the tempo with the bar phase (38) to every module.
#pragma once

#include <cstdint>

#include "host/module_traits.h"
#include "host/plugin_module.h"

namespace host {

// The tempo a host runs at unless told otherwise, and its beats to a bar.
constexpr float kDefaultBpm = 120.0f;
constexpr int kBeatsPerBar = 4;
// The audio rate a host without an audio device reports.
constexpr uint32_t kDefaultSampleRate = 48000;

// The unit of the time a host sends (code 20). The interface names none: hosts send either, most
// of them milliseconds, and modules that follow host time are written for that (docs/host-interface.md).
enum class HostTimeUnit { Seconds, Milliseconds };
constexpr HostTimeUnit kDefaultHostTimeUnit = HostTimeUnit::Milliseconds;

// The moment of one frame on the host's clock.
struct HostTime {
    double seconds = 0.0;  // since the clip (or the window's clock) began
    float bpm = kDefaultBpm;
    HostTimeUnit unit = kDefaultHostTimeUnit;  // what code 20 carries it in
};

// The value code 20 carries for `time`: its seconds in its unit.
double hostTimeValue(const HostTime& time);

// Beats since the clock began, and where in its bar (0 to under 1) the moment falls. A tempo that
// is not above 0 counts as no beat at all (0).
double beatsAt(const HostTime& time);
float barPhaseAt(const HostTime& time);

// Codes 39 (name and version) and 40 (sample rate), once, right after instantiation.
void announceHost(PluginModule& plugin, void* instance, const char* name, const char* version,
                  uint32_t sampleRate = kDefaultSampleRate);

// Codes 20 (only to a module that follows the host's clock; hostTimeValue) and 38, before a frame is
// processed.
void sendFrameTime(PluginModule& plugin, void* instance, const ModuleTraits& traits, const HostTime& time);

}  // namespace host
