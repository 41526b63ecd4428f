// The nine functions of the shared GLSL library, in float32.
//
// All programs of the effect are assembled from this library; the model's programs call these
// functions exactly where docs/effect-formulas.md says the GLSL calls them.
#pragma once

#include "tests/model/vec.h"

namespace model {

// Pseudo-random float in [0, 1) from one float.
float hash11(float p);
// Pseudo-random float in [0, 1) from a 2D point.
float hash12(Vec2 p);
// Two pseudo-random floats in [0, 1) from a 2D point.
Vec2 hash22(Vec2 p);
// Three pseudo-random floats in [0, 1) from a 2D point (note the y, x, z swizzle in step 2).
Vec3 hash32(Vec2 p);
// Value noise in [0, 1): hash12 at the four lattice corners, blended with a cubic ease.
float vnoise(Vec2 p);
// Fractal noise: up to six octaves of vnoise (oct <= 0 gives 0, oct >= 6 gives six octaves).
float fbm(Vec2 p, int oct);
// HSV to RGB; the hue is in turns (1.0 = full turn). A value above 1 scales the colour above 1.
Vec3 hsv2rgb(Vec3 c);
// Rec. 709 luma: dot(c, (0.2126, 0.7152, 0.0722)).
float luma(Vec3 c);
// Distance from p to the segment a..b (a zero-length segment gives the distance to a).
float sdSeg(Vec2 p, Vec2 a, Vec2 b);

// The luma weights, shared by luma(), the blur's bright-pass and the final program.
constexpr Vec3 kLumaWeights{0.2126f, 0.7152f, 0.0722f};

}  // namespace model
