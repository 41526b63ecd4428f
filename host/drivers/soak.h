// The soak: many cycles of what a show does to one plugin slot: create an instance, render frames,
// resize it, render at the new size, destroy it. Afterwards a host wants no GL object of the plugin
// alive and its own memory where it was early on; the report says both.
#pragma once

#include "host/drivers/gl_object_census.h"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace host {
class HostSession;
}

namespace host::drivers {

struct SoakOptions {
    int cycles = 50;
    int framesPerCycle = 10;
    // Output sizes, taken in turn: cycle i creates at sizes[i % n] and resizes to sizes[(i + 1) % n].
    std::vector<std::pair<int, int>> sizes = {{64, 36}, {160, 90}, {96, 96}, {200, 112}};
    // Parameter settings (FFGL index, value), taken in turn per cycle after creation; the
    // default switches every layer of Glintary on in every other cycle, so all of its targets come
    // and go (a module without those parameters gets its defaults throughout).
    std::vector<std::vector<std::pair<uint32_t, float>>> settings;
    // Called after each cycle with its number (from 1) and the resident bytes then.
    std::function<void(int cycle, size_t residentBytes)> onCycle;
    // When set, asked after cycle `cycles` and each one after it whether to run another, so a
    // caller can soak for a time rather than a count; `cycles` is then the least number run.
    std::function<bool(int cyclesDone)> keepGoing;
};

struct SoakReport {
    int cycles = 0;
    int failedCalls = 0;                  // creations, frames, resizes or destructions not answered FF_SUCCESS
    std::vector<std::string> violations;  // GL context contract, first 20 with the cycle number
    size_t violationCount = 0;
    size_t residentAfterTenth = 0;  // bytes; 0 when the platform cannot tell
    size_t residentAfterLast = 0;
    bool censusTaken = false;  // the context could answer the census queries
    GlObjectCensus leftover;   // GL objects alive after the last cycle that were not before the first

    // Growth of the resident size from the tenth cycle to the last, in percent (0 when unknown).
    double residentGrowthPercent() const;
};

// Runs the soak on the session's module with one input picture. The session's context must be current.
SoakReport runSoak(HostSession& session, const SoakOptions& options);

// A parameter value named as the module names the parameter ("Bloom").
struct NamedValue {
    const char* name;
    float value;
};

// Every layer of Glintary on (sparkles, rim light, bloom, light rays, halo ring), by name.
std::vector<NamedValue> glintaryEveryLayer();

// The values whose names the module has, at its own indices (it is asked, so no index is kept by
// hand outside the module); the names it lacks are added to *missing when that is given.
std::vector<std::pair<uint32_t, float>> valuesByIndex(HostSession& session, const std::vector<NamedValue>& values,
                                                      std::vector<std::string>* missing = nullptr);

}  // namespace host::drivers
