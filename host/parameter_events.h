// Code 46 as hosts poll it every frame: every parameter event the instance has pending, one
// record per parameter with its flags merged. A host then reads again what the flags name
// (visibility 45, display name 51, value 9, elements 31/35/36 and separators 47/48) with the
// instance, since the change belongs to that instance.
#pragma once

#include <vector>

#include "host/plugin_module.h"

namespace host {

class ParameterEventPoller {
public:
    // The events pending in `instance`, asked for in rounds of a fixed array until the module hands
    // fewer than the array holds (at most kRounds rounds: a module that never runs out is cut off).
    // The answer stays valid until the next poll; no allocation once the array has grown.
    const std::vector<FFParameterEvent>& poll(PluginModule& plugin, void* instance);

    static constexpr uint32_t kBatch = 64;
    static constexpr int kRounds = 16;

private:
    std::vector<FFParameterEvent> batch_ = std::vector<FFParameterEvent>(kBatch);
    std::vector<FFParameterEvent> events_;
};

}  // namespace host
