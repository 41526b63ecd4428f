# Debian's hardening flags for a release build on Linux, as Debian builds its own packages (stack
# protector, _FORTIFY_SOURCE, format checks, read-only relocations bound at load time): read from
# dpkg-buildflags when CMake configures, so the package passes lintian's hardening checks.
find_program(GLINTARY_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT GLINTARY_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "A release build takes Debian's hardening flags from dpkg-buildflags: install dpkg-dev")
endif()

# glintary_debian_flags(<variable> <CFLAGS|CXXFLAGS|CPPFLAGS|LDFLAGS>)
function(glintary_debian_flags variable kind)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${GLINTARY_DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags
    RESULT_VARIABLE result
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${result})")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  # Its map of the current folder to "." would differ between build folders: the release map of
  # the source and build folders (GlintaryRelease.cmake) already leaves no build path inside.
  list(FILTER flags EXCLUDE REGEX "^-f(file|debug|macro)-prefix-map=")
  # Optimisation and debug information are the build type's.
  list(FILTER flags EXCLUDE REGEX "^-(O.*|g)$")
  set(${variable} ${flags} PARENT_SCOPE)
endfunction()

glintary_debian_flags(glintary_cflags CFLAGS)
glintary_debian_flags(glintary_cxxflags CXXFLAGS)
glintary_debian_flags(glintary_cppflags CPPFLAGS)
glintary_debian_flags(glintary_ldflags LDFLAGS)
add_compile_options(
  "$<$<COMPILE_LANGUAGE:C>:${glintary_cflags}>"
  "$<$<COMPILE_LANGUAGE:CXX>:${glintary_cxxflags}>"
  "$<$<COMPILE_LANGUAGE:C,CXX>:${glintary_cppflags}>")
add_link_options(${glintary_ldflags})
string(JOIN " " glintary_hardening ${glintary_cxxflags} ${glintary_cppflags} ${glintary_ldflags})
message(STATUS "Debian hardening flags: ${glintary_hardening}")
