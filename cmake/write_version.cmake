# Writes OUT: the project version (VERSION) and the source tree's git
# description (SOURCE_DIR), rewritten only when they change so nothing is
# rebuilt for nothing. Run at every build.
execute_process(
  COMMAND git describe --always --dirty --tags
  WORKING_DIRECTORY ${SOURCE_DIR}
  OUTPUT_VARIABLE description
  OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET
  RESULT_VARIABLE failed)
if(failed OR description STREQUAL "")
  set(description "unknown")
endif()
set(text "// Made by cmake/write_version.cmake at build time.\n#pragma once\n\n#define PELLOMAR_VERSION \"${VERSION}\"\n#define PELLOMAR_GIT_DESCRIPTION \"${description}\"\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
