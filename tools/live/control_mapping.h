// MIDI controls mapped onto a module's parameters, by parameter name so that a mapping outlives a
// reload and is saved with the session. A control is a CC number or a note on one channel; each
// control drives one parameter and each parameter follows one control. What a message does:
//   CC to a number:   0..127 scaled onto the parameter's range (an integer rounded to whole numbers)
//   CC to an option:  0..127 across the options in their order
//   CC to a boolean:  64 and above on, below off
//   CC to an event:   fires when it rises to 64 or above
//   note to an event: fires on note-on
//   note to a boolean: toggles on note-on
//   note to an option: the next option on note-on (after the last, the first)
//   note to a number: note-on the highest value, note-off the lowest (held like a button)
// Text, file and buffer parameters follow no control.
// Learning: the next CC or note-on maps its control to the parameter being learnt.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "presets/parameter_table.h"

namespace live {

// One channel message as it came in; anything else (clock, system messages) is not parsed here.
struct MidiMessage {
    enum class Kind { Cc, NoteOn, NoteOff } kind = Kind::Cc;
    int channel = 0;  // 0..15
    int number = 0;   // CC or note number
    int value = 0;    // CC value or velocity
};

// The channel message in `bytes`, if it is a CC, note-on or note-off (note-on at velocity 0 is a note-off).
std::optional<MidiMessage> parseMidi(const std::vector<unsigned char>& bytes);

struct MidiControl {
    bool note = false;  // a note, else a CC
    int channel = 0;    // 0..15
    int number = 0;     // 0..127
    bool operator<(const MidiControl& o) const {
        return std::tie(note, channel, number) < std::tie(o.note, o.channel, o.number);
    }
    bool operator==(const MidiControl& o) const { return !(*this < o) && !(o < *this); }
};

// "CC 7 on channel 1", "note 36 on channel 10"
std::string describe(const MidiControl& control);

// A value for the window to send: `fire` for an event (1 for one processed frame, then 0).
struct ControlAction {
    uint32_t index = 0;
    float value = 0.0f;
    bool fire = false;
};

class ControlMapping {
public:
    // The next CC or note-on maps its control to `parameter` (the module's parameter name).
    void learn(const std::string& parameter) { learning_ = parameter; }
    void cancelLearning() { learning_.reset(); }
    const std::optional<std::string>& learning() const { return learning_; }
    // Removes the mapping of `parameter`; false when it had none.
    bool forget(const std::string& parameter);

    // What `message` does to the parameters of `table`, whose current values `valueOf` reads; a
    // learnt control is mapped first (and *learnt says so). Controls mapped to a name the table
    // lacks do nothing.
    std::vector<ControlAction> handle(const MidiMessage& message, const std::vector<tools::Parameter>& table,
                                      const std::function<float(uint32_t)>& valueOf,
                                      std::optional<MidiControl>* learnt = nullptr);

    const std::map<MidiControl, std::string>& mappings() const { return mappings_; }
    // {"midi": [{"parameter": "Bloom", "cc": 7, "channel": 1}, {"parameter": "Flash", "note": 36, "channel": 10}]}
    // with channels counted from 1, as MIDI devices show them.
    nlohmann::json toJson() const;
    // Replaces the mappings with those of `json`; entries that are not of that form are skipped
    // and named in *error (empty when all were read).
    void fromJson(const nlohmann::json& json, std::string* error);

private:
    void map(const MidiControl& control, const std::string& parameter);

    std::map<MidiControl, std::string> mappings_;
    std::map<MidiControl, int> lastCc_;  // for events: a CC fires when it rises past the middle
    std::optional<std::string> learning_;
};

}  // namespace live
