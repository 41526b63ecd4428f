// The fullscreen draw of fx::FxPlugin.
#include <GL/glew.h>

#include "framework/FxPlugin.h"
#include "gl/ShaderProgram.h"

namespace fx {

void FxPlugin::drawFullscreen(ShaderProgram& program) {
    GLint resolution = program.uniformLocation("uRes");
    if (resolution >= 0)  // always the output size, whatever target is bound
        glUniform2f(resolution, static_cast<float>(outputWidth), static_cast<float>(outputHeight));
    glBindVertexArray(vertexArray);    // core profile draws need a vertex array; ours is empty
    glDrawArrays(GL_TRIANGLES, 0, 3);  // one triangle covers the viewport; positions from gl_VertexID
    glBindVertexArray(0);
}

}  // namespace fx
