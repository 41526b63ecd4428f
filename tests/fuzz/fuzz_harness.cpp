/*
 * Opens two plugin modules once and then plays each fuzz input against one of them, chosen by the
 * lowest bit of its first byte. Opening also records the parameter kinds and a baseline of GL
 * objects, and every run passes these to the sequence runner along with the decoded calls. A run
 * uses the session without checking it, so opening must have succeeded first. The failure report
 * decodes the bytes in the same way as the run, so it lists the same calls.
 */
#include "tests/fuzz/fuzz_harness.h"

#include "host/log_sink.h"

namespace fuzz {

bool FuzzHarness::openTarget(Target& target, const std::string& path, std::string* error) {
    target.session = host::HostSession::open(path, error);
    if (!target.session) return false;
    if (!target.scanner.load(target.session->context(), error)) return false;
    // The kinds are read before the module is deinitialised, and the baseline is taken after it,
    // in the state in which each input starts.
    target.kinds = host::drivers::ParameterKinds::query(*target.session);
    target.session->plugin().deinitialise();  // every input starts without a prototype
    target.before = target.scanner.take();
    return true;
}

bool FuzzHarness::open(const std::string& glintaryModule, const std::string& testPluginModule, std::string* error) {
    // The second module is not opened if the first fails, so the error text stays that of the
    // first failure.
    return openTarget(targets_[0], glintaryModule, error) && openTarget(targets_[1], testPluginModule, error);
}

host::drivers::SequenceOutcome FuzzHarness::run(const uint8_t* data, size_t size) {
    Target& target = targets_[size > 0 ? data[0] & 1u : 0];
    // An input of zero or one byte has no calls. The check also keeps size - 1 from wrapping
    // around.
    const std::vector<host::drivers::PlugCall> calls =
        size > 1 ? host::drivers::decodeCalls(data + 1, size - 1) : std::vector<host::drivers::PlugCall>{};
    host::drivers::SequenceOutcome outcome =
        host::drivers::runSequence(*target.session, target.kinds, target.scanner, target.before, calls);
    host::LogSink::clear();  // the lines of millions of inputs would pile up
    return outcome;
}

std::string FuzzHarness::describe(const uint8_t* data, size_t size) {
    std::string text = (size > 0 && (data[0] & 1u)) ? "module: the framework's test plugin\n" : "module: Glintary\n";
    if (size > 1)
        for (const host::drivers::PlugCall& call : host::drivers::decodeCalls(data + 1, size - 1))
            text += "  " + host::drivers::describeCall(call) + "\n";
    return text;
}

}  // namespace fuzz
