# copy_effect_module(<target> ID <4 chars> NAME <at most 15 bytes> [GAIN] [CHATTY] [RUNTIME_SWITCHES]
#                    [FAULT <fault>])
#
# A loadable module built from testbed/copy_effect.cpp, named <target> in bin/. With no
# option it is the bare pass-through copy the benchmarks measure. GAIN adds the "Gain" parameter,
# CHATTY prints to stdout, RUNTIME_SWITCHES exports the reliability tests' switches (with the
# framework's test seams), FAULT builds in one of the faults listed in copy_effect.cpp.
function(copy_effect_module target)
  cmake_parse_arguments(ARG "GAIN;CHATTY;RUNTIME_SWITCHES" "ID;NAME;FAULT" "" ${ARGN})
  set(seams "")
  if(ARG_RUNTIME_SWITCHES)
    set(seams TEST_SEAMS EXPORTS_MAP ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/copy_effect_switches.map)
  endif()
  glintary_add_module(${target}
    OUTPUT_NAME ${target}
    ${seams}
    SOURCES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/copy_effect.cpp
    LIBRARIES glintary::shaders glintary::gl)
  target_compile_definitions(${target} PRIVATE
    "COPY_EFFECT_ID=\"${ARG_ID}\"" "COPY_EFFECT_NAME=\"${ARG_NAME}\"")
  foreach(option GAIN CHATTY RUNTIME_SWITCHES)
    if(ARG_${option})
      target_compile_definitions(${target} PRIVATE COPY_EFFECT_${option})
    endif()
  endforeach()
  if(ARG_FAULT)
    target_compile_definitions(${target} PRIVATE COPY_EFFECT_FAULT=${ARG_FAULT})
  endif()
endfunction()
