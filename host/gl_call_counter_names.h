/* The entry points that the GL call counter interposes on directly: every OpenGL 1.0 and 1.1
   function that the 4.1 core profile keeps, i.e. what a plugin links from the system GL library
   (GLEW declares these as plain imports). Newer functions are counted through the
   glXGetProcAddress trampolines. Shared by gl_call_counter_x86_64.S and gl_call_counter.cpp:
   preprocessor content only. */
#ifndef GLINTARY_HOST_GL_CALL_COUNTER_NAMES_H
#define GLINTARY_HOST_GL_CALL_COUNTER_NAMES_H

/* The X() lists are laid out by hand. */
/* clang-format off */

/* Trampolines available for entry points handed out by glXGetProcAddress(ARB). */
#define GLCOUNT_POOL_SIZE 4096
/* Bytes between two trampolines (each is lock incq + jmp, 14 bytes, aligned to 16). */
#define GLCOUNT_POOL_STRIDE 16

#define GLCOUNT_DIRECT_FUNCTIONS(X) \
    X(glCullFace) X(glFrontFace) X(glHint) X(glLineWidth) X(glPointSize) X(glPolygonMode) X(glScissor) \
    X(glTexParameterf) X(glTexParameterfv) X(glTexParameteri) X(glTexParameteriv) X(glTexImage1D) \
    X(glTexImage2D) X(glDrawBuffer) X(glClear) X(glClearColor) X(glClearStencil) X(glClearDepth) \
    X(glStencilMask) X(glColorMask) X(glDepthMask) X(glDisable) X(glEnable) X(glFinish) X(glFlush) \
    X(glBlendFunc) X(glLogicOp) X(glStencilFunc) X(glStencilOp) X(glDepthFunc) X(glPixelStoref) \
    X(glPixelStorei) X(glReadBuffer) X(glReadPixels) X(glGetBooleanv) X(glGetDoublev) X(glGetError) \
    X(glGetFloatv) X(glGetIntegerv) X(glGetString) X(glGetTexImage) X(glGetTexParameterfv) \
    X(glGetTexParameteriv) X(glGetTexLevelParameterfv) X(glGetTexLevelParameteriv) X(glIsEnabled) \
    X(glDepthRange) X(glViewport) \
    X(glDrawArrays) X(glDrawElements) X(glGetPointerv) X(glPolygonOffset) X(glCopyTexImage1D) \
    X(glCopyTexImage2D) X(glCopyTexSubImage1D) X(glCopyTexSubImage2D) X(glTexSubImage1D) \
    X(glTexSubImage2D) X(glBindTexture) X(glDeleteTextures) X(glGenTextures) X(glIsTexture)

/* clang-format on */

#endif
