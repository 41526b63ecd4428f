// GLSL text constants of the framework.
#pragma once

namespace fx {

// Complete fullscreen-triangle vertex stage, beginning with its own "#version 410 core" line.
// Attribute-less: draw 3 vertices with an empty vertex array bound. Outputs vUV (y up) and
// vPix (pixels, y down) and reads the uniform vec2 uRes, the target size in pixels.
extern const char* const kFullscreenVS;

// Shared GLSL functions (hash11, hash12, hash22, hash32, vnoise, fbm, hsv2rgb, luma, sdSeg):
// no version line, no uniforms, inputs, outputs or main; it begins with a newline. A fragment
// source is a version line, this text, then a fragment body.
extern const char* const kGlslLibrary;

}  // namespace fx
