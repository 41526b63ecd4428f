#include "framework/FxPlugin.h"

#include <GL/glew.h>

#include <cmath>

#include "framework/Clock.h"
#include "framework/GlLoader.h"
#include "framework/GlState.h"
#include "log/Log.h"

namespace fx {

namespace {

// The framebuffer binding and viewport GL had when a call began, so it can hand them back.
struct SavedHostState {
    uint32_t framebuffer = 0;
    FFGLViewport viewport{0, 0, 0, 0};
};

SavedHostState saveHostState(const FFGLViewport& fallbackViewport) {
    SavedHostState saved;
    saved.viewport = FFGLViewport{0, 0, fallbackViewport.width, fallbackViewport.height};
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    saved.framebuffer = static_cast<uint32_t>(framebuffer);
    GLint viewport[4] = {static_cast<GLint>(saved.viewport.x), static_cast<GLint>(saved.viewport.y),
                         static_cast<GLint>(saved.viewport.width), static_cast<GLint>(saved.viewport.height)};
    glGetIntegerv(GL_VIEWPORT, viewport);
    saved.viewport = FFGLViewport{static_cast<uint32_t>(viewport[0]), static_cast<uint32_t>(viewport[1]),
                                  static_cast<uint32_t>(viewport[2]), static_cast<uint32_t>(viewport[3])};
    return saved;
}

// The first frame of an instance steps by one 60th of a second, whatever time has passed.
constexpr float kFirstFrameStep = 1.0f / 60.0f;
// No frame moves the clock by more than a quarter of a second, so a stall does not jump it.
constexpr float kMaxFrameStep = 0.25f;

}  // namespace

FxPlugin::FxPlugin(const PluginDescriptor& desc)
    : CFFGLPlugin(/*supportTopLeftTextureOrientation=*/false), descriptor(desc) {
    bool isSource = descriptor.kind == 1;
    SetMinInputs(isSource ? 0 : 1);
    SetMaxInputs(isSource ? 0 : 1);
    SetTimeSupported(true);
}

FxPlugin::~FxPlugin() = default;

void FxPlugin::textParameterChanged(uint32_t) {}

FFResult FxPlugin::InitGL(const FFGLViewport* viewport) {
    if (viewport != nullptr) currentViewport = *viewport;
    SavedHostState host = saveHostState(currentViewport);

    if (!loadGlEntryPoints()) return FF_FAIL;  // logged by the loader; a later InitGL tries again

    createVertexArray(vertexArray);
    glReady = true;
    glFailed = !buildPrograms();
    if (glFailed) logf("Ovrin %s: GL init failed - output stays clear", descriptor.name);

    resetGlState(host.framebuffer, host.viewport);
    return FF_SUCCESS;
}

FFResult FxPlugin::DeInitGL() {
    if (!glReady) return FF_SUCCESS;  // nothing to release
    GLint current[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, current);
    SavedHostState host =
        saveHostState(FFGLViewport{0, 0, static_cast<uint32_t>(current[2]), static_cast<uint32_t>(current[3])});

    releaseGL();
    deleteVertexArray(vertexArray);
    resetGlState(host.framebuffer, host.viewport);
    glReady = false;  // glFailed keeps its value until the next InitGL
    return FF_SUCCESS;
}

FFResult FxPlugin::ProcessOpenGL(const FFGLFrame* frame) {
    if (frame == nullptr || !glReady) return FF_FAIL;

    hostFramebuffer = frame->HostFBO;
    outputWidth = static_cast<int32_t>(currentViewport.width);
    outputHeight = static_cast<int32_t>(currentViewport.height);
    if (outputWidth <= 0 || outputHeight <= 0) return FF_FAIL;  // no area: clock and inputs untouched

    inputTexture = 0;
    inputWidth = 0;
    inputHeight = 0;
    inputMaxU = 1.0f;
    inputMaxV = 1.0f;
    if (frame->numInputTextures > 0 && frame->inputTextures != nullptr && frame->inputTextures[0] != nullptr) {
        const FFGLTexture& input = *frame->inputTextures[0];
        inputTexture = input.Handle;
        inputWidth = input.Width;
        inputHeight = input.Height;
        // The used fraction of the allocated storage: the texture coordinate of the picture's edge.
        if (input.HardwareWidth != 0)
            inputMaxU = static_cast<float>(input.Width) / static_cast<float>(input.HardwareWidth);
        if (input.HardwareHeight != 0)
            inputMaxV = static_cast<float>(input.Height) / static_cast<float>(input.HardwareHeight);
    }

    advanceClock();

    glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer);
    glViewport(static_cast<GLint>(currentViewport.x), static_cast<GLint>(currentViewport.y), outputWidth, outputHeight);
    prepareDrawState();  // the clear below and every pass of renderFrame rely on it
    if (glFailed) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);  // a failed build shows transparent black
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        renderFrame();
    }
    resetGlState(hostFramebuffer, currentViewport);
    ++frameCount;
    return FF_SUCCESS;
}

FFResult FxPlugin::Resize(const FFGLViewport* viewport) {
    // No GL call: targets follow the new output size on the next frame.
    if (viewport != nullptr) currentViewport = *viewport;
    return FF_SUCCESS;
}

FFResult FxPlugin::SetTime(double seconds) {
    hostTime = seconds;  // kept for effects; the frame clock follows real time
    return FF_SUCCESS;
}

void FxPlugin::SetBeatInfo(float newBpm, float phase) {
    if (std::isfinite(newBpm) && newBpm > 1.0f && newBpm < 1000.0f) bpm = newBpm;
    if (std::isfinite(phase)) {
        // Fractional part: -0.25 becomes 0.75. From 2^23 on a float has no fraction left.
        barPhase = std::fabs(phase) >= 8388608.0f ? 0.0f : phase - std::floor(phase);
    }
}

void FxPlugin::advanceClock() {
    double now = nowSeconds();
    float step = kFirstFrameStep;
    if (lastClock >= 0.0) {
        float elapsed = static_cast<float>(now - lastClock);
        step = elapsed < 0.0f ? 0.0f : (elapsed > kMaxFrameStep ? kMaxFrameStep : elapsed);
    }
    lastClock = now;
    deltaTime = step;
    time += static_cast<double>(step);  // single-precision steps, accumulated in double

    float quarters = 4.0f * barPhase;
    float whole = std::floor(quarters);
    int32_t quarter = static_cast<int32_t>(whole) & 3;
    float fraction = quarters - whole;
    beatChanged = frameCount != 0 && quarter != lastQuarter;
    if (beatChanged) beatCount += 1.0;
    lastQuarter = quarter;
    beatFraction = fraction;
    beatPosition = static_cast<double>(fraction) + beatCount;
}

}  // namespace fx
