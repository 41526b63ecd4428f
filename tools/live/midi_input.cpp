#include "midi_input.h"

#include <RtMidi.h>

#ifdef GLINTARY_MIDI_JACK
#include <jack/jack.h>
#endif

#include <algorithm>
#include <chrono>
#include <thread>

#include "message_queue.h"

namespace live {
namespace {

constexpr const char* kClientName = "glintary-live";
// How long the input waits at its start for JACK to run the connections it made (a few periods on
// a realtime server; much longer on a busy machine whose clients miss their cycles).
constexpr std::chrono::milliseconds kConnectPatience{20000};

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

// A connection made on JACK carries messages only once the server runs a graph that holds it: the
// server switches graphs at the start of a cycle, and only when every client has finished the last
// one, so on a busy machine that can take many periods. Until then what the source sends reaches
// no port. The watch reads the connections of the graph the server runs (libjack first waits out a
// change still pending), so the input says it listens only once it does.
class JackGraphWatch {
public:
    JackGraphWatch() {
        jack_set_error_function(&ignoreJackMessage);
        jack_set_info_function(&ignoreJackMessage);
        jack_status_t status{};
        client_ = jack_client_open("glintary-live-watch", JackNoStartServer, &status);
        jack_set_error_function(nullptr);
        jack_set_info_function(nullptr);
    }
    ~JackGraphWatch() {
        if (client_ != nullptr) jack_client_close(client_);
    }
    JackGraphWatch(const JackGraphWatch&) = delete;
    JackGraphWatch& operator=(const JackGraphWatch&) = delete;
    bool open() const { return client_ != nullptr; }

    // The full names of the ports connected to `port` in the running graph.
    std::vector<std::string> connections(const std::string& port) const {
        std::vector<std::string> names;
        jack_port_t* p = client_ != nullptr ? jack_port_by_name(client_, port.c_str()) : nullptr;
        if (p == nullptr) return names;
        if (const char** list = jack_port_get_all_connections(client_, p)) {
            for (const char** n = list; *n != nullptr; ++n) names.emplace_back(*n);
            jack_free(list);
        }
        return names;
    }

private:
    jack_client_t* client_ = nullptr;
};

// A source port and what it was connected to before the input connected its own port to it.
struct PendingConnection {
    std::string source;
    std::string ownPort;  // the short name of the input's port: "from 3"
    std::vector<std::string> before;
};

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Waits until the running graph connects each source to a new port of this program's with the
// input's port name; the sources still not connected when the patience runs out.
std::vector<std::string> awaitConnections(const JackGraphWatch& watch, const std::vector<PendingConnection>& pending,
                                          std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::vector<std::string> waiting;
    for (const PendingConnection& p : pending) {
        for (;;) {
            const std::vector<std::string> now = watch.connections(p.source);
            const bool connected = std::any_of(now.begin(), now.end(), [&](const std::string& name) {
                return name.rfind(kClientName, 0) == 0 && endsWith(name, ":" + p.ownPort) &&
                       std::find(p.before.begin(), p.before.end(), name) == p.before.end();
            });
            if (connected) break;
            if (std::chrono::steady_clock::now() >= deadline) {
                waiting.push_back(p.source);
                break;
            }
            // The graph switches at the next cycle the server can start: asked again a period later.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return waiting;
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
#ifdef GLINTARY_MIDI_JACK
    std::unique_ptr<JackGraphWatch> watch;
    if (chosen == RtMidi::UNIX_JACK) watch = std::make_unique<JackGraphWatch>();
    if (watch && !watch->open()) watch.reset();  // the server went away: the ports say so when they fail
    std::vector<PendingConnection> pending;
#endif
    for (unsigned int i = 0; i < sources.size(); ++i) {
        const std::string& name = sources[i];
        if (name.rfind(kClientName, 0) == 0) continue;  // another window's own port
        if (!portFilter.empty() && name.find(portFilter) == std::string::npos) continue;
        std::unique_ptr<Impl::Port> port = impl_->makePort(chosen, &error);
        if (!port) break;
        const std::string ownPort = "from " + std::to_string(i);
#ifdef GLINTARY_MIDI_JACK
        if (watch) pending.push_back({name, ownPort, watch->connections(name)});
#endif
        try {
            port->in->openPort(i, ownPort);
        } catch (const RtMidiError&) {
#ifdef GLINTARY_MIDI_JACK
            if (watch) pending.pop_back();
#endif
            continue;  // gone since the listing, or refused: the others still open
        }
        names += (names.empty() ? "" : ", ") + name;
        impl_->ports.push_back(std::move(port));
    }
#ifdef GLINTARY_MIDI_JACK
    // ALSA's sequencer connects at once; JACK only when its graph holds the connection.
    if (watch) {
        for (const std::string& source : awaitConnections(*watch, pending, kConnectPatience))
            names += "; " + source + " not connected yet";
    }
#endif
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
std::size_t MidiInput::lost() const { return impl_->queue.lost(); }

}  // namespace live
