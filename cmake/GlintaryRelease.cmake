# Two kinds of build. A developer build (the default) is optimised, with debug information,
# assertions on and the real source paths, so that a failing assertion, a test and gdb point at
# files on the developer's disk. A release build (-DGLINTARY_RELEASE=ON: scripts/release.sh and the
# test builds of scripts/test.sh, so that the binaries they test are the binaries that ship) is
# optimised, with debug information that the packaging moves into separate files, without
# assertions, hardened as Debian builds its packages, and with nothing of the build machine inside.
option(GLINTARY_RELEASE "Release build: no assertions, mapped paths, build ids, Debian's hardening flags" OFF)

if(WIN32)
  # Version resources (glintary_add_version_resource below), compiled by the toolchain's windres.
  enable_language(RC)
endif()

if(NOT GLINTARY_RELEASE)
  # CMake's optimised build types define NDEBUG; a developer build keeps its assertions.
  foreach(lang C CXX ASM)
    foreach(config RELEASE RELWITHDEBINFO MINSIZEREL)
      string(REGEX REPLACE "(^| )[-/]DNDEBUG( |$)" " " CMAKE_${lang}_FLAGS_${config} "${CMAKE_${lang}_FLAGS_${config}}")
    endforeach()
  endforeach()
else()
  # Reproducible binaries: the build id (Linux) and the debug-link checksum see every path in the
  # debug information, so both the source folder and the build folder (which holds the Debian
  # sources that the Windows build unpacks) are mapped to fixed names. The build folder is mapped
  # last: GCC takes the last matching map, and the build folder usually lies inside the sources.
  set(GLINTARY_MAPPED_SOURCE_DIR /usr/src/glintary-${PROJECT_VERSION})
  add_compile_options(
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=${GLINTARY_MAPPED_SOURCE_DIR}
    -ffile-prefix-map=${CMAKE_BINARY_DIR}=${GLINTARY_MAPPED_SOURCE_DIR}/build)

  if(WIN32)
    # No link time in the PE header: the same sources give the same DLL.
    add_link_options(-Wl,--no-insert-timestamp)
  else()
    # A build id for matching a stripped binary with its debug file.
    add_link_options(-Wl,--build-id=sha1)
    # No build-tree path in an RPATH: the shipped programs need none (their libraries are the
    # system's), and a path would differ between two build folders.
    set(CMAKE_SKIP_BUILD_RPATH ON)
    # The sanitizers bring their own run-time checks, which the fortified functions get in the way of.
    if(NOT GLINTARY_SANITIZE AND NOT GLINTARY_TSAN)
      include(GlintaryHardening)
    endif()
  endif()
endif()

# The version line with the commit ("1.0.0 (abc1234)"), for --version and the version resources:
# remade at every build, since a new commit does not configure again (cmake/GlintaryCommit.cmake).
set(GLINTARY_COMMIT_HEADER ${PROJECT_BINARY_DIR}/tools/glintary_commit.h CACHE INTERNAL "")
add_custom_target(glintary_commit
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
          -DOUTPUT=${GLINTARY_COMMIT_HEADER} -P ${CMAKE_CURRENT_LIST_DIR}/GlintaryCommit.cmake
  BYPRODUCTS ${GLINTARY_COMMIT_HEADER}
  COMMENT "The commit for the version line")

# glintary_add_version_resource(<target> <description>)
#
# A Windows version resource for a shipped DLL or program, from the project version and the
# commit: what a host's or Explorer's file properties show. Nothing elsewhere.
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
  # The resource includes the commit's header, which the build remakes first.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${GLINTARY_COMMIT_HEADER})
  add_dependencies(${target} glintary_commit)
endfunction()
set(GLINTARY_RELEASE_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "")

# GLINTARY_SHIPPED_ONLY: the default target builds only what ships (the tool, the live window and the
# plugin, liblo's DLL on Windows, and what they link), whichever project includes this one:
# scripts/release.sh builds its own trees so, with the same configuration as the test builds and
# therefore the same binaries.
option(GLINTARY_SHIPPED_ONLY "Build only the shipped targets by default (release builds)" OFF)
function(glintary_exclude_unshipped dir)
  # Here, not in a variable: the call runs in the scope of the top-level folder.
  set(shipped glintary glintary-live glintary_module lo_shared)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT target IN_LIST shipped AND NOT type STREQUAL "INTERFACE_LIBRARY")
      set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    glintary_exclude_unshipped(${subdir})
  endforeach()
endfunction()
if(GLINTARY_SHIPPED_ONLY)
  # At the end of the top-level folder, when every target of every folder exists.
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL glintary_exclude_unshipped ${CMAKE_SOURCE_DIR})
endif()
