# Third-party pieces, all from Debian packages.
# CLI11 and nlohmann-json: header-only, from Debian's libcli11-dev and nlohmann-json3-dev. The
# Windows build must not see /usr/include itself (glibc's headers would shadow mingw-w64's), so
# it gets a folder of its own holding copies of just those two libraries.
function(glintary_header_only_libraries)
  add_library(glintary_header_libs INTERFACE)
  if(WIN32)
    set(dir ${CMAKE_BINARY_DIR}/header-only-include)
    foreach(lib CLI nlohmann)
      if(NOT EXISTS /usr/include/${lib})
        message(FATAL_ERROR "/usr/include/${lib} is missing: scripts/install-deps.sh installs it")
      endif()
      file(COPY /usr/include/${lib} DESTINATION ${dir})
    endforeach()
    target_include_directories(glintary_header_libs SYSTEM INTERFACE ${dir})
  endif()
endfunction()
glintary_header_only_libraries()

if(WIN32)
  # The mingw-w64 cross build (cmake/toolchain-mingw64.cmake): OPENGL32 from the mingw-w64 import
  # libraries, and GLEW compiled here from the sources of Debian's GLEW source package
  # (scripts/build-windows.sh fetches them with `apt-get source glew`).
  find_package(OpenGL REQUIRED COMPONENTS OpenGL)
  find_package(Threads REQUIRED)
  set(GLINTARY_GLEW_SOURCE_DIR "" CACHE PATH "Unpacked GLEW source package (the folder holding src/glew.c)")
  if(NOT EXISTS "${GLINTARY_GLEW_SOURCE_DIR}/src/glew.c")
    message(FATAL_ERROR "GLINTARY_GLEW_SOURCE_DIR must name GLEW's sources (src/glew.c): "
                        "scripts/build-windows.sh fetches them")
  endif()
  set(GLEW_INCLUDE_DIR ${GLINTARY_GLEW_SOURCE_DIR}/include)
  # Static, like on Linux: each module carries its own entry-point table.
  add_library(glew_static STATIC ${GLINTARY_GLEW_SOURCE_DIR}/src/glew.c)
  target_include_directories(glew_static SYSTEM PUBLIC ${GLEW_INCLUDE_DIR})
  target_compile_definitions(glew_static PUBLIC GLEW_STATIC)
  target_link_libraries(glew_static PUBLIC OpenGL::GL)
  # Third-party code: compiled without our warning flags.
  target_compile_options(glew_static PRIVATE -w)
  return()
endif()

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
