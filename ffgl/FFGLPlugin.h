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

    // Virtual operations, each with the plugMain function code that reaches it. Hosts call only
    // plugMain, which is built with this class, so the declaration order is no interface.
    virtual FFResult InitGL(const FFGLViewport* viewport);                // code 18
    virtual FFResult DeInitGL();                                          // code 19
    virtual const char* GetParameterDisplay(uint32_t index);              // code 7
    virtual FFResult SetFloatParameter(uint32_t index, float value);      // code 8
    virtual FFResult SetTextParameter(uint32_t index, const char* text);  // code 8
    virtual float GetFloatParameter(uint32_t index);                      // code 9
    virtual const char* GetTextParameter(uint32_t index);                 // code 9
    virtual FFResult ProcessOpenGL(const FFGLFrame* frame);               // code 17
    virtual FFResult SetTime(double seconds);                             // code 20
    virtual void SetBeatInfo(float bpm, float barPhase);                  // code 38
    virtual void SetHostInfo(const char* name, const char* version);      // code 39
    virtual void SetSampleRate(uint32_t rate);                            // code 40
    virtual uint32_t GetInputStatus(uint32_t index);                      // code 16
    virtual const char* GetShortName();                                   // code 33
    virtual FFResult Connect();                                           // code 21
    virtual FFResult Disconnect();                                        // code 22
    virtual FFResult Resize(const FFGLViewport* viewport);                // code 23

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
