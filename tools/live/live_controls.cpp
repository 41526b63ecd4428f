// The live window's outside controls: MIDI (mapped CCs and notes, MIDI learn, MIDI clock) and OSC
// messages, taken from their queues once a frame; tap tempo (key T). Values go to the plugin as
// the panel sends them, held to the parameter's range; events are on for one processed frame.
#include "live_app_class.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace live {
namespace {

// The two keys named here are the ones learnKey() takes while a parameter is being learnt.
constexpr const char* kLearnHint = " (Esc cancels, Delete forgets its mapping)";

std::string tempoText(float bpm) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f BPM", bpm);
    return text;
}

// The nearest option value to `value`, for a number sent to an option parameter.
float nearestOption(const tools::Parameter& p, float value) {
    // With no option that has a value, the number comes back unchanged. The comparison is strict,
    // so on a tie the earlier option wins: 0.5 between options 0 and 1 gives 0.
    float best = value, distance = INFINITY;
    for (const tools::Option& o : p.options)
        if (o.value && std::abs(*o.value - value) < distance) {
            distance = std::abs(*o.value - value);
            best = *o.value;
        }
    return best;
}

}  // namespace

void LiveApp::openControls() {
    MidiApi api = MidiApi::Auto;
    parseMidiApi(options_.midiApi, &api);  // checked by the command line
    midi_ = std::make_unique<MidiInput>(api, options_.midiIn);
    setStatus(midi_->status(), false);
    // osc_ then stays null, which takeControls() reads as no messages.
    if (options_.oscPort < 0) return;
    osc_ = std::make_unique<OscServer>(options_.oscPort);
    // Port 0 in the options asks for any free port, but port() returning 0 here means the server
    // is not listening.
    if (osc_->port() == 0)
        setStatus("OSC: " + osc_->error(), true);
    else
        setStatus("OSC: listening on UDP port " + std::to_string(osc_->port()), false);
}

void LiveApp::takeControls() {
    for (const MidiEvent& event : midi_ ? midi_->take() : std::vector<MidiEvent>{}) applyMidi(event);
    // lost() is a running total, so comparing it with the total last reported shows the line once
    // per increase, not on every frame.
    if (midi_ && midi_->lost() != midiLost_) {
        midiLost_ = midi_->lost();
        setStatus("MIDI: " + std::to_string(midiLost_) + " messages lost since the start (the window fell behind)",
                  true);
    }
    for (const OscMessage& message : osc_ ? osc_->take() : std::vector<OscMessage>{}) applyOsc(message);
}

void LiveApp::applyMidi(const MidiEvent& event) {
    // Timing clock (F8) and Start (FA) are single-byte messages. They are handled before the
    // plugin check, so the tempo follows the clock even with no module loaded.
    if (event.bytes.size() == 1 && (event.bytes[0] == 0xF8 || event.bytes[0] == 0xFA)) {
        // One clock per port, so that ticks from two devices are not timed against each other.
        MidiClockTempo& clock = midiClocks_[event.port];
        if (event.bytes[0] == 0xFA) {  // Start: the ticks before it belong to another run
            clock.reset();
            return;
        }
        const std::optional<float> bpm = clock.tick(event.seconds);
        if (!bpm || *bpm == bpm_) return;
        // Said once per takeover: the flag stays set until tapTempo() clears it, so a drifting
        // clock does not keep overwriting the status line.
        if (!followingClock_) setStatus("MIDI clock: " + tempoText(*bpm), false);
        followingClock_ = true;
        bpm_ = std::clamp(*bpm, 1.0f, 999.0f);
        return;
    }
    const std::optional<MidiMessage> message = parseMidi(event.bytes);
    if (!message || !plugin_) return;
    std::optional<MidiControl> learnt;
    // The mapping reads current values through the callback and returns the changes to make;
    // learnt is filled when this message became the control of the parameter being learnt.
    const std::vector<ControlAction> actions = mapping_.handle(
        *message, plugin_->table(), [this](uint32_t i) { return plugin_->value(i); }, &learnt);
    if (learnt) setStatus("MIDI learn: " + describe(*learnt) + " -> " + mapping_.mappings().at(*learnt), false);
    for (const ControlAction& a : actions) {
        if (a.fire)
            fire(a.index);
        else
            plugin_->setValue(a.index, a.value);
    }
}

void LiveApp::applyOsc(const OscMessage& message) {
    if (!plugin_) return;
    if (message.parameter.empty()) {
        setStatus("OSC: " + message.path + " is not a /glintary/<parameter name> address", true);
        return;
    }
    if (!message.error.empty()) {
        setStatus("OSC: " + message.error, true);
        return;
    }
    // Names as the host shows them, in any case; '_' may stand for a blank (OSC addresses have none).
    std::string error, ignored;
    // The name is tried as sent first, so a parameter with a real underscore is found; Blur_Size
    // is then retried as "Blur Size". The second lookup has its own error string, so the status
    // line reports the failure for the name as it was sent.
    const tools::Parameter* p = tools::findParameter(message.parameter, plugin_->table(), &error);
    if (p == nullptr) {
        std::string blanks = message.parameter;
        std::replace(blanks.begin(), blanks.end(), '_', ' ');
        p = tools::findParameter(blanks, plugin_->table(), &ignored);
    }
    if (p == nullptr) {
        setStatus("OSC: " + message.path + ": " + error, true);
        return;
    }
    if (p->type == FF_TYPE_BUFFER) {
        setStatus("OSC: " + message.path + " is a buffer parameter, which takes no single value", true);
        return;
    }
    if (tools::isTextType(p->type)) {
        if (!message.isText) {
            setStatus("OSC: " + message.path + " takes a string", true);
            return;
        }
        plugin_->setText(p->index, message.text);
        return;
    }
    std::vector<tools::Assignment> assignments;
    if (message.isText) {  // an option label, on/off, #rrggbb or a number, as --set takes them
        if (!tools::resolveValue(*p->name, message.text, plugin_->table(), &assignments, &error)) {
            setStatus("OSC: " + error, true);
            return;
        }
    } else {
        // A missing limit counts as 0 or 1. The upper one is raised to at least lo because
        // std::clamp needs ordered bounds.
        const float lo = p->min.value_or(0.0f), hi = std::max(lo, p->max.value_or(1.0f));
        // std::clamp would let NaN through, so a value that is not finite becomes the lower limit.
        float value = std::isfinite(message.value) ? std::clamp(message.value, lo, hi) : lo;
        // Rounding can leave the range again, so the result is held to the whole numbers inside
        // it: with 0.5 to 3.5, a sent 3.5 rounds to 4 and ends as 3.
        if (p->type == FF_TYPE_INTEGER) value = std::clamp(std::round(value), std::ceil(lo), std::floor(hi));
        if (p->type == FF_TYPE_BOOLEAN) value = value > 0.5f ? 1.0f : 0.0f;
        if (p->type == FF_TYPE_OPTION) value = nearestOption(*p, value);
        assignments.push_back(tools::Assignment{p->index, false, value, {}});
    }
    for (const tools::Assignment& a : assignments) {
        if (p->type == FF_TYPE_EVENT) {
            // A zero, such as a button's release, does nothing: releaseFired() turns the event
            // off.
            if (a.value != 0.0f) fire(a.index);
        } else {
            plugin_->apply({a});
        }
    }
}

// Turns the event on and remembers its index until processPlugin() has got a frame through the
// plugin. While paused it therefore stays on until the next processed frame, and firing it twice
// before then counts once.
void LiveApp::fire(uint32_t index) {
    plugin_->setValue(index, 1.0f);
    fired_.insert(index);
}

void LiveApp::releaseFired() {
    // A module loaded since (while paused) may have another parameter at that index.
    for (uint32_t index : fired_)
        if (index < plugin_->table().size() && plugin_->table()[index].type == FF_TYPE_EVENT)
            plugin_->setValue(index, 0.0f);
    fired_.clear();
}

void LiveApp::tapTempo(double seconds) {
    const std::optional<float> bpm = taps_.tap(seconds);
    if (!bpm) {
        setStatus("tap tempo: tap again", false);
        return;
    }
    // hostTime() passes bpm_ to the plugin, so the new tempo takes effect with the next processed
    // frame.
    bpm_ = std::clamp(*bpm, 1.0f, 999.0f);
    // A running MIDI clock can take the tempo back at its next differing value, and the status
    // line then says so again.
    followingClock_ = false;
    setStatus("tap tempo: " + tempoText(bpm_), false);
}

void LiveApp::learn(uint32_t index) {
    // Mappings are kept by parameter name, so a parameter without one cannot be learnt.
    if (!plugin_ || index >= plugin_->table().size() || !plugin_->table()[index].name) return;
    const tools::Parameter& p = plugin_->table()[index];
    if (!midi_ || !midi_->available()) {
        setStatus("MIDI learn needs MIDI input: " + (midi_ ? midi_->status() : std::string("none")), true);
        return;
    }
    mapping_.learn(*p.name);
    setStatus("MIDI learn: move a control for " + shownName(p) + kLearnHint, false);
}

bool LiveApp::learnKey(int key) {
    // False leaves the key to its usual meaning, so Esc and Delete are taken here just while
    // learning.
    if (!mapping_.learning()) return false;
    if (key == GLFW_KEY_ESCAPE) {
        mapping_.cancelLearning();
        setStatus("MIDI learn cancelled", false);
        return true;
    }
    if (key == GLFW_KEY_DELETE) {
        // Copied before cancelLearning(), which ends the learning state this name is read from.
        const std::string name = *mapping_.learning();
        mapping_.cancelLearning();
        setStatus(
            mapping_.forget(name) ? "MIDI: " + name + " follows no control now" : "MIDI: " + name + " had no control",
            false);
        return true;
    }
    return false;
}

nlohmann::json LiveApp::controlMappings() const { return mapping_.toJson(); }

void LiveApp::restoreControlMappings(const nlohmann::json& json) {
    std::string error;
    mapping_.fromJson(json, &error);
    if (!error.empty()) setStatus(error, true);
}

}  // namespace live
