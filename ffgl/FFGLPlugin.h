// The base of every plugin instance: the virtual operations that plugMain turns host calls into,
// the current viewport and the connect state.
#pragma once

#include <cstdint>

#include "ffgl/FFGLPluginManager.h"
#include "ffgl/FFGLTypes.h"

class CFFGLPlugin : public CFFGLPluginManager {
public:
    explicit CFFGLPlugin(bool supportTopLeftTextureOrientation);
    ~CFFGLPlugin() override = default;

    // Virtual operations, declared in the order of their vtable slots (the destructor holds 0 and 1).
    virtual FFResult InitGL(const FFGLViewport* viewport);                // 2, code 18
    virtual FFResult DeInitGL();                                          // 3, code 19
    virtual const char* GetParameterDisplay(uint32_t index);              // 4, code 7
    virtual FFResult SetFloatParameter(uint32_t index, float value);      // 5, code 8
    virtual FFResult SetTextParameter(uint32_t index, const char* text);  // 6, code 8
    virtual float GetFloatParameter(uint32_t index);                      // 7, code 9
    virtual const char* GetTextParameter(uint32_t index);                 // 8, code 9
    virtual FFResult ProcessOpenGL(const FFGLFrame* frame);               // 9, code 17
    virtual FFResult SetTime(double seconds);                             // 10, code 20
    virtual void SetBeatInfo(float bpm, float barPhase);                  // 11, code 38
    virtual void SetHostInfo(const char* name, const char* version);      // 12, code 39
    virtual void SetSampleRate(uint32_t rate);                            // 13, code 40
    virtual uint32_t GetInputStatus(uint32_t index);                      // 14, code 16
    virtual const char* GetShortName();                                   // 15, code 33
    virtual FFResult Connect();                                           // 16, code 21
    virtual FFResult Disconnect();                                        // 17, code 22
    virtual FFResult Resize(const FFGLViewport* viewport);                // 18, code 23

    bool IsConnected() const { return connected_; }
    // Set by the host through code 49 when the plugin announced top-left textures.
    bool IsTopLeftTextureOrientationEnabled() const { return topLeftEnabled_; }
    FFResult EnableTopLeftTextureOrientation();

protected:
    FFGLViewport currentViewport{0, 0, 0, 0};

private:
    bool connected_ = false;
    bool topLeftEnabled_ = false;
};
