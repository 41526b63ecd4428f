// MIDI input in a build without RtMidi (the Windows build before it has RtMidi): none, and says so.
#include "midi_input.h"

namespace live {

bool parseMidiApi(const std::string& text, MidiApi* out) {
    if (text != "auto" && text != "alsa" && text != "jack" && text != "none") return false;
    *out = MidiApi::None;
    return true;
}

struct MidiInput::Impl {
    std::string status = "no MIDI system: built without RtMidi";
};

MidiInput::MidiInput(MidiApi, const std::string&) : impl_(std::make_unique<Impl>()) {}
MidiInput::~MidiInput() = default;
bool MidiInput::available() const { return false; }
const std::string& MidiInput::status() const { return impl_->status; }
std::vector<MidiEvent> MidiInput::take() { return {}; }
std::size_t MidiInput::lost() const { return 0; }

}  // namespace live
