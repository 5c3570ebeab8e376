# The display functions that the screen graphics call (graphics/screen/napp_display.h) have
# two definitions: the application manager's (ams/appbase/manager_display.cpp) and a
# stand-in for programs without the manager (vmrun, the lower layers' tests). Each program
# links exactly one of them. The stand-in's libraries link their code only into a program
# without the QUOR_MANAGER_DISPLAY property; quor_choose_display_definitions() gives that
# property to every program that links the application manager, once all targets are known,
# so the choice follows from what a program links and never from the linker's order.

# quor_display_standin(NAME IMPLEMENTATION [LIBS...]): NAME is what other targets link; it
# brings IMPLEMENTATION only into programs without the manager's display, and LIBS (what
# the implementation's users need either way) into every program.
function(quor_display_standin name implementation)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${ARGN}
                        $<$<NOT:$<BOOL:$<TARGET_PROPERTY:QUOR_MANAGER_DISPLAY>>>:${implementation}>)
endfunction()

# _quor_display_links_manager(TARGET OUT): whether TARGET's link closure holds the manager.
function(_quor_display_links_manager target out)
  set(${out} OFF PARENT_SCOPE)
  get_target_property(pending ${target} LINK_LIBRARIES)
  set(seen)
  while(pending)
    list(POP_FRONT pending lib)
    # A static library's private links ($<LINK_ONLY:x>) and build-time choices name their
    # targets inside the expression.
    if(lib MATCHES "^\\$<")
      quor_targets_named_in("${lib}" named)
      list(APPEND pending ${named})
      continue()
    endif()
    if(NOT TARGET ${lib} OR lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    if(lib STREQUAL "quor_appbase")
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
    get_target_property(lib_links ${lib} INTERFACE_LINK_LIBRARIES)
    if(lib_links)
      list(APPEND pending ${lib_links})
    endif()
  endwhile()
endfunction()

function(quor_choose_display_definitions)
  quor_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    _quor_display_links_manager(${target} links_manager)
    if(links_manager)
      set_target_properties(${target} PROPERTIES QUOR_MANAGER_DISPLAY ON)
    endif()
  endforeach()
endfunction()
