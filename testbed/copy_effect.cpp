// The one copy-the-input effect behind the benchmark's pass-through module, the reliability
// tests' fault module and the validator's fixture modules. Built with no options it is the
// smallest effect on the framework: one program copying the used part of the input to the output.
// Each module picks its options as compile definitions (testbed/copy_effect.cmake):
//   COPY_EFFECT_ID, COPY_EFFECT_NAME  the module's identity (4 characters; at most 15 characters,
//                                     the name field keeps a terminator)
//   COPY_EFFECT_GAIN                  a "Gain" parameter (0..1) that scales all four channels
//   COPY_EFFECT_CHATTY                prints to stdout without ending its lines, as plugins do
//   COPY_EFFECT_RUNTIME_SWITCHES      exports switches the reliability tests flip between calls
//   COPY_EFFECT_FAULT=<fault>         breaks exactly one thing, chosen from Fault below
#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "ffgl/FFGLExport.h"
#include "ffgl/FFGLPassState.h"
#include "ffgl/FFGLPluginInfo.h"
#include "framework/FxPlugin.h"
#include "framework/TestSeams.h"
#include "gl/ShaderProgram.h"
#include "gl/TextureUnits.h"
#include "shaders/FrameworkShaders.h"

#if !defined(COPY_EFFECT_ID) || !defined(COPY_EFFECT_NAME)
#error "a copy effect module needs COPY_EFFECT_ID and COPY_EFFECT_NAME"
#endif

namespace {

// The faults a module can be built with, so that exactly one validator check fails. The
// enumerators are spelled as the CMake FAULT argument and the module name (broken_<fault>).
// Adding one: an enumerator here, its `if constexpr` hook below, a line in the fixtures' CMake.
// The last two are for the programs' ends rather than the validator (tests/tools/CMakeLists.txt).
enum class Fault {
    none,
    texture_bound,            // a texture stays bound on unit 0 after every frame
    program_leak,             // every GL initialisation builds one program nobody deletes
    default_range,            // "Gain" declares a default outside its own range
    nan_pixels,               // every output channel is NaN
    needs_resize,             // draws nothing until resize (23) has been called once
    object_per_frame,         // every frame creates a texture, freed only with the instance
    float_input,              // takes float input for 0..255 values (divides it by 255)
    ignores_used_size,        // samples the whole allocation, not the used part of it
    input_viewport,           // draws into a viewport of the input's size, not the output's
    shared_program,           // keeps its program in a process-wide static: one context's name used in all
    no_default_framebuffer,   // takes HostFBO 0 for "no target" and draws nothing
    colour_missing_blue,      // a "Tint" colour declared as red and green only: its blue entry is missing
    clamped_index,            // display (7) clamps an unknown index to the last parameter and answers its text
    unclamped_gain,           // looks "Gain" up in a 256-entry curve without clamping: NaN or 1e30 reads far outside
    long_text,                // copies a "Title" text into a 256-byte stack buffer with no length check
    gl_error,                 // every frame calls glEnable(GL_TEXTURE_2D), which a core context refuses
    heap_leak,                // every instance allocates a 64 KiB scratch buffer and never frees it
    shared_state,             // keeps "Gain" in a module-wide variable: the last instance set wins
    unpremultiplied,          // divides colour by alpha to work in straight colour and never multiplies back
    relies_on_default_state,  // draws under the scissor, masks, tests and samplers the host left set
    hangs_in_frame,           // never returns from process frame (17) once frames have been drawn (see below)
    crashes_in_frame,         // writes through a null pointer in process frame (17), likewise
};

// hangs_in_frame and crashes_in_frame draw COPY_EFFECT_GOOD_FRAMES frames (from the environment;
// 3 when unset), counted over all instances, then say so on standard error and break in the next.
[[maybe_unused]] int goodFramesBeforeTheFault() {
    const char* text = std::getenv("COPY_EFFECT_GOOD_FRAMES");
    return text != nullptr && *text != '\0' ? std::atoi(text) : 3;
}

// A real write through a null pointer, not reported first by the undefined-behaviour sanitizer.
[[maybe_unused]] __attribute__((no_sanitize("undefined"))) void crashNow() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}
#if defined(COPY_EFFECT_FAULT)
constexpr Fault kFault = Fault::COPY_EFFECT_FAULT;
#else
constexpr Fault kFault = Fault::none;
#endif

#if defined(COPY_EFFECT_GAIN)
constexpr bool kGain = true;
#else
constexpr bool kGain = false;
#endif
static_assert(kGain ||
                  (kFault != Fault::default_range && kFault != Fault::nan_pixels && kFault != Fault::float_input &&
                   kFault != Fault::unclamped_gain && kFault != Fault::shared_state && kFault != Fault::clamped_index),
              "the Gain faults need COPY_EFFECT_GAIN");

// The used part of the input, stretched over the output.
constexpr const char* kCopyFS = R"(#version 410 core
uniform sampler2D uIn;
uniform vec2 uMaxUV;
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = texture(uIn, vUV * uMaxUV); }
)";

// Scaling all four channels keeps premultiplied colour premultiplied; the clamp keeps a gain set
// outside 0..1 (or declared there) from pushing colour above alpha.
constexpr const char* kGainFS = R"(#version 410 core
uniform sampler2D uIn;
uniform vec2 uMaxUV;
uniform float uGain;
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = texture(uIn, vUV * uMaxUV) * clamp(uGain, 0.0, 1.0); }
)";

// uZero is 0 at run time; being a uniform, the square root of -1 cannot be folded away, and the
// NaN it gives poisons every channel of the sum.
constexpr const char* kNanFS = R"(#version 410 core
uniform sampler2D uIn;
uniform vec2 uMaxUV;
uniform float uGain;
uniform float uZero;
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = texture(uIn, vUV * uMaxUV) * clamp(uGain, 0.0, 1.0) + vec4(sqrt(uZero - 1.0)); }
)";

// Straight colour out of premultiplied input: right for colour work, but the result must be
// multiplied by alpha again before it leaves, and this one is not.
constexpr const char* kStraightFS = R"(#version 410 core
uniform sampler2D uIn;
uniform vec2 uMaxUV;
uniform float uGain;
in vec2 vUV;
out vec4 fragColor;
void main() {
    vec4 c = texture(uIn, vUV * uMaxUV);
    fragColor = vec4(c.rgb / max(c.a, 1.0 / 255.0), c.a) * clamp(uGain, 0.0, 1.0);
}
)";

constexpr const char* copyFragmentSource() {
    if (kFault == Fault::nan_pixels) return kNanFS;
    if (kFault == Fault::unpremultiplied) return kStraightFS;
    return kGain ? kGainFS : kCopyFS;
}

constexpr float kGainDefault = kFault == Fault::default_range ? 1.5f : 1.0f;  // declared range 0..1

#if defined(COPY_EFFECT_RUNTIME_SWITCHES)
// A missing semicolon and an undeclared name: rejected by every compiler.
const char* const kBrokenFS = R"(#version 410 core
out vec4 fragColor;
void main() { fragColor = vec4(notDeclared) }
)";

// Module-wide test state: set by the test between calls, read by the next build.
bool gBrokenShader = false;
int gBuilds = 0;
#endif

// The unclamped_gain fault's response curve: Gain 0..1 picks one of its entries.
struct GainCurve {
    float level[256];
    constexpr GainCurve() : level() {
        for (int i = 0; i < 256; ++i) level[i] = static_cast<float>(i) / 255.0f;
    }
};
constexpr GainCurve kGainCurve;

// Only the shared_state fault uses it: every instance's "Gain", set by whichever instance came last.
float gSharedGain = 1.0f;

// Only the shared_program fault uses it: built in the first context that asks, never deleted, and
// used by every instance in every context after that.
fx::ShaderProgram gSharedCopy;

const char* const kDescription = kGain ? "Copies its input, scaled by Gain" : "Copies its input";

const fx::PluginDescriptor kDescriptor = {
    COPY_EFFECT_ID, COPY_EFFECT_NAME, COPY_EFFECT_NAME, "copy-effect", "0.1.0", 0, kDescription,
};

class CopyEffect : public fx::FxPlugin {
public:
    CopyEffect() : fx::FxPlugin(kDescriptor) {
        if constexpr (kGain) gain_ = addFloatParam("Gain", kGainDefault, 0.0f, 1.0f);
        if constexpr (kFault == Fault::colour_missing_blue) {
            // Registered by hand, one entry per channel; the blue one was forgotten.
            const int32_t red = addValueSlot(FF_TYPE_RED, 1.0f);
            SetParamInfo(static_cast<uint32_t>(red), "Tint", FF_TYPE_RED, 1.0f);
            const int32_t green = addValueSlot(FF_TYPE_GREEN, 1.0f);
            SetParamInfo(static_cast<uint32_t>(green), "Tint_green", FF_TYPE_GREEN, 1.0f);
        }
        if constexpr (kFault == Fault::long_text) {
            const int32_t title = addValueSlot(FF_TYPE_TEXT, 0.0f);
            SetTextParamInfo(static_cast<uint32_t>(title), "Title", FF_TYPE_TEXT, "");
        }
        if constexpr (kFault == Fault::heap_leak) {
            scratch_ = new char[kScratchBytes];
            std::memset(scratch_, 0, kScratchBytes);  // touched, so it is resident
        }
    }

    bool buildPrograms() override {
#if defined(COPY_EFFECT_CHATTY)
        // This one writes to stdout without ending its line, which must not tear apart what a
        // validator check process reports.
        std::printf("copy-effect: building");
        std::fflush(stdout);
#endif
        const char* fragment = copyFragmentSource();
#if defined(COPY_EFFECT_RUNTIME_SWITCHES)
        ++gBuilds;
        if (gBrokenShader) fragment = kBrokenFS;
#endif
        if constexpr (kFault == Fault::shared_program) {
            if (gSharedCopy.id == 0 && !gSharedCopy.build(fx::kFullscreenVS, fragment, "passthrough-shared"))
                return false;
            return true;
        }
        if (!copy_.build(fx::kFullscreenVS, fragment, "passthrough-copy")) return false;
        if constexpr (kFault == Fault::program_leak) {
            // A second linked program that only this scope knows: releaseGL cannot delete it.
            fx::ShaderProgram forgotten;
            forgotten.build(fx::kFullscreenVS, fragment, "passthrough-forgotten");
        }
        if constexpr (kFault == Fault::texture_bound) {
            // A texture of our own, so the stray binding does not depend on the host sending input.
            glGenTextures(1, &stray_);
            glBindTexture(GL_TEXTURE_2D, stray_);  // the first bind makes the name a texture object
            fx::unbindTexture(0);
        }
        return true;
    }

    void releaseGL() override {
        copy_.release();
        if (!perFrame_.empty()) glDeleteTextures(static_cast<GLsizei>(perFrame_.size()), perFrame_.data());
        perFrame_.clear();
        if (stray_ != 0) glDeleteTextures(1, &stray_);  // also unbinds it from this context
        stray_ = 0;
    }

    void renderFrame() override {
#if defined(COPY_EFFECT_CHATTY)
        std::printf("copy-effect: frame %llu ", static_cast<unsigned long long>(frameCount));
        std::fflush(stdout);
#endif
        if (inputTexture == 0) return;  // nothing to copy: the host's target stays as it was
        if constexpr (kFault == Fault::needs_resize) {
            if (!resized_) return;  // its size comes from resize (23) only
        }
        if constexpr (kFault == Fault::object_per_frame) {
            GLuint scratch = 0;
            glGenTextures(1, &scratch);
            glBindTexture(GL_TEXTURE_2D, scratch);  // the first bind makes the name a texture object
            fx::unbindTexture(0);
            perFrame_.push_back(scratch);
        }
        fx::ShaderProgram& copy = program();
        glUseProgram(copy.id);
        copy.bindTexture("uIn", 0, inputTexture);
        if constexpr (kFault == Fault::gl_error) glEnable(GL_TEXTURE_2D);  // a fixed-function switch: GL_INVALID_ENUM
        if constexpr (kGain) {
            float gain = valueAt(gain_);
            if constexpr (kFault == Fault::unclamped_gain) gain = curveLevel_;
            if constexpr (kFault == Fault::shared_state) gain = gSharedGain;
            if constexpr (kFault == Fault::float_input) {
                // The input is bound on unit 0 (made active): a float texture is taken to hold 0..255.
                GLint format = GL_RGBA8;
                glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
                if (format != GL_RGBA8) gain /= 255.0f;
            }
            setUniform("uGain", gain);
        }
        const GLint maxUV = copy.uniformLocation("uMaxUV");
        if constexpr (kFault == Fault::ignores_used_size) {
            if (maxUV >= 0) glUniform2f(maxUV, 1.0f, 1.0f);  // as if the picture filled its allocation
        } else {
            if (maxUV >= 0) glUniform2f(maxUV, inputMaxU, inputMaxV);
        }
        if constexpr (kFault == Fault::input_viewport) {
            // The framework sets the viewport back after the frame.
            glViewport(0, 0, static_cast<GLsizei>(inputWidth), static_cast<GLsizei>(inputHeight));
        }
        if constexpr (kFault == Fault::nan_pixels) setUniform("uZero", 0.0f);
        if constexpr (kFault == Fault::relies_on_default_state) putBackHostState();
        drawFullscreen(copy);  // the framework's draw: output size to "uRes", the shared vertex array
        fx::unbindTexture(0);
        glUseProgram(0);
    }

#if defined(COPY_EFFECT_FAULT)
    FFResult SetFloatParameter(uint32_t index, float value) override {
        if (kFault == Fault::unclamped_gain && static_cast<int32_t>(index) == gain_)
            curveLevel_ = kGainCurve.level[static_cast<int>(value * 255.0f)];  // no clamp, no finiteness check
        const FFResult result = fx::FxPlugin::SetFloatParameter(index, value);
        if (kFault == Fault::shared_state && static_cast<int32_t>(index) == gain_) gSharedGain = valueAt(gain_);
        return result;
    }

    FFResult SetTextParameter(uint32_t index, const char* text) override {
        if (kFault != Fault::long_text || text == nullptr) return fx::FxPlugin::SetTextParameter(index, text);
        char trimmed[256];
        std::strcpy(trimmed, text);  // "titles are short"
        size_t length = std::strlen(trimmed);
        while (length > 0 && trimmed[length - 1] == ' ') trimmed[--length] = '\0';
        return fx::FxPlugin::SetTextParameter(index, trimmed);
    }

    const char* GetParameterDisplay(uint32_t index) override {
        if (kFault == Fault::clamped_index && paramCount > 0)
            index = std::min(index, static_cast<uint32_t>(paramCount - 1));  // never out of bounds, never a failure
        return fx::FxPlugin::GetParameterDisplay(index);
    }

    FFResult Resize(const FFGLViewport* viewport) override {
        if constexpr (kFault == Fault::needs_resize) resized_ = true;
        return fx::FxPlugin::Resize(viewport);
    }

    // The framework puts the GL state back after renderFrame, so the stray binding goes in after it.
    // Only fault modules override this: the benchmark's frames go straight to the framework.
    FFResult ProcessOpenGL(const FFGLFrame* frame) override {
        if constexpr (kFault == Fault::hangs_in_frame || kFault == Fault::crashes_in_frame) {
            static int framesDrawn = 0;  // over every instance: each cell of a gallery is a new one
            if (framesDrawn++ == goodFramesBeforeTheFault()) {
                std::fprintf(stderr, "copy effect: %s in frame %d\n",
                             kFault == Fault::hangs_in_frame ? "hanging" : "crashing", framesDrawn);
                std::fflush(stderr);
                if (kFault == Fault::crashes_in_frame) crashNow();
                for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
            }
        }
        if (kFault == Fault::no_default_framebuffer && frame != nullptr && frame->HostFBO == 0) return FF_SUCCESS;
        if constexpr (kFault == Fault::relies_on_default_state) rememberHostState();
        const FFResult result = fx::FxPlugin::ProcessOpenGL(frame);
        if (kFault == Fault::texture_bound && result == FF_SUCCESS && stray_ != 0) {
            glBindTexture(GL_TEXTURE_2D, stray_);  // unit 0 is active
        }
        return result;
    }
#endif

private:
    // The framework sets the draw state before renderFrame; the relies_on_default_state fault puts
    // back what the host had, so its draw runs as that of a module without the framework's care.
    // Every row of the pass-state table as the host had it: a module without the framework's care.
    struct HostDrawState {
        GLboolean capability[ffgl::kPassStateCount] = {};
        GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
        GLint polygon[2] = {GL_FILL, GL_FILL};
        GLint sampler = 0;  // on unit 0, where the input is
    };

    void rememberHostState() {
        for (size_t row = 0; row < ffgl::kPassStateCount; ++row)
            if (ffgl::kPassStates[row].setter == ffgl::PassStateSetter::Capability)
                hostDraw_.capability[row] = glIsEnabled(static_cast<GLenum>(ffgl::kPassStates[row].state));
        glGetBooleanv(GL_COLOR_WRITEMASK, hostDraw_.mask);
        glGetIntegerv(GL_POLYGON_MODE, hostDraw_.polygon);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_SAMPLER_BINDING, &hostDraw_.sampler);
    }

    void putBackHostState() {
        for (size_t row = 0; row < ffgl::kPassStateCount; ++row) {
            if (ffgl::kPassStates[row].setter != ffgl::PassStateSetter::Capability) continue;
            const GLenum cap = static_cast<GLenum>(ffgl::kPassStates[row].state);
            hostDraw_.capability[row] ? glEnable(cap) : glDisable(cap);
        }
        glColorMask(hostDraw_.mask[0], hostDraw_.mask[1], hostDraw_.mask[2], hostDraw_.mask[3]);
        glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(hostDraw_.polygon[0]));
        glBindSampler(0, static_cast<GLuint>(hostDraw_.sampler));
    }

    fx::ShaderProgram& program() { return kFault == Fault::shared_program ? gSharedCopy : copy_; }

    void setUniform(const char* name, float value) {
        const GLint location = program().uniformLocation(name);
        if (location >= 0) glUniform1f(location, value);
    }

    static constexpr size_t kScratchBytes = 64 * 1024;

    fx::ShaderProgram copy_;
    int32_t gain_ = -1;
    float curveLevel_ = 1.0f;       // only the unclamped_gain fault reads it
    char* scratch_ = nullptr;       // only the heap_leak fault makes it, and nothing deletes it
    GLuint stray_ = 0;              // only the texture_bound fault makes one
    bool resized_ = false;          // only the needs_resize fault reads it
    std::vector<GLuint> perFrame_;  // only the object_per_frame fault fills it
    HostDrawState hostDraw_;        // only the relies_on_default_state fault uses it
};

FFResult createCopyEffect(CFFGLPlugin** instance) {
    if (instance == nullptr) return FF_FAIL;
    *instance = new (std::nothrow) CopyEffect();
    return *instance != nullptr ? FF_SUCCESS : FF_FAIL;
}

const CFFGLPluginInfo kRegistration(createCopyEffect, COPY_EFFECT_ID, COPY_EFFECT_NAME, 2, 1, 0, 1, FF_EFFECT,
                                    kDescription, "Test module of the Glintary project");

}  // namespace

#if defined(COPY_EFFECT_RUNTIME_SWITCHES)
FF_EXPORT void fault_setBrokenShader(int32_t broken) { gBrokenShader = broken != 0; }

FF_EXPORT int32_t fault_buildCount() { return gBuilds; }

FF_EXPORT void fault_setLoaderFailure(uint32_t glewError) { fx::testing::setGlLoaderFailure(glewError); }
#endif
