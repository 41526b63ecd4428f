# Turns one GLSL file into a C++ source that defines one text constant with the file's exact
# content, so the GLSL stays readable as GLSL. Run as a script:
#   cmake -DINPUT=<file.glsl> -DOUTPUT=<file.cpp> -DHEADER=<include> -DNAMESPACE=<ns>
#         -DSYMBOL=<name> -P EmbedGlsl.cmake
# The text goes into raw string literals, so nothing is escaped. GLSL has no string literals,
# but a comment could still hold the closing delimiter, and some compilers limit the length of
# one literal: the script refuses the first and splits long texts into adjacent literals at
# line ends.

foreach(arg INPUT OUTPUT HEADER NAMESPACE SYMBOL)
  if(NOT DEFINED ${arg})
    message(FATAL_ERROR "EmbedGlsl: ${arg} is not set")
  endif()
endforeach()

set(delimiter "glsl")
set(max_chunk 8000)

file(READ "${INPUT}" text)
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "EmbedGlsl: ${INPUT} contains the literal delimiter ')${delimiter}\"'")
endif()
# GLSL 4.10 sources are plain ASCII.
if(text MATCHES "[^\t\n\r -~]")
  message(FATAL_ERROR "EmbedGlsl: ${INPUT} contains characters outside printable ASCII")
endif()

# Split at line ends into pieces of at most max_chunk characters (a longer single line stays
# whole). Adjacent literals are joined by the compiler, so the constant is the file unchanged.
set(literals "")
set(piece "")
string(LENGTH "${text}" remaining)
while(remaining GREATER 0)
  string(FIND "${text}" "\n" newline)
  if(newline EQUAL -1)
    set(line "${text}")
    set(text "")
  else()
    math(EXPR take "${newline} + 1")
    string(SUBSTRING "${text}" 0 ${take} line)
    string(SUBSTRING "${text}" ${take} -1 text)
  endif()
  string(LENGTH "${piece}" piece_length)
  string(LENGTH "${line}" line_length)
  math(EXPR joined "${piece_length} + ${line_length}")
  if(piece_length GREATER 0 AND joined GREATER max_chunk)
    string(APPEND literals "R\"${delimiter}(${piece})${delimiter}\"\n")
    set(piece "")
  endif()
  string(APPEND piece "${line}")
  string(LENGTH "${text}" remaining)
endwhile()
string(APPEND literals "R\"${delimiter}(${piece})${delimiter}\"")

get_filename_component(input_name "${INPUT}" NAME)
set(content "// Generated from shaders/${input_name} at build time; edit that file, not this one.
#include \"${HEADER}\"

namespace ${NAMESPACE} {

const char* const ${SYMBOL} =
${literals};

}  // namespace ${NAMESPACE}
")

# Rewrite only on change, so dependent objects are not rebuilt needlessly.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
