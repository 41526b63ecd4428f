# Third-party pieces, all from Debian packages.
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL GLX)
find_package(Threads REQUIRED)

# GLEW is linked statically into the plugin modules, so a module carries its own copy of the
# entry-point table and needs no GLEW shared library at load time.
find_path(GLEW_INCLUDE_DIR GL/glew.h REQUIRED)
find_library(GLEW_STATIC_LIBRARY NAMES libGLEW.a REQUIRED)
add_library(glew_static STATIC IMPORTED GLOBAL)
set_target_properties(glew_static PROPERTIES
  IMPORTED_LOCATION ${GLEW_STATIC_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${GLEW_INCLUDE_DIR}
  INTERFACE_COMPILE_DEFINITIONS GLEW_STATIC
  INTERFACE_LINK_LIBRARIES "OpenGL::GL;OpenGL::GLX")
