/*
 * Turns incoming MIDI messages into parameter values, using a mapping keyed by control and holding
 * parameter names. Raw bytes become a message, and handle() reduces it to a control, lets a
 * pending learn claim that control, looks up the parameter by name in the table passed in, and
 * picks the value by parameter type. Two things last between messages: the mappings and the last
 * value of each CC, which events need to detect a rise. The mappings stay one to one because
 * learning and loading from JSON both go through map().
 */
#include "control_mapping.h"

#include <algorithm>
#include <cmath>

namespace live {
namespace {

// A parameter without limits counts as 0..1. A maximum below the minimum is raised to it, so a
// minimum of 5 with no maximum gives the range 5..5 and a scaled value cannot run backwards.
float lowest(const tools::Parameter& p) { return p.min.value_or(0.0f); }
float highest(const tools::Parameter& p) { return std::max(lowest(p), p.max.value_or(1.0f)); }

// The option values in their order (options the module gave no value are skipped).
std::vector<float> optionValues(const tools::Parameter& p) {
    std::vector<float> out;
    for (const tools::Option& o : p.options)
        if (o.value) out.push_back(*o.value);
    return out;
}

// `before` is the previous value of the same CC and matters only to events: the sequence 40, 90,
// 100 fires once, at 90, and the control must drop below 64 before it can fire again.
std::optional<ControlAction> ccAction(const tools::Parameter& p, int value, int before) {
    const float fraction = static_cast<float>(std::clamp(value, 0, 127)) / 127.0f;
    switch (p.type) {
    case FF_TYPE_EVENT:
        if (value >= 64 && before < 64) return ControlAction{p.index, 1.0f, true};
        return std::nullopt;
    case FF_TYPE_BOOLEAN: return ControlAction{p.index, value >= 64 ? 1.0f : 0.0f, false};
    case FF_TYPE_OPTION: {
        const std::vector<float> values = optionValues(p);
        if (values.empty()) return std::nullopt;
        // Rounding to the nearest position gives the end options half the travel of the inner
        // ones: with three options, 0..31 picks the first, 32..95 the second and 96..127 the
        // third. The empty list has to be ruled out first, as size() - 1 would wrap around.
        const auto i = static_cast<std::size_t>(std::lround(fraction * static_cast<float>(values.size() - 1)));
        return ControlAction{p.index, values[i], false};
    }
    case FF_TYPE_INTEGER: {
        // The limits are drawn in to whole numbers before scaling, so rounding cannot leave the
        // range: 0.5..3.7 becomes 1..3, and a CC of 64 gives 1 + 0.504 * 2, rounded to 2.
        const float lo = std::ceil(lowest(p)), hi = std::floor(highest(p));
        return ControlAction{p.index, hi < lo ? lo : std::round(lo + fraction * (hi - lo)), false};
    }
    default: return ControlAction{p.index, lowest(p) + fraction * (highest(p) - lowest(p)), false};
    }
}

// Events, booleans and options act on the press alone; the release returns nothing, or a toggle
// would undo itself when the key comes up. Numbers act on both.
std::optional<ControlAction> noteAction(const tools::Parameter& p, bool on, float current) {
    switch (p.type) {
    case FF_TYPE_EVENT:
        if (on) return ControlAction{p.index, 1.0f, true};
        return std::nullopt;
    case FF_TYPE_BOOLEAN:
        if (on) return ControlAction{p.index, current > 0.5f ? 0.0f : 1.0f, false};
        return std::nullopt;
    case FF_TYPE_OPTION: {
        const std::vector<float> values = optionValues(p);
        if (!on || values.empty()) return std::nullopt;
        const auto at = std::find(values.begin(), values.end(), current);
        // The match is exact, so a current value that equals no option starts again at the first.
        // The remainder wraps the end: from the third of three options, (2 + 1) % 3 is 0.
        const std::size_t next = at == values.end() ? 0 : (at - values.begin() + 1) % values.size();
        return ControlAction{p.index, values[next], false};
    }
    default: {
        const float hi = p.type == FF_TYPE_INTEGER ? std::floor(highest(p)) : highest(p);
        const float lo = p.type == FF_TYPE_INTEGER ? std::ceil(lowest(p)) : lowest(p);
        return ControlAction{p.index, on ? hi : lo, false};
    }
    }
}

// The result points into `table` and is valid only as long as the table is left alone. Parameters
// without a name never match.
const tools::Parameter* byName(const std::string& name, const std::vector<tools::Parameter>& table) {
    for (const tools::Parameter& p : table)
        if (p.name && *p.name == name) return &p;
    return nullptr;
}

}  // namespace

// Each message must carry its own status byte: the high four bits give the kind, the low four the
// channel. The bytes 0x99, 36, 0 are a note-off for note 36 on channel 9, which describe() shows
// as 10.
std::optional<MidiMessage> parseMidi(const std::vector<unsigned char>& bytes) {
    if (bytes.size() < 3) return std::nullopt;
    const int status = bytes[0] & 0xF0;
    MidiMessage m;
    m.channel = bytes[0] & 0x0F;
    m.number = bytes[1] & 0x7F;
    m.value = bytes[2] & 0x7F;
    if (status == 0xB0)
        m.kind = MidiMessage::Kind::Cc;
    else if (status == 0x90)
        m.kind = m.value > 0 ? MidiMessage::Kind::NoteOn : MidiMessage::Kind::NoteOff;
    else if (status == 0x80)
        m.kind = MidiMessage::Kind::NoteOff;
    else
        return std::nullopt;
    return m;
}

std::string describe(const MidiControl& control) {
    return (control.note ? "note " : "CC ") + std::to_string(control.number) + " on channel " +
           std::to_string(control.channel + 1);
}

bool ControlMapping::forget(const std::string& parameter) {
    for (auto i = mappings_.begin(); i != mappings_.end(); ++i)
        if (i->second == parameter) {
            // Erasing invalidates the iterator, so the loop must end here. One match is enough,
            // since map() keeps a parameter from having two controls.
            mappings_.erase(i);
            return true;
        }
    return false;
}

void ControlMapping::map(const MidiControl& control, const std::string& parameter) {
    // The parameter's old control is released first; the assignment then replaces whatever
    // parameter the new control drove. Both steps are needed to keep the mapping one to one.
    forget(parameter);
    mappings_[control] = parameter;
}

std::vector<ControlAction> ControlMapping::handle(const MidiMessage& message,
                                                  const std::vector<tools::Parameter>& table,
                                                  const std::function<float(uint32_t)>& valueOf,
                                                  std::optional<MidiControl>* learnt) {
    // Note-on and note-off give the same control, so a release finds the mapping its press used.
    const MidiControl control{message.kind != MidiMessage::Kind::Cc, message.channel, message.number};
    // A note-off is not learnt, so letting go of a key held since before learning began maps
    // nothing. The learnt message is not used up: it goes on below and acts on its new parameter
    // at once.
    if (learning_ && message.kind != MidiMessage::Kind::NoteOff) {
        map(control, *learning_);
        learning_.reset();
        if (learnt) *learnt = control;
    }
    int before = 0;
    if (!control.note) {
        // Recorded before the lookup, so a CC's position is known even while it is unmapped. A CC
        // not seen before starts at 0, and its first message at 64 or above counts as a rise.
        int& last = lastCc_[control];
        before = last;
        last = message.value;
    }
    const auto found = mappings_.find(control);
    if (found == mappings_.end()) return {};
    const tools::Parameter* p = byName(found->second, table);
    if (p == nullptr || tools::isTextType(p->type) || p->type == FF_TYPE_BUFFER) return {};
    const std::optional<ControlAction> action =
        control.note ? noteAction(*p, message.kind == MidiMessage::Kind::NoteOn, valueOf(p->index))
                     : ccAction(*p, message.value, before);
    if (!action) return {};
    return {*action};
}

nlohmann::json ControlMapping::toJson() const {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [control, parameter] : mappings_)
        list.push_back({{"parameter", parameter},
                        {control.note ? "note" : "cc", control.number},
                        {"channel", control.channel + 1}});
    return {{"midi", list}};
}

void ControlMapping::fromJson(const nlohmann::json& json, std::string* error) {
    mappings_.clear();
    // Old CC positions go with the old mappings, so events start afresh from 0. A parameter
    // waiting to be learnt is left waiting.
    lastCc_.clear();
    error->clear();
    const auto number = [](const nlohmann::json& entry, const char* key, int lo, int hi, int* out) {
        const auto i = entry.find(key);
        if (i == entry.end() || !i->is_number_integer()) return false;
        *out = i->get<int>();
        return *out >= lo && *out <= hi;
    };
    const nlohmann::json* list = json.is_object() && json.contains("midi") ? &json["midi"] : nullptr;
    if (list == nullptr || !list->is_array()) {
        // A null document means nothing was saved: the mappings end up empty without an error.
        if (!json.is_null()) *error = "the control mappings have no \"midi\" list";
        return;
    }
    int skipped = 0;
    for (const nlohmann::json& entry : *list) {
        MidiControl c;
        int channel = 0;
        const bool named = entry.is_object() && entry.contains("parameter") && entry["parameter"].is_string();
        const bool cc = named && number(entry, "cc", 0, 127, &c.number);
        // "note" is tried only when "cc" is missing or out of range, so an entry with both valid
        // becomes a CC.
        c.note = named && !cc && number(entry, "note", 0, 127, &c.number);
        if (!(cc || c.note) || !number(entry, "channel", 1, 16, &channel)) {
            ++skipped;
            continue;
        }
        c.channel = channel - 1;
        // Through map(), so in a list with duplicates the later entry wins, for a repeated control
        // as for a repeated parameter.
        map(c, entry["parameter"].get<std::string>());
    }
    if (skipped > 0)
        *error = std::to_string(skipped) + " control mapping" + (skipped == 1 ? " was" : "s were") +
                 " not of the form {\"parameter\", \"cc\" or \"note\" 0-127, \"channel\" 1-16}";
}

}  // namespace live
