# Precompiled headers of production code. Most production files are small and spend a
# good part of their compile in the same few standard headers, and each file of the GUI
# layer reads some 140 Qt headers: each set is compiled once per build tree and every
# file of a matching target reuses it.
#
# gcc maps the whole precompiled header into each compile (the time it takes grows with
# the header's size), so the standard set holds only what most files read; a larger set
# made the average compile slower, not faster.
#
# A precompiled header is only valid for compiles with the flags it was made with, so
# there is one per flag set: the default flags, position-independent code (-fPIC), and
# the Qt GUI layer (Qt's flags and -fPIC). A target with any other flags of its own
# (sanitizers, -fwrapv, hidden visibility, other optimisation, test code) or in a folder
# with its own flags is compiled without one, and so is a file with options of its own.
# gcc refuses a header made with other -fpic/-fpie settings or other macro values
# (-Werror=invalid-pch makes that an error rather than a silent slow compile): a target
# that takes -fPIC from a library it links belongs in QUOR_PCH_PIC_TARGETS.
#
# The header is read before each file's own includes, so it could hide an include the
# file forgot: -DQUOR_PCH=OFF builds without it, and a build that way must pass too.
#
# gcc writes a different header file on every run (and in every build folder), and ccache
# hashes it into the key of each file that uses it: with ccache every fresh build folder
# would miss on every such file. So the headers are on by default only where ccache is not
# in use (CI's clean clone sets CCACHE_DISABLE); with ccache a build keeps hitting the
# cache that other build folders filled.
if(CCACHE_PROGRAM AND NOT "$ENV{CCACHE_DISABLE}")
  set(quor_pch_default OFF)
else()
  set(quor_pch_default ON)
endif()
option(QUOR_PCH "Compile production code with precompiled standard and Qt headers" ${quor_pch_default})

set(QUOR_PCH_STD_HEADERS <cstdint> <cstdio> <cstdlib> <cstring> <string> <vector>)
set(QUOR_PCH_QT_HEADERS
  <QApplication> <QCloseEvent> <QComboBox> <QHBoxLayout> <QIcon> <QImage> <QKeyEvent> <QLabel>
  <QLineEdit> <QMainWindow> <QMdiArea> <QMdiSubWindow> <QPainter> <QPixmap> <QPlainTextEdit>
  <QPointer> <QPushButton> <QString> <QTimer> <QVBoxLayout> <QWidget>)

# The GUI layer's production targets: Qt 6 Widgets, compiled position-independent.
set(QUOR_PCH_QT_TARGETS quor_app quor_dialogs quor_ams_gui_services quor_emulator dialog_gallery
    quor_launch_bench)
# Targets compiled position-independent through a library they link (no property of their own).
set(QUOR_PCH_PIC_TARGETS)

# _quor_pch_donor(NAME [PIC] [LIBS lib...] HEADERS header...): the target that compiles one
# precompiled header; others reuse it.
function(_quor_pch_donor name)
  cmake_parse_arguments(D "PIC" "" "LIBS;HEADERS" ${ARGN})
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${name}_anchor.cpp
       CONTENT "// The precompiled header's own target needs one source.\n")
  add_library(${name} STATIC ${CMAKE_BINARY_DIR}/${name}_anchor.cpp)
  if(D_PIC)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  if(D_LIBS)
    target_link_libraries(${name} PRIVATE ${D_LIBS})
  endif()
  target_precompile_headers(${name} PRIVATE ${D_HEADERS})
  # Compiled without ccache, as the tests' header is (see QuorTesting.cmake).
  set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER "")
endfunction()

# _quor_pch_usage_of_libs(LIBS KNOWN PIC): what linking LIBS asks of a compile, followed
# through each library's own interface links (a library of stubs hands its users the
# outside library's flags that way). KNOWN is off when some library asks for compile
# options or cannot be seen from here (an imported target of another folder); PIC is on
# when one asks for position-independent code.
function(_quor_pch_usage_of_libs libs known pic)
  set(${known} ON PARENT_SCOPE)
  set(${pic} OFF PARENT_SCOPE)
  set(pending ${libs})
  set(seen)
  while(pending)
    list(POP_FRONT pending lib)
    if(lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    # A static library's private links reach its users only at link time.
    if(lib MATCHES "^\\$<LINK_ONLY:")
      continue()
    endif()
    # A choice made at build time (the lazy stubs' assembly or portable form): every
    # library it may pick counts.
    if(lib MATCHES "^\\$<")
      quor_targets_named_in("${lib}" named)
      list(APPEND pending ${named})
      continue()
    endif()
    if(lib MATCHES "::" AND NOT TARGET ${lib})
      set(${known} OFF PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET ${lib})
      continue()
    endif()
    get_target_property(lib_options ${lib} INTERFACE_COMPILE_OPTIONS)
    if(lib_options)
      set(${known} OFF PARENT_SCOPE)
      return()
    endif()
    get_target_property(lib_pic ${lib} INTERFACE_POSITION_INDEPENDENT_CODE)
    if(lib_pic)
      set(${pic} ON PARENT_SCOPE)
    endif()
    get_target_property(lib_links ${lib} INTERFACE_LINK_LIBRARIES)
    if(lib_links)
      list(APPEND pending ${lib_links})
    endif()
  endwhile()
endfunction()

# _quor_pch_group(TARGET OUT): default, pic, qt, or nothing when the target keeps no header.
function(_quor_pch_group target out)
  set(${out} "" PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(imported ${target} IMPORTED)
  get_target_property(test_code ${target} QUOR_TEST_CODE)
  get_target_property(disabled ${target} DISABLE_PRECOMPILE_HEADERS)
  get_target_property(own_pch ${target} PRECOMPILE_HEADERS)
  get_target_property(reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  get_target_property(launcher ${target} CXX_COMPILER_LAUNCHER)
  if(imported OR test_code OR disabled OR own_pch OR reuse OR
     (launcher AND NOT launcher STREQUAL "${CMAKE_CXX_COMPILER_LAUNCHER}"))
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
  if(NOT sources)
    return()
  endif()
  if(target IN_LIST QUOR_PCH_QT_TARGETS)
    set(${out} qt PARENT_SCOPE)
    return()
  endif()
  # A target's options start as its folder's: any difference from the top folder's is
  # a flag of its own or of its folder.
  get_directory_property(top_options DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_OPTIONS)
  get_target_property(options ${target} COMPILE_OPTIONS)
  if(NOT options)
    set(options "")
  endif()
  if(NOT options STREQUAL top_options)
    return()
  endif()
  foreach(property COMPILE_FLAGS CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN
                   INTERPROCEDURAL_OPTIMIZATION)
    get_target_property(value ${target} ${property})
    if(value)
      return()
    endif()
  endforeach()
  # Flags an outside library asks of its users (pkg-config's -pthread, say) count as the
  # target's own, and an outside library not seen from here (pkg-config's targets belong
  # to their folder) may ask for any. (gcc checks macros itself.)
  get_target_property(libs ${target} LINK_LIBRARIES)
  _quor_pch_usage_of_libs("${libs}" libs_known pic_from_libs)
  if(NOT libs_known)
    return()
  endif()
  get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
  if(pic OR pic_from_libs OR target IN_LIST QUOR_PCH_PIC_TARGETS)
    set(${out} pic PARENT_SCOPE)
  else()
    set(${out} default PARENT_SCOPE)
  endif()
endfunction()

# quor_precompile_production_headers(): called once, after every folder is added.
function(quor_precompile_production_headers)
  if(NOT QUOR_PCH)
    return()
  endif()
  quor_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set(donors)
  foreach(target IN LISTS targets)
    _quor_pch_group(${target} group)
    if(NOT group)
      continue()
    endif()
    set(donor quor_pch_${group})
    if(NOT donor IN_LIST donors)
      if(group STREQUAL "qt")
        find_package(Qt6 COMPONENTS Widgets REQUIRED)
        _quor_pch_donor(${donor} PIC LIBS Qt6::Widgets HEADERS ${QUOR_PCH_STD_HEADERS} ${QUOR_PCH_QT_HEADERS})
      elseif(group STREQUAL "pic")
        _quor_pch_donor(${donor} PIC HEADERS ${QUOR_PCH_STD_HEADERS})
      else()
        _quor_pch_donor(${donor} HEADERS ${QUOR_PCH_STD_HEADERS})
      endif()
      list(APPEND donors ${donor})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${donor})
    target_compile_options(${target} PRIVATE -Werror=invalid-pch)
    # A file with options of its own (interp/engine/interpreter.cpp) compiles as before.
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir})
      get_source_file_property(options ${source} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
      get_source_file_property(flags ${source} TARGET_DIRECTORY ${target} COMPILE_FLAGS)
      if(options OR flags)
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endforeach()
endfunction()
