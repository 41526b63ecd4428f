# ctest script: the plugin's layers and the host library include only what lies below them.
#   cmake -DROOT=<repository> -P check_layers.cmake
# Each entry: a folder, then the include prefixes its sources may use ("ffgl/FFGLTypes.h": that file
# only). The order of the layers: ffgl <- log <- gl <- framework <- effect, shaders beside; the host
# library sees the FFGL interface and nothing of the plugin side.
set(layers
  "ffgl ffgl/"
  "log log/ ffgl/"
  "gl gl/ log/ ffgl/"
  "shaders shaders/"
  "framework framework/ gl/ log/ ffgl/ shaders/"
  "effect effect/ framework/ gl/ log/ ffgl/ shaders/"
  "host host/ ffgl/FFGLTypes.h ffgl/FFGLPassState.h")
set(faults "")
foreach(layer IN LISTS layers)
  separate_arguments(parts UNIX_COMMAND "${layer}")
  list(POP_FRONT parts folder)
  file(GLOB_RECURSE sources ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.c)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^#include \"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" path "${line}")
      set(ok FALSE)
      foreach(prefix IN LISTS parts)
        string(FIND "${path}" "${prefix}" at)
        if(at EQUAL 0)
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        file(RELATIVE_PATH where ${ROOT} ${source})
        string(APPEND faults "  ${where} includes ${path}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes that point up or sideways:\n${faults}")
endif()
