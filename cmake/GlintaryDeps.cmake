# Third-party pieces, all from Debian packages.
# CLI11 and nlohmann-json: header-only, from Debian's libcli11-dev and nlohmann-json3-dev. The
# Windows build must not see /usr/include itself (glibc's headers would shadow mingw-w64's), so
# it gets a folder of its own holding copies of just those two libraries.
function(glintary_header_only_libraries)
  add_library(glintary_header_libs INTERFACE)
  add_library(glintary::header_libs ALIAS glintary_header_libs)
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

# The live window's libraries on Windows, compiled here as static libraries from the sources of
# Debian's source packages (scripts/build-windows.sh unpacks them): GLFW (its Win32 and WGL parts)
# and Dear ImGui with its GLFW and OpenGL 3 backends and its std::string helpers, the pieces that
# Debian's libimgui.a holds on Linux. Both are left out when their folders are not given; then the
# live window is not built.
function(glintary_window_libraries_from_sources)
  set(GLINTARY_GLFW_SOURCE_DIR "" CACHE PATH "Unpacked GLFW source package (the folder holding src/win32_window.c)")
  set(GLINTARY_IMGUI_SOURCE_DIR "" CACHE PATH "Unpacked Dear ImGui source package (the folder holding imgui.cpp)")
  set(glfw ${GLINTARY_GLFW_SOURCE_DIR})
  set(imgui ${GLINTARY_IMGUI_SOURCE_DIR})
  if(NOT GLINTARY_LIVE)
    return()
  endif()
  if(NOT EXISTS "${glfw}/src/win32_window.c" OR NOT EXISTS "${imgui}/backends/imgui_impl_opengl3.cpp")
    return()  # tools/live says what is missing
  endif()
  # GLFW 3.3: the shared sources, the Win32 platform, and the context back ends it picks from at
  # run time (WGL for us; EGL and OSMesa are only loaded when asked for).
  add_library(glfw_static STATIC
    ${glfw}/src/context.c ${glfw}/src/init.c ${glfw}/src/input.c ${glfw}/src/monitor.c
    ${glfw}/src/vulkan.c ${glfw}/src/window.c
    ${glfw}/src/win32_init.c ${glfw}/src/win32_joystick.c ${glfw}/src/win32_monitor.c
    ${glfw}/src/win32_thread.c ${glfw}/src/win32_time.c ${glfw}/src/win32_window.c
    ${glfw}/src/wgl_context.c ${glfw}/src/egl_context.c ${glfw}/src/osmesa_context.c)
  target_compile_definitions(glfw_static PRIVATE _GLFW_WIN32 UNICODE _UNICODE)
  target_include_directories(glfw_static SYSTEM PUBLIC ${glfw}/include)
  target_link_libraries(glfw_static PUBLIC gdi32)
  target_compile_options(glfw_static PRIVATE -w)

  add_library(imgui_static STATIC
    ${imgui}/imgui.cpp ${imgui}/imgui_draw.cpp ${imgui}/imgui_tables.cpp ${imgui}/imgui_widgets.cpp
    ${imgui}/backends/imgui_impl_glfw.cpp ${imgui}/backends/imgui_impl_opengl3.cpp
    ${imgui}/misc/cpp/imgui_stdlib.cpp)
  # As Linux includes them: <imgui.h>, <imgui_stdlib.h> and <backends/...>.
  target_include_directories(imgui_static SYSTEM PUBLIC ${imgui} ${imgui}/misc/cpp)
  # imm32: ImGui places the input method's window at the text cursor.
  target_link_libraries(imgui_static PUBLIC glfw_static OpenGL::GL imm32)
  target_compile_options(imgui_static PRIVATE -w)
endfunction()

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
  glintary_window_libraries_from_sources()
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
