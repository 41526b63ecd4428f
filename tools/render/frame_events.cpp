/*
 * Places event parameters on the frames of a clip. parseTrigger splits the text, scheduleTriggers
 * turns each time into a frame number and a parameter index, and eventsInFrame picks out what is
 * due in one frame. Scheduling compares times through frameSeconds, so a trigger is placed by the
 * same arithmetic that gives a frame its moment.
 */
#include "render/frame_events.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "presets/parameter_assignment.h"

namespace tools {

bool parseTrigger(const std::string& text, Trigger* trigger, std::string* error) {
    const std::size_t at = text.find_last_of('@');
    const std::string seconds = at == std::string::npos ? std::string() : text.substr(at + 1);
    char* end = nullptr;
    const double value = std::strtod(seconds.c_str(), &end);
    // An empty number needs its own test: strtod converts nothing, and *end is then '\0' just as
    // after a good one. isfinite refuses "inf" and "nan", which strtod accepts. at == 0 means the
    // name is empty.
    if (at == std::string::npos || at == 0 || seconds.empty() || *end != '\0' || !std::isfinite(value) || value < 0) {
        *error = "--trigger takes NAME@SECONDS with seconds from 0, got '" + text + "'";
        return false;
    }
    *trigger = Trigger{text.substr(0, at), value, text};
    return true;
}

double frameSeconds(const FrameRate& rate, long frame) {
    // Multiplies before the single division: at 30000/1001, frame 30 is 30 * 1001 / 30000 = 1.001
    // seconds.
    return static_cast<double>(frame * rate.den) / static_cast<double>(rate.num);
}

bool scheduleTriggers(const std::vector<Trigger>& triggers, const std::vector<Parameter>& table, const FrameRate& rate,
                      long frames, std::vector<FrameEvent>* events, std::string* usageError) {
    events->clear();
    for (const Trigger& t : triggers) {
        std::string error;
        const Parameter* p = findParameter(t.name, table, &error);
        if (p == nullptr) {
            *usageError = "--trigger: " + error;
            return false;
        }
        if (p->type != FF_TYPE_EVENT) {
            *usageError = "--trigger: \"" + *p->name + "\" is a " + typeName(p->type) + " parameter, not an event";
            return false;
        }
        // The estimate from a product of doubles may be one off either way; the exact moments decide.
        long k = std::max(0L, static_cast<long>(std::ceil(t.seconds * rate.value())));
        while (k > 0 && frameSeconds(rate, k - 1) >= t.seconds) --k;
        while (frameSeconds(rate, k) < t.seconds) ++k;
        // Frames count from 0, so a clip of 38 frames ends with frame 37. At 25 fps a trigger at
        // 1.5 s gives 37.5, rounded up to frame 38 (1.52 s), and is refused there. A negative
        // length skips the test.
        if (frames >= 0 && k >= frames) {
            *usageError = "--trigger " + t.text + " is past the end of the render (" + std::to_string(frames) +
                          (frames == 1 ? " frame" : " frames") + ")";
            return false;
        }
        events->push_back(FrameEvent{k, p->index});
    }
    return true;
}

// Looks through the whole list, so the events need no sorting and several may share a frame; a
// parameter scheduled twice for one frame is returned twice.
std::vector<uint32_t> eventsInFrame(const std::vector<FrameEvent>& events, long frame) {
    std::vector<uint32_t> fired;
    for (const FrameEvent& e : events)
        if (e.frame == frame) fired.push_back(e.index);
    return fired;
}

}  // namespace tools
