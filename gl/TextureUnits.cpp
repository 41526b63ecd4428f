#include "gl/TextureUnits.h"

namespace fx {

void unbindTexture(GLuint unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Unit 0 is the active unit everyone else expects.
    glActiveTexture(GL_TEXTURE0);
}

void unbindSamplers(GLuint count) {
    for (GLuint unit = 0; unit < count; ++unit) glBindSampler(unit, 0);  // multi-bind is newer than 4.1
}

}  // namespace fx
