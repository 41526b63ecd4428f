#include "midi_input.h"

#include <RtMidi.h>

#ifdef GLINTARY_MIDI_JACK
#include <jack/jack.h>
#endif

#include "message_queue.h"

namespace live {
namespace {

constexpr const char* kClientName = "glintary-live";

#ifdef GLINTARY_MIDI_JACK
void ignoreJackMessage(const char*) {}

// Whether a JACK server accepts clients (the one JACK_DEFAULT_SERVER names, or the default one);
// never starts one. Without a server, the usual case with ALSA, libjack's lines about the socket
// it could not reach are kept off standard error.
bool jackServerRuns() {
    jack_set_error_function(&ignoreJackMessage);
    jack_set_info_function(&ignoreJackMessage);
    jack_status_t status{};
    jack_client_t* client = jack_client_open("glintary-live-probe", JackNoStartServer, &status);
    if (client != nullptr) jack_client_close(client);
    jack_set_error_function(nullptr);  // libjack's own again, for RtMidi's clients
    jack_set_info_function(nullptr);
    return client != nullptr;
}
#endif

}  // namespace

bool parseMidiApi(const std::string& text, MidiApi* out) {
    if (text == "auto")
        *out = MidiApi::Auto;
    else if (text == "alsa")
        *out = MidiApi::Alsa;
    else if (text == "jack")
        *out = MidiApi::Jack;
    else if (text == "none")
        *out = MidiApi::None;
    else
        return false;
    return true;
}

struct MidiInput::Impl {
    struct Port {
        Impl* owner = nullptr;
        int index = 0;
        double seconds = 0.0;  // touched only on this port's RtMidi thread
        std::unique_ptr<RtMidiIn> in;
    };
    std::vector<std::unique_ptr<Port>> ports;
    MessageQueue<MidiEvent> queue;
    std::string status;

    static void onMessage(double delta, std::vector<unsigned char>* message, void* user) {
        Port* port = static_cast<Port*>(user);
        port->seconds += delta;
        if (message != nullptr && !message->empty()) port->owner->queue.push({*message, port->seconds, port->index});
    }

    // A port's RtMidiIn with the callback set; null and *error when the system refuses.
    std::unique_ptr<Port> makePort(RtMidi::Api api, std::string* error) {
        auto port = std::make_unique<Port>();
        port->owner = this;
        port->index = static_cast<int>(ports.size());
        try {
            port->in = std::make_unique<RtMidiIn>(api, kClientName);
            port->in->ignoreTypes(true, false, true);  // sysex and active sensing; the clock is wanted
            port->in->setCallback(&Impl::onMessage, port.get());
        } catch (const RtMidiError& e) {
            *error = e.getMessage();
            return nullptr;
        }
        return port;
    }
};

MidiInput::MidiInput(MidiApi api, const std::string& portFilter) : impl_(std::make_unique<Impl>()) {
    if (api == MidiApi::None) {
        impl_->status = "no MIDI (--midi-api none)";
        return;
    }
    RtMidi::Api chosen = RtMidi::UNSPECIFIED;
    std::string system;
#ifdef _WIN32
    (void)api;
    chosen = RtMidi::WINDOWS_MM;
    system = "Windows";
#else
    const bool jack =
#ifdef GLINTARY_MIDI_JACK
        api == MidiApi::Jack || (api == MidiApi::Auto && jackServerRuns());
    if (api == MidiApi::Jack && !jackServerRuns()) {
        impl_->status = "no MIDI system: no JACK server runs";
        return;
    }
#else
        false;
    if (api == MidiApi::Jack) {
        impl_->status = "no MIDI system: built without JACK";
        return;
    }
#endif
    chosen = jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA;
    system = jack ? "JACK" : "ALSA";
#endif
    std::string error;
    std::unique_ptr<Impl::Port> own = impl_->makePort(chosen, &error);
    if (!own) {
        impl_->status = "no MIDI system (" + system + "): " + error;
        return;
    }
    std::string names;
    // The port of its own, then the sources present now (a listing through the first RtMidiIn).
    std::vector<std::string> sources;
    try {
#ifndef _WIN32
        own->in->openVirtualPort("in");
        names = std::string(kClientName) + ":in";
#endif
        for (unsigned int i = 0; i < own->in->getPortCount(); ++i) sources.push_back(own->in->getPortName(i));
    } catch (const RtMidiError& e) {
        impl_->status = "no MIDI system (" + system + "): " + e.getMessage();
        return;
    }
    impl_->ports.push_back(std::move(own));
    for (unsigned int i = 0; i < sources.size(); ++i) {
        const std::string& name = sources[i];
        if (name.rfind(kClientName, 0) == 0) continue;  // another window's own port
        if (!portFilter.empty() && name.find(portFilter) == std::string::npos) continue;
        std::unique_ptr<Impl::Port> port = impl_->makePort(chosen, &error);
        if (!port) break;
        try {
            port->in->openPort(i, "from " + std::to_string(i));
        } catch (const RtMidiError&) {
            continue;  // gone since the listing, or refused: the others still open
        }
        names += (names.empty() ? "" : ", ") + name;
        impl_->ports.push_back(std::move(port));
    }
#ifdef _WIN32
    // Windows gives a program no port of its own: the listing's RtMidiIn receives nothing, so with no
    // device opened there is no MIDI input (Wine offers no MIDI devices), and MIDI learn says so.
    if (impl_->ports.size() == 1) {
        impl_->ports.clear();
        impl_->status = "no MIDI input (" + system + "): " +
                        (portFilter.empty() ? std::string("no MIDI input device") : "no port named " + portFilter);
        return;
    }
#endif
    if (!portFilter.empty() && impl_->ports.size() < 2)
        names += (names.empty() ? "" : "; ") + ("no port named " + portFilter);
    impl_->status = "MIDI (" + system + "): " + names;
}

MidiInput::~MidiInput() {
    for (auto& port : impl_->ports) {
        try {
            port->in->cancelCallback();
            port->in->closePort();
        } catch (const RtMidiError&) {
        }
    }
}

bool MidiInput::available() const { return !impl_->ports.empty(); }
const std::string& MidiInput::status() const { return impl_->status; }
std::vector<MidiEvent> MidiInput::take() { return impl_->queue.take(); }

}  // namespace live
