// Texture-unit housekeeping after a pass.
#pragma once

#include <GL/glew.h>

namespace fx {

// Leaves no 2D texture bound on unit `unit` (zero-based) and unit 0 active afterwards.
void unbindTexture(GLuint unit);

// Leaves no sampler object bound on units 0 to count - 1, so every texture is sampled with its own
// filter and wrap modes. One call per unit.
void unbindSamplers(GLuint count);

}  // namespace fx
