// The MIDI tests' JACK: a server with the dummy driver (these machines have no sound devices)
// and an RtMidi output port on it, sending as a controller or a sequencer does. Header-only, for
// the window tests and the tests of the MIDI input alone.
#pragma once

#include <RtMidi.h>
#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace midi_test {

// A JACK server with the dummy driver, under a name of its own that JACK_DEFAULT_SERVER hands to
// this process and to the window it starts, so parallel tests never share one. Ready once a
// client can open; stopped at the end. Synchronous, with a long client timeout: on a busy machine
// a non-realtime client often misses its period, and an asynchronous server then starts the
// sender's next cycle (which clears its port) before the receiver has read the last one, so a
// message is lost. Waiting for every client keeps each one (the server falls behind the clock).
class JackServer {
public:
    JackServer(const std::string& logPath, std::chrono::seconds patience) {
        const std::string name = "glintary-test-" + std::to_string(getpid());
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        pid_ = fork();
        if (pid_ == 0) {
            const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(log, 1);
            dup2(log, 2);
            execlp("jackd", "jackd", "--no-realtime", "--sync", "--timeout", "30000", "-d", "dummy", "-r", "48000",
                   "-p", "256", nullptr);
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline && waitpid(pid_, nullptr, WNOHANG) == 0) {
            jack_status_t status{};
            if (jack_client_t* client = jack_client_open("glintary-test-probe", JackNoStartServer, &status)) {
                jack_client_close(client);
                ready_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // asked again until it accepts clients
        }
    }
    ~JackServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    bool ready() const { return ready_; }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

// The connections of a port in the graph the JACK server runs. A connection is made at once but
// carries messages only from the cycle in which the server switches to a graph that holds it (on a
// busy machine many periods later): what is sent before then is lost, so a sender waits for it.
class RunningGraph {
public:
    RunningGraph() {
        jack_status_t status{};
        client_ = jack_client_open("glintary-test-graph", JackNoStartServer, &status);
    }
    ~RunningGraph() {
        if (client_ != nullptr) jack_client_close(client_);
    }
    RunningGraph(const RunningGraph&) = delete;
    RunningGraph& operator=(const RunningGraph&) = delete;

    std::vector<std::string> connections(const std::string& port) const {
        std::vector<std::string> names;
        jack_port_t* p = client_ != nullptr ? jack_port_by_name(client_, port.c_str()) : nullptr;
        if (p == nullptr) return names;
        if (const char** list = jack_port_get_all_connections(client_, p)) {  // waits out a pending change
            for (const char** n = list; *n != nullptr; ++n) names.emplace_back(*n);
            jack_free(list);
        }
        return names;
    }
    // True once the running graph connects `port` to a port it was not connected to in `before`.
    bool awaitNewConnection(const std::string& port, const std::vector<std::string>& before,
                            std::chrono::seconds patience) const {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline) {
            for (const std::string& name : connections(port))
                if (std::find(before.begin(), before.end(), name) == before.end()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the next cycle the server can start
        }
        return false;
    }

private:
    jack_client_t* client_ = nullptr;
};

// An RtMidi output on JACK, the way a controller or a sequencer sends to the window.
class MidiSender {
public:
    MidiSender() : out_(RtMidi::UNIX_JACK, "glintary-test") {}
    // Connects to the window's own input port (or another input port of that name); true once the
    // server runs the connection, so that what is sent next arrives.
    bool connectToWindow(const std::string& port = "glintary-live:in") {
        for (unsigned int i = 0; i < out_.getPortCount(); ++i)
            if (out_.getPortName(i) == port) {
                const RunningGraph graph;
                const std::vector<std::string> before = graph.connections(port);
                out_.openPort(i, "out");
                return graph.awaitNewConnection(port, before, std::chrono::seconds(60));
            }
        return false;
    }
    // A port of its own that the window opens at its start: "glintary-test:<name>".
    void offer(const std::string& name) { out_.openVirtualPort(name); }
    void send(std::vector<unsigned char> bytes) { out_.sendMessage(&bytes); }

private:
    RtMidiOut out_;
};

}  // namespace midi_test
