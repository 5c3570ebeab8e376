# Tests run on loaded machines and never rely on the order in which host threads are
# scheduled: they wait for an observable state with a generous deadline (`eventually`
# polls for up to 10 s), time work from before it starts, and a check that holds only when
# an action lands before a deadline measures that it did and tries again when the machine
# was too slow. Idleness is checked by process CPU time; Java programs compared with the
# desktop JVM order their output with joins and wait/notify.

# Seconds a test may run before ctest stops it and fails it by name: long enough for a
# loaded 2-core machine, short enough that a hang cannot stall the suite.
set(QUOR_TEST_TIMEOUT 180 CACHE STRING "Default seconds a test may run")

# quor_use_test_code_flags(TARGET): how a test's own code is compiled. It runs for
# milliseconds, so it is built for compile speed: no optimisation (about 40% off the
# template-heavy assertions) and line tables for backtraces and breakpoints without full
# variable records (which nearly doubled the compile time). It is compiled with -fPIC
# throughout, as Qt requires of code that includes it, so that one precompiled header
# serves tests with Qt and without (gcc ignores a header precompiled with -fPIE in a
# -fPIC compile). The code under test keeps the build type's flags.
function(quor_use_test_code_flags target)
  target_compile_options(${target} PRIVATE -O0 $<$<CONFIG:RelWithDebInfo>:-g1> -fPIC)
  # Production code's precompiled headers leave it alone (QuorPrecompiledHeaders.cmake).
  set_property(TARGET ${target} PROPERTY QUOR_TEST_CODE ON)
  set_property(GLOBAL APPEND PROPERTY QUOR_TEST_CODE_TARGETS ${target})
  if(QUOR_TEST_COMPILE_LAUNCHER)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${QUOR_TEST_COMPILE_LAUNCHER}")
  endif()
endfunction()

# Test code is compiled by clang where it is installed. At -O0 clang compiles a test in
# about half the CPU time gcc takes: it reads the precompiled GoogleTest header lazily,
# where gcc maps the whole of it into every compile, and instantiates the assertions
# faster. On a 2-core machine that is most of the build. The code under test keeps the
# project's compiler; both follow the same C++ ABI and standard library, so their objects
# link into one program. A test whose own code is built with a sanitizer calls
# quor_compile_test_with_project_compiler, since each compiler has its own sanitizer runtime.
find_program(QUOR_TEST_CLANG NAMES clang++ clang++-14)
set(QUOR_TEST_COMPILE_LAUNCHER)
if(QUOR_TEST_CLANG AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT QUOR_SANITIZE)
  set(QUOR_TEST_COMPILE_LAUNCHER sh ${PROJECT_SOURCE_DIR}/cmake/compile_test_code.sh ${QUOR_TEST_CLANG})
  if(CCACHE_PROGRAM)
    list(PREPEND QUOR_TEST_COMPILE_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros QUOR_CCACHE=${CCACHE_PROGRAM})
  endif()
endif()

function(quor_compile_test_with_project_compiler target)
  set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${CMAKE_CXX_COMPILER_LAUNCHER}")
endfunction()

# _quor_test_pch_instantiates_templates(TARGET): the header TARGET precompiles with clang
# holds the templates it uses already instantiated (as CMake does when clang is the
# project's compiler), so that no test instantiates GoogleTest's own templates again: a
# third off the compile of a typical test file, two thirds off one that asserts little.
function(_quor_test_pch_instantiates_templates target)
  target_compile_options(${target} PRIVATE -fpch-instantiate-templates)
endfunction()

# Every test program reads GoogleTest's header, which costs more than most tests' own
# code: it is precompiled once, in this target, and every test reuses it.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/test_pch_anchor.cpp CONTENT "// The precompiled header's own target needs one source.\n")
add_library(quor_test_pch STATIC ${CMAKE_BINARY_DIR}/test_pch_anchor.cpp)
target_link_libraries(quor_test_pch PUBLIC GTest::gtest Threads::Threads)
quor_use_test_code_flags(quor_test_pch)
target_precompile_headers(quor_test_pch PRIVATE <gtest/gtest.h>)
# Compiled without ccache: it cannot always restore a precompiled header's dependency
# file, and the header is made once per build tree anyway.
if(QUOR_TEST_COMPILE_LAUNCHER)
  set_target_properties(quor_test_pch PROPERTIES CXX_COMPILER_LAUNCHER
                        "sh;${PROJECT_SOURCE_DIR}/cmake/compile_test_code.sh;${QUOR_TEST_CLANG}")
  _quor_test_pch_instantiates_templates(quor_test_pch)
else()
  set_target_properties(quor_test_pch PROPERTIES CXX_COMPILER_LAUNCHER "")
endif()

# Tests of the GUI layer read some 140 Qt headers besides GoogleTest's: they reuse a second
# header with both (quor_precompile_test_headers, once every target is known). clang takes
# a header only where the macros it was made with are all defined, so it serves only code
# that uses Qt Widgets.
# _quor_test_pch_links(TARGET LIB OUT): whether TARGET compiles with LIB's usage
# requirements (LIB linked directly, or through the public links of what it links).
function(_quor_test_pch_links target wanted out)
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue)
  endif()
  set(seen)
  while(queue)
    list(POP_FRONT queue lib)
    if(lib STREQUAL wanted)
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
    if(TARGET ${lib} AND NOT lib IN_LIST seen)
      list(APPEND seen ${lib})
      get_target_property(public_libs ${lib} INTERFACE_LINK_LIBRARIES)
      if(public_libs)
        list(APPEND queue ${public_libs})
      endif()
    endif()
  endwhile()
  set(${out} OFF PARENT_SCOPE)
endfunction()

# Test support libraries compiled as test code and linking GoogleTest reuse them as well.
function(quor_precompile_test_headers)
  if(NOT QUOR_TEST_COMPILE_LAUNCHER OR NOT QUOR_PCH)
    return()
  endif()
  get_property(tests GLOBAL PROPERTY QUOR_TEST_PCH_USERS)
  get_property(support GLOBAL PROPERTY QUOR_TEST_CODE_TARGETS)
  set(plain_users)
  set(qt_users)
  foreach(target IN LISTS support)
    get_target_property(reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(disabled ${target} DISABLE_PRECOMPILE_HEADERS)
    get_target_property(launcher ${target} CXX_COMPILER_LAUNCHER)
    if(NOT reuse AND NOT own AND NOT disabled AND launcher STREQUAL "${QUOR_TEST_COMPILE_LAUNCHER}")
      _quor_test_pch_links(${target} GTest::gtest gtest)
      if(gtest)
        list(APPEND plain_users ${target})
        list(APPEND tests ${target})
      endif()
    endif()
  endforeach()
  foreach(target IN LISTS tests)
    _quor_test_pch_links(${target} Qt6::Widgets widgets)
    if(widgets)
      list(APPEND qt_users ${target})
    endif()
  endforeach()
  foreach(target IN LISTS plain_users)
    if(NOT target IN_LIST qt_users)
      target_precompile_headers(${target} REUSE_FROM quor_test_pch)
    endif()
  endforeach()
  if(NOT qt_users)
    return()
  endif()
  find_package(Qt6 COMPONENTS Widgets REQUIRED)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/test_pch_qt_anchor.cpp CONTENT "// The precompiled header's own target needs one source.\n")
  add_library(quor_test_pch_qt STATIC ${CMAKE_BINARY_DIR}/test_pch_qt_anchor.cpp)
  target_link_libraries(quor_test_pch_qt PUBLIC GTest::gtest Threads::Threads Qt6::Widgets)
  quor_use_test_code_flags(quor_test_pch_qt)
  target_precompile_headers(quor_test_pch_qt PRIVATE <gtest/gtest.h> ${QUOR_PCH_QT_HEADERS})
  set_target_properties(quor_test_pch_qt PROPERTIES CXX_COMPILER_LAUNCHER
                        "sh;${PROJECT_SOURCE_DIR}/cmake/compile_test_code.sh;${QUOR_TEST_CLANG}")
  _quor_test_pch_instantiates_templates(quor_test_pch_qt)
  foreach(target IN LISTS qt_users)
    set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM quor_test_pch_qt)
  endforeach()
endfunction()

# quor_add_test(NAME SOURCES src... [LIBS lib...] [ENV VAR=VALUE...] [ARGS arg...] [TIMEOUT seconds]
#               [LAUNCHER script] [SANITIZE sanitizers])
# One GoogleTest executable, registered as one ctest test, built into build/bin/tests/.
# With a LAUNCHER, ctest runs that shell script with the program's path and the ARGS.
# SANITIZE builds the program with those sanitizers (as -fsanitize takes them) in a build
# without them.
function(quor_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT;LAUNCHER;SANITIZE" "SOURCES;LIBS;ENV;ARGS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  quor_use_test_code_flags(${name})
  if(T_SANITIZE)
    quor_sanitize(${name} ${T_SANITIZE})
    # gcc will not use a header precompiled without the sanitizer, and its sanitizer
    # runtime serves only code that gcc instrumented.
    set_target_properties(${name} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
    quor_compile_test_with_project_compiler(${name})
  else()
    target_precompile_headers(${name} REUSE_FROM quor_test_pch)
    set_property(GLOBAL APPEND PROPERTY QUOR_TEST_PCH_USERS ${name})
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/tests)
  if(T_LAUNCHER)
    quor_add_command_test(${name} COMMAND sh ${T_LAUNCHER} $<TARGET_FILE:${name}> ${T_ARGS} TIMEOUT ${T_TIMEOUT})
  else()
    quor_add_command_test(${name} COMMAND ${name} ${T_ARGS} TIMEOUT ${T_TIMEOUT})
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV}")
endfunction()

# Leaks that outside libraries keep for the life of the process, left out of
# LeakSanitizer's reports.
set(QUOR_LSAN_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/cmake/lsan_suppressions.txt)

# quor_add_command_test(NAME COMMAND command arg... [TIMEOUT seconds]): a test that runs
# a command, with the default timeout unless it names its own. Every test goes through
# here or quor_add_test (the test tests_come_through_the_helpers checks).
function(quor_add_command_test name)
  cmake_parse_arguments(C "" "TIMEOUT" "COMMAND" ${ARGN})
  if(NOT C_TIMEOUT)
    set(C_TIMEOUT ${QUOR_TEST_TIMEOUT})
  endif()
  add_test(NAME ${name} COMMAND ${C_COMMAND})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${C_TIMEOUT})
  # Applied after the ENVIRONMENT a test sets, so it reaches every test and the programs
  # a test starts; without the list of suppressions used, which would be written into
  # output that tests compare. Set in every build, for the programs that are sanitized
  # in a build without QUOR_SANITIZE too (the 3D engine's own sanitized test).
  set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION
                       "LSAN_OPTIONS=set:suppressions=${QUOR_LSAN_SUPPRESSIONS}:print_suppressions=0")
endfunction()

# quor_add_without_hosts_test(NAME TARGET test [ARGS arg...] [TIMEOUT seconds]): runs a
# test program again as on a fresh machine, without /etc/hosts and with a host name that
# does not resolve (tests/without_hosts.sh of the platform layer); skipped where the host
# allows no private namespaces.
function(quor_add_without_hosts_test name)
  cmake_parse_arguments(W "" "TARGET;TIMEOUT" "ARGS" ${ARGN})
  quor_add_command_test(${name}
    COMMAND sh ${PROJECT_SOURCE_DIR}/vm/platform/tests/without_hosts.sh $<TARGET_FILE:${W_TARGET}> ${W_ARGS}
    TIMEOUT ${W_TIMEOUT})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# quor_add_test_classes(TARGET CLASSES folder [DEBUG_INFO] SOURCES src...): compiles Java
# test programs against the class library into folder (emptied first), for vmrun; part of
# the default build. DEBUG_INFO adds the local-variable tables a debugger shows (-g).
function(quor_add_test_classes target)
  cmake_parse_arguments(C "DEBUG_INFO" "CLASSES" "SOURCES" ${ARGN})
  set(debug_info)
  if(C_DEBUG_INFO)
    set(debug_info -g)
  endif()
  add_custom_command(
    OUTPUT ${C_CLASSES}.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${C_CLASSES}
    COMMAND ${ECJ} -source 1.3 -target cldc1.1 -nowarn ${debug_info}
            -bootclasspath ${CMAKE_BINARY_DIR}/javalib/classes.jar -d ${C_CLASSES} ${C_SOURCES}
    COMMAND ${CMAKE_COMMAND} -E touch ${C_CLASSES}.stamp
    DEPENDS ${C_SOURCES} quor_javalib ${CMAKE_BINARY_DIR}/javalib/classes.jar
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${C_CLASSES}.stamp)
endfunction()

# quor_add_test_midlets(TARGET JAR jar [MANIFEST manifest | SUITE name vendor]
#                       [RESOURCES folder] [DEBUG_INFO] SOURCES src...):
# compiles the MIDlet sources of a test against the class library and packs them (with the
# manifest when one is named, and the files of the resources folder at the jar's root) into
# jar; building TARGET makes it. SUITE writes the manifest an installed suite needs: its
# MIDlet-Name, MIDlet-Vendor and MIDlet-Version 1.0, which the test's descriptor repeats.
# DEBUG_INFO adds the local-variable tables a debugger shows (-g).
function(quor_add_test_midlets target)
  cmake_parse_arguments(M "DEBUG_INFO" "JAR;MANIFEST;RESOURCES" "SOURCES;SUITE" ${ARGN})
  set(debug_info)
  if(M_DEBUG_INFO)
    set(debug_info -g)
  endif()
  set(classes ${CMAKE_CURRENT_BINARY_DIR}/${target}_classes)
  get_filename_component(jar_folder ${M_JAR} DIRECTORY)
  if(M_SUITE)
    list(GET M_SUITE 0 suite_name)
    list(GET M_SUITE 1 suite_vendor)
    set(M_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.mf)
    file(CONFIGURE OUTPUT ${M_MANIFEST}
         CONTENT "MIDlet-Name: ${suite_name}\nMIDlet-Vendor: ${suite_vendor}\nMIDlet-Version: 1.0\n")
  endif()
  if(M_MANIFEST)
    set(pack cfm ${M_JAR} ${M_MANIFEST})
  else()
    set(pack cf ${M_JAR})
  endif()
  set(resources)
  set(resource_files)
  if(M_RESOURCES)
    set(resources -C ${M_RESOURCES} .)
    file(GLOB resource_files ${M_RESOURCES}/*)
  endif()
  add_custom_command(
    OUTPUT ${M_JAR}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${classes}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${jar_folder}
    COMMAND ${ECJ} -source 1.3 -target cldc1.1 -nowarn ${debug_info}
            -bootclasspath ${CMAKE_BINARY_DIR}/javalib/classes.jar -d ${classes} ${M_SOURCES}
    COMMAND ${JAR} ${pack} -C ${classes} . ${resources}
    DEPENDS ${M_SOURCES} ${M_MANIFEST} ${resource_files} quor_javalib ${CMAKE_BINARY_DIR}/javalib/classes.jar
    VERBATIM)
  add_custom_target(${target} DEPENDS ${M_JAR})
endfunction()

# quor_add_emulator_test(NAME SOURCES src... [MIDLETS target...] [DEFINITIONS def...]
#                        [LAUNCHER script]):
# a test that drives the whole emulator window (offscreen), after the quor_add_test_midlets
# targets it names are built; DEFINITIONS are its compile definitions (the jars' paths);
# LAUNCHER as for quor_add_test.
function(quor_add_emulator_test name)
  cmake_parse_arguments(E "" "LAUNCHER" "SOURCES;MIDLETS;DEFINITIONS" ${ARGN})
  find_package(Qt6 COMPONENTS Widgets Test REQUIRED)
  quor_add_test(${name} SOURCES ${E_SOURCES} LAUNCHER "${E_LAUNCHER}"
                LIBS quor_app_test_support quor_app quor_appbase quor_rom_image Qt6::Test TIMEOUT 240)
  if(E_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${E_DEFINITIONS})
  endif()
  if(E_MIDLETS)
    add_dependencies(${name} ${E_MIDLETS})
  endif()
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
