# glintary_add_module(<target> OUTPUT_NAME <name> [TEST_SEAMS] [EXPORTS_MAP <file>] SOURCES ... [LIBRARIES ...])
#
# A loadable FFGL module built on our layer and framework: no "lib" prefix, GLEW inside, and
# exactly plugMain and SetLogCallback exported (or the symbols of EXPORTS_MAP, for test modules
# with extra test-only entry points). LIBRARIES: what its sources use above the framework (e.g.
# glintary::effect). TEST_SEAMS: the framework's clock and loader with the test seams.
function(glintary_add_module target)
  cmake_parse_arguments(ARG "TEST_SEAMS" "OUTPUT_NAME;EXPORTS_MAP" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  if(ARG_TEST_SEAMS)
    set_target_properties(${target} PROPERTIES GLINTARY_TEST_SEAMS ON)  # the framework's seams build
  endif()
  # The FFGL layer whole (the WHOLE_ARCHIVE link feature): nothing inside the module calls its
  # exported entry points. It comes in through the framework and the log; naming it here as well
  # would put its objects in twice, so the override gives that one appearance the feature.
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} glintary::framework)
  set_target_properties(${target} PROPERTIES LINK_LIBRARY_OVERRIDE_glintary_ffgl WHOLE_ARCHIVE)
  if(NOT ARG_EXPORTS_MAP)
    set(ARG_EXPORTS_MAP ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/module_exports.map)
  endif()
  if(WIN32)
    # A DLL's export table comes from a .def file made from the same list: exactly its names,
    # undecorated, in an export directory named after the DLL, whatever the static runtimes carry.
    set(def ${CMAKE_CURRENT_BINARY_DIR}/${ARG_OUTPUT_NAME}.def)
    glintary_write_def(${ARG_EXPORTS_MAP} ${ARG_OUTPUT_NAME}.dll ${def})
    target_sources(${target} PRIVATE ${def})
    set_target_properties(${target} PROPERTIES
      PREFIX ""
      OUTPUT_NAME ${ARG_OUTPUT_NAME}
      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
      LINK_DEPENDS ${def})
    return()
  endif()
  target_link_options(${target} PRIVATE -Wl,--version-script=${ARG_EXPORTS_MAP})
  if(NOT GLINTARY_SANITIZE AND NOT GLINTARY_TSAN)  # a sanitizer's runtime lives in the host program
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${ARG_OUTPUT_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    LINK_DEPENDS ${ARG_EXPORTS_MAP})
endfunction()

# glintary_write_def(<version script> <dll name> <output .def>)
#
# Writes the Windows export list of a module from its Linux version script: the names of the
# "global:" block. Configure time; CMake re-runs when the script changes.
function(glintary_write_def map dll output)
  file(STRINGS ${map} lines)
  set(names "")
  set(in_global FALSE)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "global:")
      set(in_global TRUE)
    elseif(line MATCHES ":$" OR line MATCHES "^}")
      set(in_global FALSE)
    elseif(in_global AND line MATCHES "^([A-Za-z_][A-Za-z0-9_]*);$")
      string(APPEND names "  ${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
  if(names STREQUAL "")
    message(FATAL_ERROR "${map} names no global symbol")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${map})
  file(CONFIGURE OUTPUT ${output} CONTENT "LIBRARY \"${dll}\"\nEXPORTS\n${names}")
endfunction()
