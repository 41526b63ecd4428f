# Install rules of what ships, in two layouts that scripts/release.sh installs, strips and packs:
#   component "archive": one folder with the programs and the plugin side by side (on Windows also
#                        liblo's DLL), the example presets in presets/ and the papers (the Windows
#                        zip, the Linux tar.gz);
#   component "deb":     the Debian package's tree under /usr: programs in bin/, the plugin in
#                        lib/glintary/ (where the tools also look for it, see
#                        tools/presets/parameter_table.h), presets in share/glintary/presets/, man pages,
#                        copyright and NEWS.md.
# Only the shipped targets are installed; the tests and benchmarks have no install rules.
set(shipped_programs glintary)
if(TARGET glintary-live)
  list(APPEND shipped_programs glintary-live)
endif()
set(papers ${PROJECT_SOURCE_DIR}/packaging)

# What the papers test (tests/papers/check_papers.py) reads to find every component of a shipped
# binary: papers/shipped.tsv lists each binary with its linker map, which names the static archives
# and start-up objects the linker took in (the toolchain's runtime among them); the rest comes from
# the binary's imports and from ninja's record of what was compiled into it.
set(shipped_binaries ${shipped_programs} glintary_module)
if(TARGET lo_shared)
  list(APPEND shipped_binaries lo_shared)
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/papers)
set(shipped_manifest "")
foreach(binary ${shipped_binaries})
  set(map ${CMAKE_BINARY_DIR}/papers/${binary}.map)
  target_link_options(${binary} PRIVATE "LINKER:-Map=${map}")
  string(APPEND shipped_manifest "$<TARGET_FILE:${binary}>\t${map}\n")
endforeach()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/papers/shipped.tsv CONTENT "${shipped_manifest}")

install(TARGETS ${shipped_programs} RUNTIME DESTINATION . COMPONENT archive)
install(TARGETS glintary_module LIBRARY DESTINATION . COMPONENT archive)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/presets/ DESTINATION presets COMPONENT archive FILES_MATCHING PATTERN "*.json")
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NEWS.md DESTINATION . COMPONENT archive)
install(FILES ${papers}/copyright DESTINATION . RENAME COPYRIGHT COMPONENT archive)
# The users' README of the archive, with the version filled in.
if(WIN32)
  set(readme README-windows.txt)
else()
  set(readme README-linux.txt)
endif()
set(VERSION ${PROJECT_VERSION})
set(PACKAGES "@PACKAGES@")  # the Linux README's, filled in by scripts/release.sh from the binaries
configure_file(${papers}/${readme} ${CMAKE_CURRENT_BINARY_DIR}/README.txt @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION . COMPONENT archive)
if(WIN32)
  # liblo's DLL beside the live window, whenever the build makes it (the zip keeps its shape
  # whether or not the window calls it yet), with liblo's licence from its source package: the DLL
  # only, not its import library.
  if(TARGET lo_shared)
    install(FILES $<TARGET_FILE:lo_shared> DESTINATION . COMPONENT archive)
    install(FILES ${GLINTARY_LIBLO_SOURCE_DIR}/COPYING DESTINATION . RENAME liblo-COPYING.txt COMPONENT archive)
  endif()
  return()  # the Debian package is Linux only
endif()

install(TARGETS ${shipped_programs} RUNTIME DESTINATION bin COMPONENT deb)
install(TARGETS glintary_module LIBRARY DESTINATION lib/glintary COMPONENT deb)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/presets/ DESTINATION share/glintary/presets COMPONENT deb
        FILES_MATCHING PATTERN "*.json")
install(FILES ${papers}/glintary.1 ${papers}/glintary-live.1 DESTINATION share/man/man1 COMPONENT deb)
# The changelog is made from NEWS.md by scripts/release.sh (scripts/make-changelog.sh).
install(FILES ${papers}/copyright ${PROJECT_SOURCE_DIR}/NEWS.md DESTINATION share/doc/glintary COMPONENT deb)
install(FILES ${papers}/lintian-overrides DESTINATION share/lintian/overrides RENAME glintary COMPONENT deb)
