// GLSL fragment bodies of the Glintary effect.
//
// Each body begins with a newline and has no version line. A program's fragment source is
// kVersionLine + fx::kGlslLibrary + body, concatenated with nothing in between; its vertex
// stage is fx::kFullscreenVS.
#pragma once

namespace glintary {

// The version line that opens every fragment source (18 characters, ending in a newline).
inline constexpr char kVersionLine[] = "#version 410 core\n";

// "glintary-cell": averages the input into the cell map, one texel per dot cell.
extern const char* const kCellFS;

// "glintary-blur": one direction of the 9-tap Gaussian bloom blur, optional bright-pass.
extern const char* const kBlurFS;

// "glintary-rays": radial light rays from the bloom texture towards a centre point.
extern const char* const kRaysFS;

// "glintary-final": dots, sparkles, rim light, glow, halo, mix and premultiplied output.
extern const char* const kFinalFS;

}  // namespace glintary
