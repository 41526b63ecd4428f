// The plugin in the window's own GL context, driven the way a host drives it: one instance that
// renders into a float framebuffer of the preview size over an input texture. Around every call
// that may touch GL the context is put into the state the plugin may expect (its framebuffer and
// viewport bound, everything else at its default) and afterwards back to what the window's own
// drawing expects (framebuffer 0, the window's viewport). With `checkContract` on (debug builds,
// or --check-contract) the host library's validator checks the context after each call and the
// violations are kept for the status bar.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/gl_api.h"
#include "host/gl_objects.h"
#include "host/gl_state_validator.h"
#include "host/host_timing.h"
#include "host/module_traits.h"
#include "host/parameter_events.h"
#include "host/platform.h"
#include "host/plugin_module.h"
#include "media/picture.h"
#include "presets/parameter_assignment.h"
#include "presets/parameter_table.h"

namespace live {

class WindowPlugin {
public:
    // Loads and initialises the module and reads its table. The window's context must be current:
    // with `hostGlew` (host::SessionOptions::hostGlew) a module that relies on its host for GLEW
    // gets it there before its first call. Null and *error (the loader's message, why GLEW could
    // not be provided, or why the module refused) on failure.
    static std::unique_ptr<WindowPlugin> load(const std::string& path, host::GlContext& context, const host::GlApi& gl,
                                              bool checkContract, bool hostGlew, std::string* error);
    ~WindowPlugin();  // ends the instance, deinitialises and unloads (the context must be current)

    // (Re)creates the instance at width x height and tells it about the host (codes 39, 40);
    // false and *error on failure.
    bool start(int width, int height, std::string* error);
    // Code 23 with a new framebuffer of the new size.
    bool resize(int width, int height, std::string* error);
    // One frame over the inputs, in slot order (none for a source), into the output framebuffer
    // (code 17), after the host's time and tempo (codes 20 and 38). The GL timer query of the
    // last call gives gpuMilliseconds() once the driver has the answer.
    bool process(const std::vector<FFGLTexture>& inputs, const host::HostTime& time, std::string* error);

    void setValue(uint32_t index, float value);
    void setText(uint32_t index, const std::string& text);
    void apply(const std::vector<tools::Assignment>& assignments);
    float value(uint32_t index);
    std::string textValue(uint32_t index);
    std::string display(uint32_t index);
    // The current value of every parameter, in index order (what a preset saves).
    std::vector<tools::Assignment> values();

    const std::vector<tools::Parameter>& table() const { return table_; }
    // What the instance says now (window_plugin_events.cpp): read at start and again after the
    // parameter events of every processed frame, so that the table's display names and option
    // elements are the instance's own.
    bool visible(uint32_t index) const;
    // The option elements a separator comes before (code 48).
    std::vector<uint32_t> separators(uint32_t index) const;
    // The values last handed to a buffer parameter of FFT usage; null for any other parameter.
    const std::vector<float>* fftBuffer(uint32_t index) const;
    // The buffer parameters of FFT usage, and their element counts.
    std::vector<std::pair<uint32_t, uint32_t>> fftBuffers() const;
    // Each element of a buffer parameter (code 37).
    void setElements(uint32_t index, const std::vector<float>& values);
    // True once the module has changed the parameter's value itself (a value event).
    bool changedByModule(uint32_t index) const;
    const host::ModuleTraits& traits() const { return traits_; }
    // How many inputs the window gives: one to an effect, two to a mixer, none to a source, within
    // the module's own minimum and maximum.
    uint32_t inputCount() const;
    // The file extensions a file parameter takes (codes 43 and 44); none when it names none.
    std::vector<std::string> fileExtensions(uint32_t index) const;
    const std::string& path() const { return path_; }
    // The module's thumbnail (code 42) as an RGBA8 texture of thumbnailWidth x thumbnailHeight,
    // top row first; 0 when the module has none.
    GLuint thumbnailTexture() const { return thumbnail_; }
    int thumbnailWidth() const { return thumbnailWidth_; }
    int thumbnailHeight() const { return thumbnailHeight_; }
    host::HostFramebuffer& output() { return output_; }
    bool running() const { return instance_ != nullptr; }
    // Milliseconds of the last process call: wall time of the call, and GPU time (GL timer query;
    // -1 until the first answer).
    double wallMilliseconds() const { return wallMs_; }
    double gpuMilliseconds();
    // Violations of the context contract since the last call of this function.
    std::vector<std::string> takeViolations();

    // Where the window's drawing continues after a plugin call.
    void setWindowViewport(int width, int height) { windowWidth_ = width, windowHeight_ = height; }

private:
    WindowPlugin(const host::GlApi& gl) : gl_(gl) {}
    void enter(GLuint framebuffer, int width, int height);
    void leave(const char* call, GLuint framebuffer, int width, int height);
    void stop();
    void readInstanceState();                                // every parameter, after the instance starts
    void readInstanceState(uint32_t index, uint64_t flags);  // what the flags of an event name
    void followEvents();                                     // after each processed frame
    void makeThumbnailTexture();                             // from the module's thumbnail words

    const host::GlApi& gl_;
    std::unique_ptr<host::PluginModule> module_;
    std::string path_;
    std::vector<tools::Parameter> table_;
    host::ModuleTraits traits_;
    std::map<uint32_t, std::vector<std::string>> extensions_;  // of the file parameters
    // Per parameter, what may change while the instance runs.
    struct InstanceState {
        bool visible = true;
        std::vector<uint32_t> separators;
        bool fft = false;
        std::vector<float> buffer;  // an FFT buffer's values, of its element count
        bool changedByModule = false;
    };
    std::map<uint32_t, InstanceState> state_;
    host::ParameterEventPoller events_;
    host::HostFramebuffer output_;
    void* instance_ = nullptr;
    bool checkContract_ = false;
    host::LooseState entered_;  // what the window left set beyond the contract, when checking
    std::vector<std::string> violations_;
    int windowWidth_ = 0, windowHeight_ = 0;
    double wallMs_ = 0.0, gpuMs_ = -1.0;
    // GL timer queries (not in the host's table: only the window times the plugin on the GPU).
    PFNGLGENQUERIESPROC genQueries_ = nullptr;
    PFNGLDELETEQUERIESPROC deleteQueries_ = nullptr;
    PFNGLBEGINQUERYPROC beginQuery_ = nullptr;
    PFNGLENDQUERYPROC endQuery_ = nullptr;
    PFNGLGETQUERYOBJECTIVPROC queryObjectiv_ = nullptr;
    PFNGLGETQUERYOBJECTUI64VPROC queryObjectui64v_ = nullptr;
    GLuint timer_ = 0;
    bool timerPending_ = false;
    GLuint thumbnail_ = 0;
    int thumbnailWidth_ = 0, thumbnailHeight_ = 0;
};

}  // namespace live
