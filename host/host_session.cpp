#include "host/host_session.h"

#include "host/gl_state_validator.h"
#include "host/log_sink.h"

#include <stdexcept>

namespace host {

std::unique_ptr<HostSession> HostSession::open(const std::string& modulePath, std::string* error) {
    std::unique_ptr<HostSession> session(new HostSession());
    session->plugin_ = PluginModule::load(modulePath, error);
    if (!session->plugin_) return nullptr;
    session->context_ = GlContext::createHeadless(error);
    if (!session->context_) return nullptr;
    if (!session->gl_.load(*session->context_, error)) return nullptr;
    session->plugin_->setLogCallback(LogSink::callback());
    return session;
}

HostSession::~HostSession() {
    if (context_ && plugin_) {
        context_->makeCurrent();
        while (!instances_.empty()) deinstantiate(instances_.begin()->first);
    }
    // The log callback stays installed: it is process-wide and outlives the module, and another
    // session may share the same loaded module.
    plugin_.reset();  // unload the module while its context still exists
}

void HostSession::prepare(void* instance, GLuint* framebuffer, GLint viewport[4]) {
    auto found = instances_.find(instance);
    if (found == instances_.end()) {
        *framebuffer = 0;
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
}

void HostSession::check(const char* call, GLuint framebuffer, const GLint viewport[4]) {
    ExpectedHostState expected;
    expected.framebuffer = framebuffer;
    for (int i = 0; i < 4; ++i) expected.viewport[i] = viewport[i];
    for (const std::string& line : checkContextContract(gl_, expected)) violations_.push_back(std::string(call) + ": " + line);
}

void* HostSession::instantiate(int width, int height, GLenum framebufferFormat) {
    HostFramebuffer target;
    if (!target.create(gl_, width, height, framebufferFormat, &lastError_)) return nullptr;
    GLuint framebuffer = target.fbo();
    GLint viewport[4] = {0, 0, width, height};
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl_.Viewport(0, 0, width, height);
    const FFGLViewport record{0, 0, uint32_t(width), uint32_t(height)};
    void* instance = plugin_->instantiate(record);
    check("instantiate (18)", framebuffer, viewport);
    if (!instance) {
        lastError_ = "the plugin answered FF_FAIL to instantiate (18)";
        gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
        target.release();
        return nullptr;
    }
    instances_[instance].target = std::move(target);
    return instance;
}

FFResult HostSession::processFrame(void* instance, const FFGLTexture* input) {
    FFGLTexture* inputs[1] = {const_cast<FFGLTexture*>(input)};
    auto found = instances_.find(instance);
    FFGLFrame frame{};
    frame.numInputTextures = input ? 1 : 0;
    frame.inputTextures = input ? inputs : nullptr;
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

FFResult HostSession::resize(void* instance, int width, int height) {
    auto found = instances_.find(instance);
    if (found != instances_.end()) {
        HostFramebuffer& target = found->second.target;
        const GLenum format = target.internalFormat();
        if (!target.create(gl_, width, height, format, &lastError_)) return FF_FAIL;
    }
    const FFGLViewport record{0, 0, uint32_t(width), uint32_t(height)};
    return plugin_->resize(instance, record);
}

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

HostFramebuffer& HostSession::output(void* instance) { return instances_.at(instance).target; }

}  // namespace host
