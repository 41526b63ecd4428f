// The GL state operations of the framework: the shared vertex array and the state reset that
// hands the host its context back after every call that touches GL.
#pragma once

#include <cstdint>

#include "ffgl/FFGLTypes.h"

namespace fx {

// Creates one vertex array name into `handle` when it is 0; otherwise makes no GL call.
void createVertexArray(uint32_t& handle);

// Deletes the vertex array when `handle` is not 0 and sets it to 0; on 0 makes no GL call.
void deleteVertexArray(uint32_t& handle);

// Binds `framebuffer` with `viewport` and returns every binding the framework touches to the GL
// default: no program, vertex array 0, no buffer on the array and pixel targets, no 2D texture on
// units 0-7, unit 0 active, blending off with (ONE, ZERO) and FUNC_ADD, face culling off.
void resetGlState(uint32_t framebuffer, const FFGLViewport& viewport);

// Before anything is drawn: every state of the pass-state table (ffgl/FFGLPassState.h) put to its
// GL default, whatever the host left: the tests and culling off, polygons filled, all four colour
// channels written, no sampler object on units 0-7. No pass changes them afterwards, so the host
// gets them back as defaults without another call, as the contract asks.
void prepareDrawState();

}  // namespace fx
