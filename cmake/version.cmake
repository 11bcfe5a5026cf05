# SPDX-License-Identifier: GPL-2.0-or-later
# The one version of the release (project(), from debian/changelog): programs, headless-run, the
# tools and the packages show it. kelvra_version: link it to get KELVRA_VERSION, a C string.
add_library(kelvra_version INTERFACE)
target_compile_definitions(kelvra_version INTERFACE KELVRA_VERSION="${PROJECT_VERSION}")

# The time every dated thing the build makes carries (man pages, compressed files, the tools'
# default dates), so that two builds of one commit give the same bytes: SOURCE_DATE_EPOCH when it
# is set (dpkg-buildpackage sets it to the changelog's date), else the time of the last commit,
# else the release's date (a tree outside git). Configure-time commands see it in the
# environment; build-time ones get it with KELVRA_SOURCE_DATE_ENV.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(KELVRA_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
  if(NOT KELVRA_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a count of seconds since 1970, not '${KELVRA_SOURCE_DATE_EPOCH}'")
  endif()
else()
  set(KELVRA_SOURCE_DATE_EPOCH ${KELVRA_RELEASE_EPOCH})
  find_package(Git QUIET)
  # Only the tree's own repository: a source tree unpacked inside another one has no commit.
  if(GIT_FOUND AND EXISTS ${CMAKE_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(NOT failed AND commit_time MATCHES "^[0-9]+$")
      set(KELVRA_SOURCE_DATE_EPOCH ${commit_time})
    endif()
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${KELVRA_SOURCE_DATE_EPOCH})
endif()
set(KELVRA_SOURCE_DATE_ENV ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${KELVRA_SOURCE_DATE_EPOCH})
string(TIMESTAMP KELVRA_SOURCE_DATE "%Y-%m-%d" UTC)  # string(TIMESTAMP) reads SOURCE_DATE_EPOCH
message(STATUS "Version ${PROJECT_VERSION} of ${KELVRA_RELEASE_DATE}; dated files carry ${KELVRA_SOURCE_DATE} (SOURCE_DATE_EPOCH ${KELVRA_SOURCE_DATE_EPOCH})")
