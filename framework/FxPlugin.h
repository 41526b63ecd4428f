// fx::FxPlugin: the base class between the FFGL layer and an effect. It owns one instance's state,
// answers the host's lifecycle, frame and parameter calls, keeps the frame clock and the value
// store, and calls down into the effect through four hooks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ffgl/FFGLPlugin.h"
#include "framework/PluginDescriptor.h"

namespace fx {

struct ShaderProgram;

class FxPlugin : public CFFGLPlugin {
public:
    explicit FxPlugin(const PluginDescriptor& descriptor);
    ~FxPlugin() override;  // frees memory only; GL objects are gone by DeInitGL

    FxPlugin(const FxPlugin&) = delete;
    FxPlugin& operator=(const FxPlugin&) = delete;

    // Operations the host reaches through plugMain, in their vtable order.
    FFResult InitGL(const FFGLViewport* viewport) override;
    FFResult DeInitGL() override;
    const char* GetParameterDisplay(uint32_t index) override;
    FFResult SetFloatParameter(uint32_t index, float value) override;
    FFResult SetTextParameter(uint32_t index, const char* text) override;
    float GetFloatParameter(uint32_t index) override;
    const char* GetTextParameter(uint32_t index) override;
    FFResult ProcessOpenGL(const FFGLFrame* frame) override;
    FFResult SetTime(double seconds) override;
    void SetBeatInfo(float bpm, float barPhase) override;
    FFResult Resize(const FFGLViewport* viewport) override;

    // Hooks an effect implements, in their vtable order.
    virtual bool buildPrograms() = 0;                   // from InitGL, context current; false keeps output clear
    virtual void releaseGL() = 0;                       // from DeInitGL whenever GL was initialised
    virtual void renderFrame() = 0;                     // once per frame; may leave any GL state behind
    virtual void textParameterChanged(uint32_t index);  // a text parameter got a new value

    // Draws the attribute-less fullscreen triangle with `program` in use, sending the output size
    // to its "uRes". The caller has selected the program and bound target and textures.
    void drawFullscreen(ShaderProgram& program);

protected:
    // Registration, from the effect's constructor only. Each returns the (first) index it created.
    int32_t addFloatParam(const char* name, float defaultValue, float minimum, float maximum,
                          const char* group = nullptr);
    int32_t addOptionParam(const char* name, const std::vector<std::string>& labels, int defaultPosition,
                           const char* group = nullptr);
    int32_t addColorParam(const char* name, float red, float green, float blue, const char* group = nullptr);
    // Hands out the next index with a value slot; registering the record is the caller's job.
    int32_t addValueSlot(uint32_t type, float defaultValue);

    // The value at `index`, or 0 for an index outside the store.
    float valueAt(int32_t index) const;

public:
    // Frame fields the effect reads (and never writes).
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
    double time = 0.0;
    float deltaTime = 0.0f;
    float bpm = 120.0f;
    float barPhase = 0.0f;
    float beatFraction = 0.0f;
    double beatPosition = 0.0;
    double beatCount = 0.0;
    bool beatChanged = false;
    int32_t lastQuarter = 0;
    uint64_t frameCount = 0;
    uint32_t inputTexture = 0;
    uint32_t inputWidth = 0;
    uint32_t inputHeight = 0;
    float inputMaxU = 1.0f;
    float inputMaxV = 1.0f;
    uint32_t hostFramebuffer = 0;
    uint32_t vertexArray = 0;
    PluginDescriptor descriptor;

    // The value store: one entry per parameter index in every list.
    std::vector<float> values;
    std::vector<std::string> textValues;
    std::vector<uint8_t> textParams;
    std::string displayText;
    int32_t paramCount = 0;

    double lastClock = -1.0;
    double hostTime = 0.0;
    bool glReady = false;
    bool glFailed = false;

private:
    void advanceClock();
};

}  // namespace fx
