# Release flags for every build of the product (the test builds are release builds too, so that
# the binaries they test are the binaries that ship): optimised, with debug information that the
# packaging moves into separate files, and with nothing of the build machine inside.
#
# Reproducible binaries: the build id (Linux) and the debug-link checksum see every path in the
# debug information, so both the source folder and the build folder (which holds the Debian
# sources that the Windows build unpacks) are mapped to fixed names. The build folder is mapped
# last: GCC takes the last matching map, and the build folder usually lies inside the sources.
set(GLINTARY_MAPPED_SOURCE_DIR /usr/src/glintary-${PROJECT_VERSION})
add_compile_options(
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}=${GLINTARY_MAPPED_SOURCE_DIR}
  -ffile-prefix-map=${CMAKE_BINARY_DIR}=${GLINTARY_MAPPED_SOURCE_DIR}/build)

if(WIN32)
  # Version resources (glintary_add_version_resource below), compiled by the toolchain's windres.
  enable_language(RC)
  # No link time in the PE header: the same sources give the same DLL.
  add_link_options(-Wl,--no-insert-timestamp)
else()
  # A build id for matching a stripped binary with its debug file.
  add_link_options(-Wl,--build-id=sha1)
  # No build-tree path in an RPATH: the shipped programs need none (their libraries are the
  # system's), and a path would differ between two build folders.
  set(CMAKE_SKIP_BUILD_RPATH ON)
endif()

# glintary_add_version_resource(<target> <description>)
#
# A Windows version resource for a shipped DLL or program, from the project version: what a host's
# or Explorer's file properties show. Nothing elsewhere.
function(glintary_add_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  if(type STREQUAL "EXECUTABLE")
    set(GLINTARY_RC_FILE_NAME ${name}.exe)
    set(GLINTARY_RC_FILE_TYPE VFT_APP)
  else()
    set(GLINTARY_RC_FILE_NAME ${name}.dll)
    set(GLINTARY_RC_FILE_TYPE VFT_DLL)
  endif()
  set(GLINTARY_RC_DESCRIPTION ${description})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${GLINTARY_RELEASE_DIR}/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
set(GLINTARY_RELEASE_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "")
