# Seconds a test may run before ctest stops it and fails it by name: long enough for a
# loaded 2-core machine, short enough that a hang cannot stall the suite.
set(QUOR_TEST_TIMEOUT 180 CACHE STRING "Default seconds a test may run")

# quor_add_test(NAME SOURCES src... [LIBS lib...] [ENV VAR=VALUE...] [ARGS arg...] [TIMEOUT seconds])
# One GoogleTest executable, registered as one ctest test, built into build/bin/tests/.
function(quor_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV;ARGS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  # A test's own code needs line tables (backtraces, breakpoints by line) but not full
  # variable records: full debug information nearly doubled the compile time of the
  # template-heavy assertions. The code under test keeps the build type's flags.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/tests)
  quor_add_command_test(${name} COMMAND ${name} ${T_ARGS} TIMEOUT ${T_TIMEOUT})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV}")
endfunction()

# quor_add_command_test(NAME COMMAND command arg... [TIMEOUT seconds]): a test that runs
# a command, with the default timeout unless it names its own. Every test goes through
# here or quor_add_test (the test every_test_has_a_timeout checks).
function(quor_add_command_test name)
  cmake_parse_arguments(C "" "TIMEOUT" "COMMAND" ${ARGN})
  if(NOT C_TIMEOUT)
    set(C_TIMEOUT ${QUOR_TEST_TIMEOUT})
  endif()
  add_test(NAME ${name} COMMAND ${C_COMMAND})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${C_TIMEOUT})
endfunction()

# quor_add_fuzzer(NAME SOURCES src... [LIBS lib...]): built only with -DQUOR_FUZZ=ON and clang.
function(quor_add_fuzzer name)
  if(NOT QUOR_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/fuzz)
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt (a subsystem's components).
# Folders named in EXCLUDE are left to the caller.
function(quor_add_subfolders)
  cmake_parse_arguments(S "" "" "EXCLUDE" ${ARGN})
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND NOT child STREQUAL "tests" AND NOT child IN_LIST S_EXCLUDE
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
