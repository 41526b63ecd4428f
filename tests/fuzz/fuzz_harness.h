// The fuzz target's input and how one input is run, shared by the libFuzzer target and the replay
// of the corpus in the regression tests.
//
// Input: one byte that picks the module (even: the shipped Glintary module; odd: the framework's
// test plugin, whose text and integer parameters the shipped module lacks), then host calls in the
// format of host/drivers/call_sequence.h. Each input runs against a freshly deinitialised module
// and must leave no contract violation and no GL object behind once its instances are destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/drivers/call_runner.h"
#include "host/host_session.h"

namespace fuzz {

class FuzzHarness {
public:
    // Opens a session on each module; false and *error on failure.
    bool open(const std::string& glintaryModule, const std::string& testPluginModule, std::string* error);

    host::drivers::SequenceOutcome run(const uint8_t* data, size_t size);

    // The decoded calls of an input, one per line, for failure reports.
    static std::string describe(const uint8_t* data, size_t size);

private:
    struct Target {
        std::unique_ptr<host::HostSession> session;
        host::drivers::ParameterKinds kinds;
        host::drivers::GlObjectScanner scanner;
        host::drivers::GlObjectCensus before;
    };
    bool openTarget(Target& target, const std::string& path, std::string* error);

    Target targets_[2];
};

}  // namespace fuzz
