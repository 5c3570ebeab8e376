# Writes the stubs of one outside library from its list of functions (see lazy_library.h):
#   cmake -DFUNCTIONS=freetype.functions -DID=freetype -DFORM=assembly|portable -DOUTPUT=file
#         -P make_lazy_stubs.cmake
# The list holds, one a line ('#' begins a comment):
#   library <soname> "<what a run cannot do without it>"
#   define <macro>                 defined before the headers (portable form)
#   header <file> | header "file"  declares the functions (portable form)
#   <function> <number of arguments> [<failure value: an integer or a "text">]
# The assembly form is one LAZY_SYMBOL line a function for the x86-64 binder
# (lazy_stub.inc); the portable form is one C++ wrapper a function (lazy_wrapper.h), its
# parameter and result types taken from the library's own declaration. The wrapper has a
# name of its own and the function's as its symbol: a library's header may declare its
# functions visible to every module, and a definition under that name would then be too.
foreach(required FUNCTIONS ID FORM OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "make_lazy_stubs.cmake needs -D${required}=...")
  endif()
endforeach()
if(NOT FORM MATCHES "^(assembly|portable)$")
  message(FATAL_ERROR "FORM is assembly or portable, not ${FORM}")
endif()

file(STRINGS ${FUNCTIONS} lines ENCODING UTF-8)
get_filename_component(list_name ${FUNCTIONS} NAME)
set(soname)
set(feature)
set(defines)
set(headers)
set(functions)
set(line_number 0)
foreach(line IN LISTS lines)
  math(EXPR line_number "${line_number} + 1")
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  elseif(line MATCHES "^library ([^ ]+) \"([^\"]+)\"$")
    set(soname ${CMAKE_MATCH_1})
    set(feature ${CMAKE_MATCH_2})
  elseif(line MATCHES "^define ([A-Za-z_][A-Za-z0-9_]*)$")
    list(APPEND defines ${CMAKE_MATCH_1})
  elseif(line MATCHES "^header ([<\"][^>\"]+[>\"])$")
    list(APPEND headers "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*) ([0-9]+)( (-?[0-9]+|\"[^\"]+\"))?$")
    set(failure "${CMAKE_MATCH_4}")
    if(failure STREQUAL "")
      set(failure 0)
    endif()
    # Kept as name|arguments|failure: a text failure holds no '|' or ';'.
    string(REPLACE ";" "," failure "${failure}")
    list(APPEND functions "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}|${failure}")
  else()
    message(FATAL_ERROR "${list_name}:${line_number}: cannot read \"${line}\"")
  endif()
endforeach()
if(NOT soname)
  message(FATAL_ERROR "${list_name}: no library line")
endif()

set(text "// Made by make_lazy_stubs.cmake from ${list_name}: edit that list, not this file.\n")

if(FORM STREQUAL "assembly")
  string(APPEND text "#include \"vm/platform/lazylib/lazy_stub.inc\"\n\n")
  string(APPEND text "LAZY_LIBRARY ${ID}, \"${soname}\", \"${feature}\"\n")
  foreach(entry IN LISTS functions)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 name)
    list(GET fields 2 failure)
    if(failure MATCHES "^\"")
      string(APPEND text "  .pushsection .rodata.quor_lazy, \"a\", @progbits\n"
                         ".Lfailure_${name}:\n  .asciz ${failure}\n  .popsection\n")
      set(failure .Lfailure_${name})
    endif()
    string(APPEND text "LAZY_SYMBOL ${name}, ${failure}\n")
  endforeach()
else()
  foreach(macro IN LISTS defines)
    string(APPEND text "#define ${macro}\n")
  endforeach()
  foreach(header IN LISTS headers)
    string(APPEND text "#include ${header}\n")
  endforeach()
  string(APPEND text "\n#include \"vm/platform/lazylib/lazy_wrapper.h\"\n\n"
                     "extern \"C\" {\nQUOR_LAZY_HIDDEN LazyLibrary quorLazy_${ID} = {\"${soname}\", \"${feature}\", nullptr, 0};\n}\n")
  foreach(entry IN LISTS functions)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 name)
    list(GET fields 1 count)
    list(GET fields 2 failure)
    set(type "decltype(&::${name})")
    set(parameters)
    set(arguments)
    if(count GREATER 0)
      math(EXPR last "${count} - 1")
      foreach(i RANGE ${last})
        list(APPEND parameters "quor::lazy::Argument<${type}, ${i}> a${i}")
        list(APPEND arguments ", a${i}")
      endforeach()
    endif()
    list(JOIN parameters ", " parameters)
    list(JOIN arguments "" arguments)
    if(failure MATCHES "^\"")
      set(record_failure 0)
      set(call "quor::lazy::CallFailingWith<${type}>(symbol_${name}, ${failure}${arguments})")
    else()
      set(record_failure ${failure})
      set(call "quor::lazy::Call<${type}>(symbol_${name}${arguments})")
    endif()
    string(APPEND text "\n"
      "static_assert(quor::lazy::kArgumentCount<${type}> == ${count}, \"${list_name}: ${name} takes another number of arguments\");\n"
      "static void* slot_${name} = nullptr;\n"
      "static constexpr LazySymbol symbol_${name} = {&slot_${name}, \"${name}\", &quorLazy_${ID}, ${record_failure}};\n"
      "QUOR_LAZY_HIDDEN quor::lazy::Result<${type}> quorLazyStub_${name}(${parameters}) __asm__(\"${name}\");\n"
      "quor::lazy::Result<${type}> quorLazyStub_${name}(${parameters}) {\n"
      "  return ${call};\n"
      "}\n")
  endforeach()
endif()

# Written only when it changes, so that a rerun rebuilds nothing.
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${text}" @ONLY)
