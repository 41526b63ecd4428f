// Hostile parameter values: automation gone wrong, a MIDI mapping with the wrong scale, a host
// that sends whatever a float can hold. Every frame, every parameter gets a new value drawn from
// its declared range, its edges, far outside it (magnitudes up to 1e30 and the float limit), NaN,
// the infinities, zero and tiny values. The report says whether any frame failed, broke the GL
// context contract (GL errors included) or left a non-finite pixel in a float framebuffer.
#pragma once

#include "host/gl_api.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace host {
class HostSession;
}

namespace host::drivers {

// A parameter as a host sees it before it sends values.
struct ParameterRange {
    uint32_t index = 0;
    std::string name;
    float min = 0.0f, max = 1.0f;  // options: 0 .. element count - 1
};

// Every parameter of the module that takes a float (text and file parameters are left out).
std::vector<ParameterRange> floatParameters(HostSession& session);

// One hostile value for a parameter of range [min, max].
float hostileValue(std::mt19937& random, float min, float max);

struct HostileOptions {
    int frames = 100;
    uint32_t seed = 1;
    int width = 64, height = 36;
    GLenum framebufferFormat = GL_RGBA32F;  // GL_RGBA8 or GL_RGBA32F
    // When not empty, only these FFGL indices get hostile values; the others keep their defaults.
    std::vector<uint32_t> onlyParameters;
};

struct HostileReport {
    int frames = 0;
    int failedFrames = 0;                 // frames or parameter calls not answered FF_SUCCESS
    std::vector<std::string> violations;  // GL context contract, first 20 with the frame number
    size_t violationCount = 0;
    size_t nonFinitePixels = 0;  // pixels with a NaN or infinite channel (float framebuffers)
    int poisonedFrames = 0;
    std::string firstPoisonedFrame;  // "frame 3: Dot Size=1e+30, ..." for the first such frame
};

// Creates one instance of options.width x options.height on the session, drives it and destroys it.
// The session's context must be current.
HostileReport runHostileValues(HostSession& session, const HostileOptions& options);

}  // namespace host::drivers
