// MIDI input through RtMidi: a port of the window's own that other programs connect to, and the
// input ports present at start (all of them, or those whose name contains --midi-in); once made,
// the input's connections carry messages (on JACK it waits for the server to run them). Messages
// arrive on RtMidi's threads and wait in a queue for the frame loop. Without a MIDI system (no
// ALSA sequencer, no JACK server; on Windows, no MIDI device) nothing is opened and status() says
// why: the window runs on.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace live {

enum class MidiApi { Auto, Alsa, Jack, None };
// "auto" (JACK when a JACK server runs, else ALSA), "alsa", "jack", "none"; false for anything else.
bool parseMidiApi(const std::string& text, MidiApi* out);

struct MidiEvent {
    std::vector<unsigned char> bytes;
    double seconds = 0.0;  // on the port's own clock (RtMidi's time between messages, added up)
    int port = 0;          // which of the opened ports
};

class MidiInput {
public:
    MidiInput(MidiApi api, const std::string& portFilter);
    ~MidiInput();
    MidiInput(const MidiInput&) = delete;
    MidiInput& operator=(const MidiInput&) = delete;

    bool available() const;
    // "MIDI (JACK): glintary-live:in, a2j:Keys" or "no MIDI system: ..."
    const std::string& status() const;
    // What came in since the last call, in order.
    std::vector<MidiEvent> take();
    // Messages that went unread since the start: the queue holds the newest 8192 for a frame loop
    // that fell behind.
    std::size_t lost() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace live
