# glintary_add_module(<target> OUTPUT_NAME <name> [TEST_SEAMS] [EXPORTS_MAP <file>] SOURCES ... [LIBRARIES ...])
#
# A loadable FFGL module built on our layer and framework: no "lib" prefix, GLEW inside, and
# exactly plugMain and SetLogCallback exported (or the symbols of EXPORTS_MAP, for test modules
# with extra test-only entry points).
function(glintary_add_module target)
  cmake_parse_arguments(ARG "TEST_SEAMS" "OUTPUT_NAME;EXPORTS_MAP" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  if(ARG_TEST_SEAMS)
    set(platform fx_platform_seams)
  else()
    set(platform fx_platform)
  endif()
  target_link_libraries(${target} PRIVATE ffgl_sdk fx_framework ${platform} ${ARG_LIBRARIES} glew_static)
  if(NOT ARG_EXPORTS_MAP)
    set(ARG_EXPORTS_MAP ${PROJECT_SOURCE_DIR}/cmake/module_exports.map)
  endif()
  target_link_options(${target} PRIVATE -Wl,--version-script=${ARG_EXPORTS_MAP})
  if(NOT GLINTARY_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${ARG_OUTPUT_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    LINK_DEPENDS ${ARG_EXPORTS_MAP})
endfunction()
