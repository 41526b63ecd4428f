// The host's side of the program tests, through the host's own GL table (host/gl_api.h): the
// headless context, the host framebuffer that every draw sequence must hand back, texture
// uploads, read-back and the context-contract check. No GL header is included here.
#pragma once

#include <string>
#include <vector>

#include "tests/model/sampling.h"
#include "tests/programs/gpu_program.h"

namespace progtest {

// Creates the headless context, loads the host's table and the toolkit's entry points, and
// creates the host framebuffer (bound, with its viewport). Empty on success, else the reason.
std::string openContext();
void closeContext();
bool contextOpen();

// A 2D texture with level 0 only, uploaded from a model image (row 0 = bottom). Rgba8 stores
// round(v * 255), so pass values that are already k / 255 (model::quantizeRgba8); Rgba16F is
// uploaded from floats, so pass values that are already halves (model::quantizeHalf) for an
// exact upload. Leaves unit 0 active with no texture bound.
unsigned uploadTexture(const model::Image& image, Format format, bool linear, bool repeat = false);
void deleteTexture(unsigned texture);

// Owns one uploaded texture and deletes it when it goes out of scope (context still current).
class ScopedTexture {
public:
    explicit ScopedTexture(unsigned texture = 0) : texture_(texture) {}
    ~ScopedTexture() { deleteTexture(texture_); }
    ScopedTexture(const ScopedTexture&) = delete;
    ScopedTexture& operator=(const ScopedTexture&) = delete;
    unsigned id() const { return texture_; }

private:
    unsigned texture_;
};

// The whole colour attachment of `framebuffer` read back as floats, row 0 = bottom.
model::Image readFramebuffer(unsigned framebuffer, int width, int height);

// Binds the host framebuffer with its viewport, as a host expects to find them after a plugin's
// draw sequence, and returns the context-contract violations (empty when the state is clean).
std::vector<std::string> handBackAndCheckContract();

}  // namespace progtest
