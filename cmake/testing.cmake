# SPDX-License-Identifier: GPL-2.0-or-later
# Helpers for tests and benchmarks: one call per test program.
include(GoogleTest)

# The test programs' own code is compiled for a quick build: the code under test keeps the build
# type's flags, while the tests' bodies (mostly GoogleTest's macros, whose code took most of the
# build's time at -O2 with full debug information, several times more under the sanitizers) are
# optimized lightly, with line tables for the backtraces of a failure. -O1 is also what the
# sanitizers advise for their own instrumentation. One precompiled header of GoogleTest and gMock
# serves them all (-pthread as in the targets that take it from SDL's or the threads' flags, so
# that every one of them can use it).
set(kelvra_test_options -O1 -g1 -pthread)
# GCC 12 warns of string concatenations copying out of bounds where the precompiled header and
# _FORTIFY_SOURCE meet, falsely: the same code compiles clean without either.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND kelvra_test_options -Wno-array-bounds -Wno-stringop-overflow)
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/kelvra_test_pch.cpp CONTENT "// The precompiled header's own translation unit.\n")
add_library(kelvra_test_pch STATIC ${CMAKE_BINARY_DIR}/kelvra_test_pch.cpp)
target_link_libraries(kelvra_test_pch PRIVATE GTest::gtest GTest::gmock)
target_compile_options(kelvra_test_pch PRIVATE ${kelvra_test_options})
target_precompile_headers(kelvra_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)

# Any target of test code: the options and the precompiled header above.
function(kelvra_test_code target)
  target_compile_options(${target} PRIVATE ${kelvra_test_options})
  target_precompile_headers(${target} REUSE_FROM kelvra_test_pch)
endfunction()

# kelvra_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABEL label] [ONE_AT_A_TIME])
# Builds a GoogleTest program and registers each of its cases with CTest, so that ctest -j runs
# them in parallel. ONE_AT_A_TIME cases run one after another (they take one lock), beside the
# other tests: real-time runs that each keep a display server and a program busy.
function(kelvra_add_gtest name)
  cmake_parse_arguments(T "ONE_AT_A_TIME" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  kelvra_test_code(${name})
  # Paths reach the test as compile definitions (a list in a discovered test's ENVIRONMENT loses
  # all but its first entry) and, for child processes, KELVRA_BIN in the environment.
  target_compile_definitions(${name} PRIVATE KELVRA_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
                             KELVRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(props ENVIRONMENT "KELVRA_BIN=${CMAKE_BINARY_DIR}/bin")
  # One label: test discovery passes properties on as a flat list, so a list of labels would not
  # survive it.
  if(T_LABEL)
    list(APPEND props LABELS ${T_LABEL})
  endif()
  if(T_ONE_AT_A_TIME)
    list(APPEND props RESOURCE_LOCK ${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES ${props})
endfunction()

