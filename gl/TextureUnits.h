// Texture-unit housekeeping after a pass.
#pragma once

#include <GL/glew.h>

namespace fx {

// Leaves no 2D texture bound on unit `unit` (zero-based) and unit 0 active afterwards.
void unbindTexture(GLuint unit);

}  // namespace fx
