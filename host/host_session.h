// A headless host in a box, for tests and tools: a GL context, the host's GlApi, a loaded plugin
// module whose log goes to LogSink, and instance management that behaves like a real host. Each
// instance renders into its own HostFramebuffer of its viewport size. Before every call that may
// touch GL (18 instantiate, 17 process, 19 deinstantiate) the session binds that framebuffer and
// sets the viewport (0, 0, w, h); after it, it checks the context contract against that
// framebuffer and viewport and appends each violation, prefixed with the call, to violations().
// Calls for an instance the session does not know (e.g. null) get framebuffer 0 and the current
// viewport. The session does not call initialise (34) or deinitialise (2): do that through
// plugin() where a test wants the full host sequence.
//
// Every call that touches GL first makes the session's context current on the calling thread, so
// sessions can alternate on one thread (two separate contexts of one process; opening the same
// module twice shares one loaded copy of it, as a host with two contexts does) or run on threads
// of their own (one session per thread; a session is used by one thread at a time).
#pragma once

#include "host/gl_api.h"
#include "host/gl_objects.h"
#include "host/gl_state_validator.h"
#include "host/host_leftovers.h"
#include "host/platform.h"
#include "host/plugin_module.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace host {

// How a session hosts its module.
struct SessionOptions {
    // Initialise GLEW in the session's context for a module that relies on its host for that
    // (PluginModule::reliesOnHostGlew); off, such a module typically crashes on its first GL call.
    bool hostGlew = true;
    // Greater than 0: the host draws straight into its window. The context gets a default
    // framebuffer of this size, and every instance renders into framebuffer 0 (HostFBO 0) with
    // the viewport (0, 0, w, h) of its own size, which must fit the window.
    int windowWidth = 0;
    int windowHeight = 0;
};

class HostSession {
public:
    // Loads the module, creates and makes current the context, provides GLEW when the module
    // relies on it (and options.hostGlew), loads GlApi and installs LogSink::callback() when the
    // module exports SetLogCallback. Null (and *error) on failure.
    static std::unique_ptr<HostSession> open(const std::string& modulePath, std::string* error,
                                             const SessionOptions& options = {});
    // Deinstantiates the instances still alive (code 19, checked like any other), frees the
    // framebuffers and unloads the module, then destroys the context.
    ~HostSession();

    const GlApi& gl() const { return gl_; }
    PluginModule& plugin() { return *plugin_; }
    GlContext& context() { return *context_; }
    const SessionOptions& options() const { return options_; }
    // True when this session initialised GLEW for the module (it relies on that, and hostGlew).
    bool providedGlew() const { return providedGlew_; }
    // Makes the session's context current on the calling thread; false when the platform refuses.
    bool makeCurrent() { return context_->makeCurrent(); }

    // Code 18 with viewport (0, 0, w, h); nullptr when the plugin or the framebuffer fails
    // (lastError() says which). In a window session framebufferFormat is ignored (RGBA8).
    void* instantiate(int width, int height, GLenum framebufferFormat = GL_RGBA8);
    // Code 17 with a frame record of one input (or none when input is null) and the instance's
    // framebuffer as HostFBO.
    FFResult processFrame(void* instance, const FFGLTexture* input);
    // Code 17 with a frame record of `count` inputs in the given order (none: a source's frame).
    FFResult processFrameInputs(void* instance, const FFGLTexture* const* inputs, uint32_t count);
    // Code 17 with the caller's record as it is (may be null).
    FFResult processFrameRecord(void* instance, const FFGLFrame* frame);
    // Recreates the instance's framebuffer at the new size (same format), then code 23 with
    // viewport (0, 0, w, h).
    FFResult resize(void* instance, int width, int height);
    // Code 19, then frees the instance's framebuffer.
    FFResult deinstantiate(void* instance);

    // The instance's framebuffer (what the plugin drew), with the session's context made current
    // for reading it. In a window session it stands for the instance's area of framebuffer 0.
    // Throws std::out_of_range for an unknown instance.
    HostFramebuffer& output(void* instance);

    // From the next call on, the host leaves `kinds` set (host_leftovers.h; none: a clean host):
    // set after the session has bound the instance's framebuffer and viewport, before every call
    // that may touch GL (18, 17, 23, 19), and taken back after the contract check, which accepts a
    // leftover that the call left as it found it.
    void leaveStateBehind(const std::vector<Leftover>& kinds);

    const std::vector<std::string>& violations() const { return violations_; }
    void clearViolations() { violations_.clear(); }
    const std::string& lastError() const { return lastError_; }

private:
    HostSession() = default;
    struct Instance {
        HostFramebuffer target;
    };
    // Creates (or, in a window session, points at framebuffer 0 for) an instance's target.
    bool makeTarget(HostFramebuffer& target, int width, int height, GLenum format);
    // Binds the instance's framebuffer (0 for an unknown instance) and sets the viewport; reports both.
    // Then sets the leftovers, if any, noting what the call is entered with.
    void prepare(void* instance, GLuint* framebuffer, GLint viewport[4]);
    void leaveState(GLuint framebuffer, const GLint viewport[4]);
    // Checks the contract after a call, then takes the leftovers back.
    void check(const char* call, GLuint framebuffer, const GLint viewport[4]);

    SessionOptions options_;
    bool providedGlew_ = false;
    std::unique_ptr<PluginModule> plugin_;
    std::unique_ptr<GlContext> context_;
    std::unique_ptr<HostLeftovers> leftovers_;  // null for a clean host
    LooseState entered_;                        // what the current call was entered with
    GlApi gl_;
    std::map<void*, Instance> instances_;
    std::vector<std::string> violations_;
    std::string lastError_;
};

}  // namespace host
