# Script mode (cmake -P), run at every build by the glintary_commit target of
# cmake/GlintaryRelease.cmake: writes the version line with the source tree's commit, e.g.
# "1.0.0 (abc1234)", into OUTPUT for --version and the Windows version resources. A source tree
# that is not a git checkout (an unpacked source archive) says "(no commit)". The file is rewritten
# only when its text changes, so a build of the same commit recompiles nothing.
#   -DSOURCE_DIR=<source tree> -DVERSION=<project version> -DOUTPUT=<header>
set(commit "no commit")
# Only the project's own checkout: a source archive unpacked inside another repository is not it.
if(EXISTS "${SOURCE_DIR}/.git")
  # Seven digits, not git's default, which grows with the number of objects in the repository
  # and would differ between two clones of one commit.
  execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse --short=7 HEAD
                  OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed AND head MATCHES "^[0-9a-f]+$")
    set(commit ${head})
  endif()
endif()
set(text "// Generated at build time by cmake/GlintaryCommit.cmake: the version and the commit.
#pragma once
#define GLINTARY_COMMIT \"${commit}\"
#define GLINTARY_VERSION_TEXT \"${VERSION} (${commit})\"
")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
