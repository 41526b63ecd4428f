// Runs decoded host calls (call_sequence.h) against the module of a HostSession, the way a host
// would: it keeps the instances it created in their slots, gives each its own framebuffer, binds
// that framebuffer and sets the instance's viewport before every call that may touch GL, and checks
// the GL context contract after it. Every text or record a call answers with is read at once, so a
// dangling or short answer shows up under AddressSanitizer. The session's own instances are left
// alone; finish() destroys the runner's.
#pragma once

#include "host/drivers/call_sequence.h"
#include "host/drivers/gl_object_census.h"
#include "host/gl_objects.h"

#include <memory>
#include <string>
#include <vector>

namespace host {
class HostSession;
}

namespace host::drivers {

// What a host learns about a module's parameters before it sends values: which indices take texts.
struct ParameterKinds {
    std::vector<uint32_t> types;  // FFGL type per index, from code 15 on the prototype

    static ParameterKinds query(HostSession& session);
    bool isText(uint32_t index) const;
};

class CallRunner {
public:
    // Makes the session's context current and creates the runner's input pictures.
    CallRunner(HostSession& session, ParameterKinds kinds);
    ~CallRunner();  // frees the host objects; call finish() first to destroy the instances

    CallRunner(const CallRunner&) = delete;
    CallRunner& operator=(const CallRunner&) = delete;

    // Makes the call (skipped, answering FF_FAIL, when it would create a fourth instance) and
    // returns the plugin's answer.
    FFMixed run(const PlugCall& call);
    void runAll(const std::vector<PlugCall>& calls);

    // Destroys every instance still in a slot (code 19, checked like the others), frees their
    // framebuffers, reinstalls the host's log and deinitialises the module (code 2), so the next
    // sequence starts from a freshly loaded module's state.
    void finish();

    // Contract violations, each prefixed with the call that caused it.
    const std::vector<std::string>& violations() const { return violations_; }
    int instancesCreated() const { return instancesCreated_; }
    int framesRendered() const { return framesRendered_; }

private:
    struct Slot {
        void* instance = nullptr;
        FFGLViewport viewport{};  // the last viewport record the host gave the instance
        HostFramebuffer target;
    };

    FFMixed callPlugMain(const PlugCall& call);
    FFMixed instantiate(const PlugCall& call);
    FFMixed processFrame(const PlugCall& call, void* instance);
    FFMixed deinstantiate(uint8_t slot, const std::string& what);
    // Binds `framebuffer`, sets the viewport a host would have for `viewport`, runs `body` and
    // checks the contract against both afterwards.
    template <class Body>
    FFMixed checked(const std::string& what, GLuint framebuffer, const FFGLViewport& viewport, Body body);
    void readAnswer(const PlugCall& call, FFMixed answer);
    Slot* slotOf(uint8_t slot);

    HostSession& session_;
    ParameterKinds kinds_;
    Slot slots_[kInstanceSlots];
    InputTexture picture8_, pictureF_;
    std::vector<std::string> violations_;
    int instancesCreated_ = 0;
    int framesRendered_ = 0;
};

// One whole sequence as a fuzz run or a replay checks it: the contract violations it caused and
// the GL objects that outlived its instances.
struct SequenceOutcome {
    std::vector<std::string> violations;
    GlObjectCensus leftover;
    int instancesCreated = 0;
    int framesRendered = 0;

    bool clean() const { return violations.empty() && leftover.total() == 0; }
    // Every violation and the leftover objects, one per line.
    std::string describe() const;
};

// Runs the calls with a fresh runner, finishes it (which destroys its instances and deinitialises
// the module) and compares a census with `before`, taken while no instance of the module was alive.
SequenceOutcome runSequence(HostSession& session, const ParameterKinds& kinds, const GlObjectScanner& scanner,
                            const GlObjectCensus& before, const std::vector<PlugCall>& calls);

}  // namespace host::drivers
