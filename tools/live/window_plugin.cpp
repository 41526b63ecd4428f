/*
 * Runs one loaded module inside the window's GL context, from loading to deinitialising. load()
 * initialises the module and reads its table, start() creates the output framebuffer and an
 * instance, and process() then renders frames into that framebuffer. The calls that instantiate,
 * process and deinstantiate stand between enter() and leave(), which share the state recorded for
 * the contract check. Reading or setting a value needs an instance: without one the setters do
 * nothing and the getters give zero or empty text.
 */
#include "window_plugin.h"

#include <algorithm>
#include <chrono>

#include "glintary_version.h"
#include "host/gl_state_validator.h"
#include "host/log_sink.h"
#include "media/module_thumbnail.h"
#include "media/picture_conversion.h"

namespace live {

std::unique_ptr<WindowPlugin> WindowPlugin::load(const std::string& path, host::GlContext& context,
                                                 const host::GlApi& gl, bool checkContract, bool hostGlew,
                                                 std::string* error) {
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<WindowPlugin> plugin(new WindowPlugin(gl));
    plugin->module_ = host::PluginModule::load(path, error);
    if (!plugin->module_) return nullptr;
    // Before the module's first call, as the host's sessions do: each loaded module gets its GLEW
    // initialised in the window's context (a reloaded one too).
    if (hostGlew && !plugin->module_->provideGlew(error)) {
        *error = path + ": cannot provide GLEW (" + plugin->module_->hostGlewLibrary() + ") to the module: " + *error;
        // With module_ empty the destructor returns at once; otherwise it would deinitialise a
        // module that was never initialised. The failed initialise() below needs the same.
        plugin->module_.reset();
        return nullptr;
    }
    // Set before initialise(), so the callback is already there for whatever the module logs
    // during that call.
    plugin->module_->setLogCallback(host::LogSink::callback());
    if (plugin->module_->initialise() != FF_SUCCESS) {
        *error = path + ": the plugin failed to initialise";
        plugin->module_.reset();
        return nullptr;
    }
    plugin->path_ = path;
    plugin->checkContract_ = checkContract;
    // Read once per load; readInstanceState() later overwrites the display names and option
    // elements in it with the instance's own.
    plugin->table_ = tools::readParameterTable(*plugin->module_);
    plugin->traits_ = host::readModuleTraits(*plugin->module_);
    for (const tools::Parameter& p : plugin->table_) {
        if (p.type != FF_TYPE_FILE) continue;
        std::vector<std::string>& extensions = plugin->extensions_[p.index];
        // The count is the module's own answer, so the cap bounds the loop: 3 gives three queries,
        // 1000 gives 64.
        const uint32_t count = std::min<uint32_t>(plugin->module_->numFileExtensions(p.index), 64);
        for (uint32_t e = 0; e < count; ++e)
            if (const auto text = tools::text(plugin->module_->fileExtension(p.index, e))) extensions.push_back(*text);
    }
    plugin->genQueries_ = reinterpret_cast<PFNGLGENQUERIESPROC>(context.procAddress("glGenQueries"));
    plugin->deleteQueries_ = reinterpret_cast<PFNGLDELETEQUERIESPROC>(context.procAddress("glDeleteQueries"));
    plugin->beginQuery_ = reinterpret_cast<PFNGLBEGINQUERYPROC>(context.procAddress("glBeginQuery"));
    plugin->endQuery_ = reinterpret_cast<PFNGLENDQUERYPROC>(context.procAddress("glEndQuery"));
    plugin->queryObjectiv_ = reinterpret_cast<PFNGLGETQUERYOBJECTIVPROC>(context.procAddress("glGetQueryObjectiv"));
    plugin->queryObjectui64v_ =
        reinterpret_cast<PFNGLGETQUERYOBJECTUI64VPROC>(context.procAddress("glGetQueryObjectui64v"));
    // Timing needs all six functions. If one is missing timer_ stays 0, process() starts no query
    // and gpuMilliseconds() stays at -1.
    if (plugin->genQueries_ && plugin->beginQuery_ && plugin->endQuery_ && plugin->queryObjectiv_ &&
        plugin->queryObjectui64v_ && plugin->deleteQueries_)
        plugin->genQueries_(1, &plugin->timer_);
    plugin->makeThumbnailTexture();
    return plugin;
}

void WindowPlugin::makeThumbnailTexture() {
    // Without a thumbnail the texture name and both sizes stay 0, which is how the window sees
    // that there is none.
    const std::optional<tools::ModuleThumbnail> t = tools::readModuleThumbnail(*module_, true);
    if (!t) return;
    const tools::Picture picture =
        tools::fromPixelWords(t->pixels, static_cast<int>(t->width), static_cast<int>(t->height));
    gl_.GenTextures(1, &thumbnail_);
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindTexture(GL_TEXTURE_2D, thumbnail_);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);  // the default: rows of whole words
    // Only level 0 is uploaded, so the minifying filter must be one that uses no mipmaps: with
    // GL's default the texture would be incomplete.
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   picture.rgba.data());
    // Shown at its own size: each pixel as it is.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_.BindTexture(GL_TEXTURE_2D, 0);
    thumbnailWidth_ = picture.width;
    thumbnailHeight_ = picture.height;
}

// The order matters: the instance ends while its module is still initialised, and the GL objects
// go before the module is deinitialised. An empty module_ means load() failed early and there is
// nothing to undo.
WindowPlugin::~WindowPlugin() {
    if (!module_) return;
    stop();
    if (timer_ != 0) deleteQueries_(1, &timer_);
    if (thumbnail_ != 0) gl_.DeleteTextures(1, &thumbnail_);
    module_->deinitialise();
}

void WindowPlugin::stop() {
    if (instance_ != nullptr) {
        // Deinstantiating may touch GL, so it gets the same context as a frame; output_ must
        // therefore outlive the instance and is released after it.
        enter(output_.fbo(), output_.width(), output_.height());
        module_->deinstantiate(instance_);
        leave("deinstantiate (19)", output_.fbo(), output_.width(), output_.height());
        instance_ = nullptr;
    }
    output_.release();
}

// What a plugin may expect when it is called: its framebuffer and viewport, and the rest of the
// context at the defaults the contract names (the window's own drawing restores its state after
// itself, but the plugin must not depend on that).
void WindowPlugin::enter(GLuint framebuffer, int width, int height) {
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);  // draw and read: the plugin's target
    gl_.Viewport(0, 0, width, height);                 // the whole target
    gl_.UseProgram(0);                                 // no program
    gl_.ActiveTexture(GL_TEXTURE0);                    // unit 0 active, nothing bound on it
    gl_.BindTexture(GL_TEXTURE_2D, 0);
    gl_.BindVertexArray(0);  // no vertex array, no array buffer
    gl_.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl_.Disable(GL_BLEND);  // blending off, ONE/ZERO, ADD
    gl_.BlendEquation(GL_FUNC_ADD);
    gl_.BlendFunc(GL_ONE, GL_ZERO);
    gl_.Disable(GL_CULL_FACE);     // no culling
    gl_.Disable(GL_SCISSOR_TEST);  // the whole target is writable
    gl_.Disable(GL_DEPTH_TEST);    // no depth buffer behind the target
    // The rest of the window's state may stay as it is; the check accepts it as it was entered.
    if (checkContract_) entered_ = host::readLooseState(gl_);
}

void WindowPlugin::leave(const char* call, GLuint framebuffer, int width, int height) {
    // The check has to come before the two calls at the end, because it compares the context with
    // the plugin's framebuffer and viewport, not the window's.
    if (checkContract_) {
        host::ExpectedHostState expected;
        expected.framebuffer = framebuffer;
        expected.viewport[2] = width;
        expected.viewport[3] = height;
        expected.entered = entered_;
        for (const std::string& line : host::checkContextContract(gl_, expected))
            violations_.push_back(std::string(call) + ": " + line);
    }
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);           // the window's drawing goes to the window
    gl_.Viewport(0, 0, windowWidth_, windowHeight_);  // over the whole window
}

bool WindowPlugin::start(int width, int height, std::string* error) {
    // Starting again replaces the running instance, so parameter values that should survive have
    // to be read before and applied after.
    stop();
    // The framebuffer comes before the instance because enter() binds it for the instantiate call.
    if (!output_.create(gl_, width, height, GL_RGBA32F, error)) return false;
    enter(output_.fbo(), width, height);
    instance_ = module_->instantiate(FFGLViewport{0, 0, uint32_t(width), uint32_t(height)});
    leave("instantiate (18)", output_.fbo(), width, height);
    // leave() has already given the context back to the window, so only the framebuffer is left to
    // release.
    if (instance_ == nullptr) {
        *error = "the plugin could not create an instance of " + std::to_string(width) + "x" + std::to_string(height);
        output_.release();
        return false;
    }
    host::announceHost(*module_, instance_, "Glintary", tools::kVersion);
    // Needs instance_ to be set, since it asks the instance about each parameter.
    readInstanceState();
    return true;
}

uint32_t WindowPlugin::inputCount() const {
    const uint32_t wanted = traits_.kind == host::ModuleKind::Mixer    ? 2
                            : traits_.kind == host::ModuleKind::Source ? 0
                                                                       : 1;
    // The module's limits win over the kind's usual count: an effect with a minimum of 2 gets 2,
    // and a mixer with a maximum of 1 gets 1.
    return std::min(traits_.maxInputs, std::max(traits_.minInputs, wanted));
}

std::vector<std::string> WindowPlugin::fileExtensions(uint32_t index) const {
    const auto found = extensions_.find(index);
    return found == extensions_.end() ? std::vector<std::string>{} : found->second;
}

// With an instance running, it is kept and told the new size once the framebuffer has been
// recreated; without one this is a plain start().
bool WindowPlugin::resize(int width, int height, std::string* error) {
    if (instance_ == nullptr) return start(width, height, error);
    if (!output_.create(gl_, width, height, GL_RGBA32F, error)) return false;
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);  // create() restores the binding it found
    if (module_->resize(instance_, FFGLViewport{0, 0, uint32_t(width), uint32_t(height)}) != FF_SUCCESS) {
        *error = "the plugin refused the size " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    return true;
}

bool WindowPlugin::process(const std::vector<FFGLTexture>& inputs, const host::HostTime& time, std::string* error) {
    if (instance_ == nullptr) {
        *error = "no plugin instance";
        return false;
    }
    // Time and tempo go first so that the frame is rendered with this frame's values.
    host::sendFrameTime(*module_, instance_, traits_, time);
    std::vector<FFGLTexture> records = inputs;  // the module gets pointers it may not keep
    std::vector<FFGLTexture*> pointers;
    // The addresses stay valid through the call because records is complete before the first
    // pointer is taken and does not grow afterwards.
    for (FFGLTexture& r : records) pointers.push_back(&r);
    FFGLFrame frame{};
    frame.numInputTextures = static_cast<uint32_t>(pointers.size());
    frame.inputTextures = pointers.empty() ? nullptr : pointers.data();
    frame.HostFBO = output_.fbo();
    // There is a single query object, and beginning it again would discard an answer not yet read.
    // A new measurement therefore waits until gpuMilliseconds() has collected the last one, and
    // the frames in between go untimed on the GPU.
    const bool timing = timer_ != 0 && !timerPending_;
    enter(output_.fbo(), output_.width(), output_.height());
    if (timing) beginQuery_(GL_TIME_ELAPSED, timer_);
    const auto begin = std::chrono::steady_clock::now();
    const FFResult result = module_->processOpenGL(instance_, &frame);
    // Measures only how long the call kept the CPU. GL commands may still be queued when it
    // returns, so the GPU time can be longer.
    wallMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    if (timing) {
        // Ended before leave(), so the contract check's own GL work is not counted.
        endQuery_(GL_TIME_ELAPSED);
        timerPending_ = true;
    }
    leave("process frame (17)", output_.fbo(), output_.width(), output_.height());
    if (result != FF_SUCCESS) {
        *error = "the plugin failed to process the frame";
        return false;
    }
    // Polled only after a successful frame; a failed one returns above with the context already
    // restored.
    followEvents();
    return true;
}

double WindowPlugin::gpuMilliseconds() {
    if (timerPending_) {
        GLint available = 0;
        // Asking for availability first keeps the window from stalling: reading a result that is
        // not ready would block until the GPU is done. Until then the previous figure is returned.
        queryObjectiv_(timer_, GL_QUERY_RESULT_AVAILABLE, &available);
        if (available) {
            GLuint64 nanoseconds = 0;
            queryObjectui64v_(timer_, GL_QUERY_RESULT, &nanoseconds);
            // Nanoseconds to milliseconds: 4200000 gives 4.2.
            gpuMs_ = static_cast<double>(nanoseconds) / 1e6;
            timerPending_ = false;
        }
    }
    return gpuMs_;
}

void WindowPlugin::setValue(uint32_t index, float value) {
    if (instance_ != nullptr) module_->setParameterFloat(instance_, index, value);
}

void WindowPlugin::setText(uint32_t index, const std::string& text) {
    if (instance_ != nullptr) module_->setParameterText(instance_, index, text.c_str());
}

void WindowPlugin::apply(const std::vector<tools::Assignment>& assignments) {
    // Assignments are sent in list order, so the last one wins if an index appears twice.
    for (const tools::Assignment& a : assignments) a.isText ? setText(a.index, a.text) : setValue(a.index, a.value);
}

float WindowPlugin::value(uint32_t index) {
    return instance_ != nullptr ? ffToFloat(module_->getParameter(instance_, index)) : 0.0f;
}

std::string WindowPlugin::textValue(uint32_t index) {
    if (instance_ == nullptr) return {};
    // A text parameter comes back as a pointer inside the mixed value, and is copied into a string
    // here; no text becomes an empty one.
    return tools::text(static_cast<const char*>(module_->getParameter(instance_, index).PointerValue)).value_or("");
}

std::string WindowPlugin::display(uint32_t index) {
    if (instance_ == nullptr) return {};
    return tools::text(module_->parameterDisplay(instance_, index)).value_or("");
}

std::vector<tools::Assignment> WindowPlugin::values() {
    std::vector<tools::Assignment> out;
    for (const tools::Parameter& p : table_) {
        // Follows the parameter's type as apply() follows isText, so the list can be handed back
        // to apply() to restore these values.
        if (tools::isTextType(p.type))
            out.push_back(tools::Assignment{p.index, true, 0.0f, textValue(p.index)});
        else
            out.push_back(tools::Assignment{p.index, false, value(p.index), {}});
    }
    return out;
}

std::vector<std::string> WindowPlugin::takeViolations() {
    std::vector<std::string> out;
    // The swap empties the member, so each violation is handed out once.
    out.swap(violations_);
    return out;
}

}  // namespace live
