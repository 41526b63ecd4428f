/*
 * Supplies the fallback behaviour a plugin gets for each operation it does not override. Parameter
 * setters and rendering fail, while lifecycle steps and optional host information are accepted
 * without effect beyond the stored viewport and connect state. A plugin with parameters or output
 * must therefore override the matching operations.
 */
#include "ffgl/FFGLPlugin.h"

CFFGLPlugin::CFFGLPlugin(bool supportTopLeftTextureOrientation) {
    SetTopLeftTextureOrientationSupported(supportTopLeftTextureOrientation);
}

FFResult CFFGLPlugin::InitGL(const FFGLViewport* viewport) {
    if (viewport != nullptr) currentViewport = *viewport;
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::DeInitGL() { return FF_SUCCESS; }

const char* CFFGLPlugin::GetParameterDisplay(uint32_t) { return ""; }

FFResult CFFGLPlugin::SetFloatParameter(uint32_t, float) { return FF_FAIL; }

FFResult CFFGLPlugin::SetTextParameter(uint32_t, const char*) { return FF_FAIL; }

float CFFGLPlugin::GetFloatParameter(uint32_t) { return 0.0f; }

const char* CFFGLPlugin::GetTextParameter(uint32_t) { return ""; }

FFResult CFFGLPlugin::ProcessOpenGL(const FFGLFrame*) { return FF_FAIL; }

FFResult CFFGLPlugin::SetTime(double) { return FF_SUCCESS; }

void CFFGLPlugin::SetBeatInfo(float, float) {}

void CFFGLPlugin::SetHostInfo(const char*, const char*) {}

void CFFGLPlugin::SetSampleRate(uint32_t) {}

// With a maximum of 2 inputs, indices 0 and 1 count as in use and 2 fails.
uint32_t CFFGLPlugin::GetInputStatus(uint32_t index) { return index < GetMaxInputs() ? FF_INPUT_IN_USE : FF_FAIL; }

const char* CFFGLPlugin::GetShortName() { return nullptr; }

FFResult CFFGLPlugin::Connect() {
    // plugMain reads this flag before each frame and at destruction, so overrides should call the
    // base version.
    connected_ = true;
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::Disconnect() {
    connected_ = false;
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::Resize(const FFGLViewport* viewport) {
    if (viewport != nullptr) currentViewport = *viewport;
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::EnableTopLeftTextureOrientation() {
    // Support is announced through the constructor, before the host can enable it.
    if (!IsTopLeftTextureOrientationSupported()) return FF_FAIL;
    topLeftEnabled_ = true;
    return FF_SUCCESS;
}
