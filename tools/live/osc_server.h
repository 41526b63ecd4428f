// OSC over UDP through liblo: `/glintary/<parameter name>` with one float, int, double, 64-bit
// int, true/false or string. liblo's server thread hands each message to a queue for the frame
// loop, which sets the parameter.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace live {

struct OscMessage {
    std::string path;       // as sent
    std::string parameter;  // the path after /glintary/; empty when it has no such prefix
    bool isText = false;
    float value = 0.0f;
    std::string text;
    std::string error;  // why the message cannot set a parameter (its arguments), or empty
};

class OscServer {
public:
    // Listens on UDP `port` on every interface (0: a free port the system picks).
    explicit OscServer(int port);
    ~OscServer();
    OscServer(const OscServer&) = delete;
    OscServer& operator=(const OscServer&) = delete;

    int port() const;  // the bound port; 0 when it could not listen
    const std::string& error() const;
    std::vector<OscMessage> take();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace live
