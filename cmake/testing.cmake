# Helpers for tests and benchmarks: one call per test program.
include(GoogleTest)

# kelvra_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABEL label] [SERIAL])
# Builds a GoogleTest program and registers each of its cases with CTest, so that ctest -j runs
# them in parallel. SERIAL cases run alone: real-time runs whose pace a loaded machine would upset.
function(kelvra_add_gtest name)
  cmake_parse_arguments(T "SERIAL" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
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
  if(T_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES ${props})
endfunction()

