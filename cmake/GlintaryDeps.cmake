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

# The live window's MIDI and OSC libraries on Windows, compiled here from the sources of Debian's
# source packages rtmidi and liblo (scripts/build-windows.sh unpacks them), as pkg-config's
# librtmidi and liblo are on Linux: rtmidi_static (RtMidi with its WinMM API; MIT, so linked in) and
# lo_shared (liblo with its server thread, as the DLL liblo-<major>.dll beside the programs: liblo
# is LGPL-2.1+, and a DLL lets users replace it with a build of their own). Left out when their
# folders are not given; then the live window is built without MIDI and OSC.
function(glintary_control_libraries_from_sources)
  set(GLINTARY_RTMIDI_SOURCE_DIR "" CACHE PATH "Unpacked RtMidi source package (the folder holding RtMidi.cpp)")
  set(GLINTARY_LIBLO_SOURCE_DIR "" CACHE PATH "Unpacked liblo source package (the folder holding src/server.c)")
  set(rtmidi ${GLINTARY_RTMIDI_SOURCE_DIR})
  set(lo ${GLINTARY_LIBLO_SOURCE_DIR})
  if(NOT GLINTARY_LIVE)
    return()
  endif()
  if(NOT EXISTS "${rtmidi}/RtMidi.cpp" OR NOT EXISTS "${lo}/src/server.c")
    message(STATUS "No GLINTARY_RTMIDI_SOURCE_DIR and GLINTARY_LIBLO_SOURCE_DIR: glintary-live is built "
                   "without MIDI and OSC (scripts/build-windows.sh fetches them)")
    return()
  endif()

  add_library(rtmidi_static STATIC ${rtmidi}/RtMidi.cpp)
  target_compile_definitions(rtmidi_static PRIVATE __WINDOWS_MM__)
  # <RtMidi.h> and <rtmidi/RtMidi.h> both, as on Linux, where pkg-config adds /usr/include/rtmidi
  # beside /usr/include.
  set(rtmidi_include ${CMAKE_BINARY_DIR}/rtmidi-include)
  file(COPY ${rtmidi}/RtMidi.h DESTINATION ${rtmidi_include}/rtmidi)
  target_include_directories(rtmidi_static SYSTEM PUBLIC ${rtmidi} ${rtmidi_include})
  target_link_libraries(rtmidi_static PUBLIC winmm)
  target_compile_options(rtmidi_static PRIVATE -w)

  # liblo's own templates (its cmake/config.h.in, lo/lo.h.in and lo/lo_endian.h.in) with the answers
  # its CMake build finds for mingw-w64 on x86_64: select() and no poll(), no getifaddrs() or
  # inet_pton() (Windows' interface and address code paths instead), no IPv6, little-endian. Threads
  # are pthreads from the posix thread model, linked statically like everywhere in this build
  # (liblo's Win32 thread path relies on a hand-initialised CRITICAL_SECTION).
  file(STRINGS ${lo}/configure.ac ac_init REGEX "^AC_INIT\\(\\[liblo\\]")
  string(REGEX MATCH "[0-9]+\\.[0-9]+" PACKAGE_VERSION "${ac_init}")
  set(libtool_version "")
  foreach(part lt_current lt_revision lt_age)
    file(STRINGS ${lo}/configure.ac line REGEX "^m4_define\\(\\[${part}\\], [0-9]+\\)")
    string(REGEX REPLACE ".*, ([0-9]+)\\).*" "\\1" number "${line}")
    list(APPEND libtool_version ${number})
  endforeach()
  string(REPLACE ";" ", " LO_SO_VERSION "{${libtool_version}}")
  set(PACKAGE_NAME liblo)
  set(HAVE_SELECT ON)
  set(HAVE_LIBPTHREAD ON)
  set(ENABLE_THREADS ON)
  set(PRINTF_LL ll)
  set(LO_BIGENDIAN 0)
  set(THREADS_INCLUDE "#include \"lo/lo_serverthread.h\"")
  # config.h for liblo's sources only; lo/lo.h and lo/lo_endian.h for everyone.
  set(lo_config ${CMAKE_BINARY_DIR}/liblo-config)
  set(lo_include ${CMAKE_BINARY_DIR}/liblo-include)
  configure_file(${lo}/cmake/config.h.in ${lo_config}/config.h)
  configure_file(${lo}/lo/lo.h.in ${lo_include}/lo/lo.h)
  configure_file(${lo}/lo/lo_endian.h.in ${lo_include}/lo/lo_endian.h)

  # The DLL as liblo's own autotools build makes it for mingw-w64: named after the libtool interface
  # number (current - age), with exactly the entry points of liblo's src/liblo.def.in exported, with
  # its ordinals, so another build of the same liblo can stand in for it. Among them are the varargs
  # entry points for compilers without variadic macros, which liblo compiles only with DLL_EXPORT
  # (libtool's mark of DLL objects): defined for the three files that hold them alone, since in
  # winpthreads' <pthread.h> it would also mark pthreads as imported from a DLL. The C runtime is Windows' msvcrt.dll on both sides, so
  # memory that liblo hands out is freed by the same heap; libgcc and winpthreads go in statically
  # (cmake/toolchain-mingw64.cmake), so the DLL imports only Windows' own DLLs.
  list(GET libtool_version 0 lt_current)
  list(GET libtool_version 2 lt_age)
  math(EXPR lo_major "${lt_current} - ${lt_age}")
  set(DLL_NAME liblo-${lo_major}.dll)
  set(DEFTHREADS "")  # the server thread's entry points are in
  configure_file(${lo}/src/liblo.def.in ${lo_config}/liblo.def)
  add_library(lo_shared SHARED
    ${lo}/src/address.c ${lo}/src/blob.c ${lo}/src/bundle.c ${lo}/src/message.c ${lo}/src/method.c
    ${lo}/src/pattern_match.c ${lo}/src/send.c ${lo}/src/server.c ${lo}/src/server_thread.c
    ${lo}/src/timetag.c ${lo}/src/version.c ${lo_config}/liblo.def)
  # liblo-<major>.dll in bin/ (CMAKE_RUNTIME_OUTPUT_DIRECTORY), beside the programs that load it.
  set_target_properties(lo_shared PROPERTIES OUTPUT_NAME lo-${lo_major})
  target_compile_definitions(lo_shared PRIVATE HAVE_CONFIG_H)
  set_source_files_properties(${lo}/src/message.c ${lo}/src/send.c ${lo}/src/timetag.c
    TARGET_DIRECTORY lo_shared PROPERTIES COMPILE_DEFINITIONS DLL_EXPORT)
  # liblo's headers choose their Windows paths by WIN32, which the compiler does not define in
  # strict C++17 (our CMAKE_CXX_EXTENSIONS OFF), and they include <winsock2.h>, whose <windows.h>
  # would otherwise define min and max as macros in every file that includes <lo/lo.h>.
  target_compile_definitions(lo_shared PUBLIC WIN32 NOMINMAX)
  target_include_directories(lo_shared PRIVATE ${lo_config})
  target_include_directories(lo_shared SYSTEM PUBLIC ${lo_include} ${lo})
  # iphlpapi: GetAdaptersAddresses, for the interface of multicast servers.
  target_link_libraries(lo_shared PRIVATE Threads::Threads ws2_32 iphlpapi)
  target_compile_options(lo_shared PRIVATE -w)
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
  glintary_control_libraries_from_sources()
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
