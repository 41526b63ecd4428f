// `render --trigger NAME@SECONDS`: an event parameter fired in one frame of a render, and the
// moment of each frame on the clip's clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/frame_rate.h"
#include "presets/parameter_table.h"

namespace tools {

struct Trigger {
    std::string name;
    double seconds = 0.0;
    std::string text;  // as given, for messages
};

// "Flash@1.5" (the name may itself hold '@': the last one separates). False and *error otherwise.
bool parseTrigger(const std::string& text, Trigger* trigger, std::string* error);

// Frame k's moment at `rate`: exactly k * den / num seconds, so every run sends the same times.
double frameSeconds(const FrameRate& rate, long frame);

// An event parameter set to 1 for one frame.
struct FrameEvent {
    long frame = 0;
    uint32_t index = 0;
};

// Each trigger's parameter (it must be an event) and the first frame whose moment is at or after
// its time. `frames` is the clip's length, -1 when unknown; a trigger past the end is refused.
// False and a one-line *usageError.
bool scheduleTriggers(const std::vector<Trigger>& triggers, const std::vector<Parameter>& table, const FrameRate& rate,
                      long frames, std::vector<FrameEvent>* events, std::string* usageError);

// The event parameters fired in frame `frame`.
std::vector<uint32_t> eventsInFrame(const std::vector<FrameEvent>& events, long frame);

}  // namespace tools
