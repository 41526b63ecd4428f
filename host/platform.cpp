// Platform-independent parts of the platform interface.
#include "host/platform.h"

#include <GL/glcorearb.h>

namespace host {

std::string GlContext::description() {
    auto getString = reinterpret_cast<PFNGLGETSTRINGPROC>(procAddress("glGetString"));
    if (!getString) return "(glGetString unavailable)";
    auto text = [&](GLenum name) {
        const GLubyte* s = getString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(GL_VERSION) + ", " + text(GL_RENDERER);
}

}  // namespace host
