/*
 * Plays the host's part towards one loaded module: open() builds a session step by step, and the
 * calls after it act on instances kept in a map from the module's handle to its render target. A
 * frame or a deinstantiation runs through prepare(), the module call and check(); instantiate()
 * follows the same path by hand, and resize() goes without the contract check. What the module was
 * entered with travels from leaveState() to check() in entered_. Broken contracts pile up in
 * violations_, while the reason for a failed target or instantiation goes to lastError_.
 */
#include "host/host_session.h"

#include "host/log_sink.h"

#include <stdexcept>

namespace host {

std::unique_ptr<HostSession> HostSession::open(const std::string& modulePath, std::string* error,
                                               const SessionOptions& options) {
    // The constructor is private, so std::make_unique cannot reach it. From here each early return
    // destroys a partly built session, which the destructor has to cope with.
    std::unique_ptr<HostSession> session(new HostSession());
    session->options_ = options;
    session->plugin_ = PluginModule::load(modulePath, error);
    if (!session->plugin_) return nullptr;
    const bool window = options.windowWidth > 0 || options.windowHeight > 0;
    session->context_ = window
                            ? GlContext::createWithDefaultFramebuffer(options.windowWidth, options.windowHeight, error)
                            : GlContext::createHeadless(error);
    if (!session->context_) return nullptr;
    // Before the module's first call in this context: a module that relies on its host for GLEW
    // gets it now.
    if (options.hostGlew && session->plugin_->reliesOnHostGlew()) {
        std::string why;
        if (!session->plugin_->provideGlew(&why)) {
            if (error)
                *error = "cannot provide GLEW (" + session->plugin_->hostGlewLibrary() + ") to the module: " + why;
            return nullptr;
        }
        // Set only after GLEW was really provided, so providedGlew() stays false for a module that
        // brings its own.
        session->providedGlew_ = true;
    }
    if (!session->gl_.load(*session->context_, error)) return nullptr;
    if (window) {
        // The window starts transparent black, like the framebuffers of headless instances.
        session->gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
        session->gl_.ClearColor(0, 0, 0, 0);
        session->gl_.Clear(GL_COLOR_BUFFER_BIT);
    }
    session->plugin_->setLogCallback(LogSink::callback());
    return session;
}

// The body is skipped for a session that open() gave up before it had a context: it has no
// instances and no leftovers. Otherwise another session's context may be current, so this one is
// made current before anything is freed. The loop ends because deinstantiate() erases the entry
// whatever the module answers.
HostSession::~HostSession() {
    if (context_ && plugin_) {
        context_->makeCurrent();
        while (!instances_.empty()) deinstantiate(instances_.begin()->first);
        // After the loop, since each deinstantiate() in it still applies the leftovers and takes
        // them back.
        if (leftovers_) leftovers_->release(gl_);
    }
    // The log callback stays installed: it is process-wide and outlives the module, and another
    // session may share the same loaded module.
    plugin_.reset();  // unload the module while its context still exists
}

// Used for new targets and for resizing existing ones. In a window session nothing is allocated: a
// size that fits is only recorded over framebuffer 0, and a refused one leaves the target as it
// was. With an 800x600 window, 800x600 fits and 800x601 is refused.
bool HostSession::makeTarget(HostFramebuffer& target, int width, int height, GLenum format) {
    // The exact opposite of the window test in open(): one positive dimension is enough to make it
    // a window session.
    if (options_.windowWidth <= 0 && options_.windowHeight <= 0)
        return target.create(gl_, width, height, format, &lastError_);
    if (width <= 0 || height <= 0 || width > options_.windowWidth || height > options_.windowHeight) {
        lastError_ = "an instance of " + std::to_string(width) + "x" + std::to_string(height) + " does not fit the " +
                     std::to_string(options_.windowWidth) + "x" + std::to_string(options_.windowHeight) + " window";
        return false;
    }
    target.wrapDefault(gl_, width, height);
    return true;
}

// Both outputs are what check() later compares against, so the caller must pass them on unchanged
// after the module call.
void HostSession::prepare(void* instance, GLuint* framebuffer, GLint viewport[4]) {
    context_->makeCurrent();
    auto found = instances_.find(instance);
    if (found == instances_.end()) {
        *framebuffer = 0;
        // Reading the current viewport lets the shared Viewport call below set it to the same
        // values, so an unknown instance changes nothing there.
        gl_.GetIntegerv(GL_VIEWPORT, viewport);
    } else {
        const HostFramebuffer& target = found->second.target;
        *framebuffer = target.fbo();
        viewport[0] = viewport[1] = 0;
        viewport[2] = target.width();
        viewport[3] = target.height();
    }
    gl_.BindFramebuffer(GL_FRAMEBUFFER, *framebuffer);
    gl_.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    leaveState(*framebuffer, viewport);
}

// Runs last before the module call, once framebuffer and viewport are set. For a clean host it
// returns at once and entered_ keeps its default value.
void HostSession::leaveState(GLuint framebuffer, const GLint viewport[4]) {
    if (!leftovers_) return;
    leftovers_->apply(gl_, framebuffer, viewport[2], viewport[3]);
    // Read after apply(), so that the snapshot includes the leftovers; taken earlier, it would
    // make an untouched leftover look like a change by the module.
    entered_ = readLooseState(gl_);
}

// Needs the framebuffer and viewport the call was entered with, and must run before the session
// itself touches GL again, or it would judge the session's state instead of the module's.
void HostSession::check(const char* call, GLuint framebuffer, const GLint viewport[4]) {
    ExpectedHostState expected;
    expected.framebuffer = framebuffer;
    for (int i = 0; i < 4; ++i) expected.viewport[i] = viewport[i];
    expected.entered = entered_;
    for (const std::string& line : checkContextContract(gl_, expected))
        violations_.push_back(std::string(call) + ": " + line);
    // Only after the contract check: taking the leftovers back first would change the very state
    // being compared.
    if (leftovers_) leftovers_->takeBack(gl_);
    // Forgets the snapshot, so that a later call made without leftovers is not compared with an
    // old one.
    entered_ = LooseState();
}

// prepare() cannot serve here, because it finds the target by a handle that the module has yet to
// return. The target therefore lives in a local variable and enters the map only once the module
// has answered with an instance.
void* HostSession::instantiate(int width, int height, GLenum framebufferFormat) {
    context_->makeCurrent();
    HostFramebuffer target;
    if (!makeTarget(target, width, height, framebufferFormat)) return nullptr;
    GLuint framebuffer = target.fbo();
    GLint viewport[4] = {0, 0, width, height};
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl_.Viewport(0, 0, width, height);
    leaveState(framebuffer, viewport);
    const FFGLViewport record{0, 0, uint32_t(width), uint32_t(height)};
    void* instance = plugin_->instantiate(record);
    // Comes before the null test, so a module that fails to instantiate is still held to the
    // contract.
    check("instantiate (18)", framebuffer, viewport);
    if (!instance) {
        lastError_ = "the plugin answered FF_FAIL to instantiate (18)";
        // Unbound first, so that the target being released is not the current framebuffer.
        gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
        target.release();
        return nullptr;
    }
    instances_[instance].target = std::move(target);
    return instance;
}

// The address of the parameter serves as an array of one, valid until this call returns. A null
// input gives a count of 0, and the record then carries no array.
FFResult HostSession::processFrame(void* instance, const FFGLTexture* input) {
    return processFrameInputs(instance, &input, input ? 1 : 0);
}

FFResult HostSession::processFrameInputs(void* instance, const FFGLTexture* const* inputs, uint32_t count) {
    auto found = instances_.find(instance);
    FFGLFrame frame{};
    frame.numInputTextures = count;
    // The record's pointers are not const, but a module only reads through them.
    frame.inputTextures = count > 0 ? const_cast<FFGLTexture**>(inputs) : nullptr;
    // The same lookup and the same fallback to 0 as in prepare(), so the record names the
    // framebuffer that is bound during the call.
    frame.HostFBO = found == instances_.end() ? 0 : found->second.target.fbo();
    return processFrameRecord(instance, &frame);
}

FFResult HostSession::processFrameRecord(void* instance, const FFGLFrame* frame) {
    GLuint framebuffer = 0;
    GLint viewport[4];
    prepare(instance, &framebuffer, viewport);
    const FFResult result = plugin_->processOpenGL(instance, frame);
    check("process frame (17)", framebuffer, viewport);
    return result;
}

// The target is rebuilt in place under the same handle. If that fails the module is not told of
// the new size, and lastError_ holds the reason.
FFResult HostSession::resize(void* instance, int width, int height) {
    context_->makeCurrent();
    auto found = instances_.find(instance);
    if (found != instances_.end()) {
        HostFramebuffer& target = found->second.target;
        // Copied before makeTarget() rebuilds the target that it is read from.
        const GLenum format = target.internalFormat();
        if (!makeTarget(target, width, height, format)) return FF_FAIL;
    }
    const FFGLViewport record{0, 0, uint32_t(width), uint32_t(height)};
    // For a clean host the module gets the call without prepare(), so the session binds no
    // framebuffer and sets no viewport for it.
    if (!leftovers_) return plugin_->resize(instance, record);
    // A host that leaves state around its calls does so around resize (23) too; its contract is
    // not checked here, as for any resize.
    GLuint framebuffer = 0;
    GLint viewport[4];
    prepare(instance, &framebuffer, viewport);
    const FFResult result = plugin_->resize(instance, record);
    // These two steps are the second half of check(), needed here because resize skips it.
    leftovers_->takeBack(gl_);
    entered_ = LooseState();
    return result;
}

// The target outlives both the module call and the check, which still refer to its framebuffer.
// The entry goes even when the module reports a failure, so the handle is unknown to the session
// afterwards.
FFResult HostSession::deinstantiate(void* instance) {
    GLuint framebuffer = 0;
    GLint viewport[4];
    prepare(instance, &framebuffer, viewport);
    const FFResult result = plugin_->deinstantiate(instance);
    check("deinstantiate (19)", framebuffer, viewport);
    auto found = instances_.find(instance);
    if (found != instances_.end()) {
        gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
        found->second.target.release();
        instances_.erase(found);
    }
    return result;
}

// The old leftovers are released in this session's context before they are dropped. An empty list
// leaves the pointer null, which is how leaveState(), check() and resize() recognise a clean host.
void HostSession::leaveStateBehind(const std::vector<Leftover>& kinds) {
    context_->makeCurrent();
    if (leftovers_) leftovers_->release(gl_);
    leftovers_.reset();
    if (!kinds.empty()) leftovers_ = std::make_unique<HostLeftovers>(kinds);
}

HostFramebuffer& HostSession::output(void* instance) {
    // at() throws before the context is switched, so an unknown instance leaves the current
    // context alone.
    HostFramebuffer& target = instances_.at(instance).target;
    context_->makeCurrent();
    return target;
}

}  // namespace host
