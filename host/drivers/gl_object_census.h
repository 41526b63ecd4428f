// Which GL objects are alive in the current context, found by asking glIsProgram, glIsShader,
// glIsTexture, glIsFramebuffer, glIsRenderbuffer, glIsVertexArray and glIsBuffer about every name
// from 1 up to a bound. A host takes one census before a plugin runs and one after it has
// destroyed every instance: whatever the second has and the first has not, the plugin left behind.
#pragma once

#include "host/gl_api.h"

#include <string>
#include <vector>

namespace host {
class GlContext;
}

namespace host::drivers {

struct GlObjectCensus {
    std::vector<GLuint> programs, shaders, textures, framebuffers, renderbuffers, vertexArrays, buffers;

    size_t total() const;
    // "2 programs (3, 7), 1 vertex array (1)"; "none" when empty.
    std::string describe() const;
};

// The objects of `after` that `before` did not have.
GlObjectCensus newObjects(const GlObjectCensus& before, const GlObjectCensus& after);

class GlObjectScanner {
public:
    // Loads the seven glIs* entry points and the ones the probe needs from the context (which
    // must be current); false and *error naming the first missing one on failure.
    bool load(GlContext& context, std::string* error);

    // Scans names 1 .. max(nameLimit, probe) of every kind, where probe is a name the context
    // hands out right now (created and deleted again): a driver that never reuses names hands out
    // one above every name it ever gave, and one that reuses the lowest free name keeps the live
    // ones below nameLimit unless more than nameLimit objects of one kind are alive. The probe
    // leaves the context's bindings as they were (it binds nothing).
    GlObjectCensus take(GLuint nameLimit = 4096) const;

private:
    PFNGLISPROGRAMPROC isProgram_ = nullptr;
    PFNGLISSHADERPROC isShader_ = nullptr;
    PFNGLISTEXTUREPROC isTexture_ = nullptr;
    PFNGLISFRAMEBUFFERPROC isFramebuffer_ = nullptr;
    PFNGLISRENDERBUFFERPROC isRenderbuffer_ = nullptr;
    PFNGLISVERTEXARRAYPROC isVertexArray_ = nullptr;
    PFNGLISBUFFERPROC isBuffer_ = nullptr;
    PFNGLCREATESHADERPROC createShader_ = nullptr;
    PFNGLDELETESHADERPROC deleteShader_ = nullptr;
    PFNGLGENTEXTURESPROC genTextures_ = nullptr;
    PFNGLDELETETEXTURESPROC deleteTextures_ = nullptr;
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers_ = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers_ = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers_ = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers_ = nullptr;
    PFNGLGENVERTEXARRAYSPROC genVertexArrays_ = nullptr;
    PFNGLDELETEVERTEXARRAYSPROC deleteVertexArrays_ = nullptr;
    PFNGLGENBUFFERSPROC genBuffers_ = nullptr;
    PFNGLDELETEBUFFERSPROC deleteBuffers_ = nullptr;
};

}  // namespace host::drivers
