# Walking the build's own targets, for the steps that run once every folder is added.

# quor_collect_targets(DIR OUT): every target defined in DIR and the folders below it.
function(quor_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    quor_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# quor_targets_named_in(EXPRESSION OUT): the targets a generator expression of a link list
# names ($<LINK_ONLY:x>, or a choice made at build time: every target it may pick).
function(quor_targets_named_in expression out)
  string(REGEX MATCHALL "[A-Za-z0-9_:.+-]+" words "${expression}")
  set(named)
  foreach(word IN LISTS words)
    if(TARGET ${word})
      list(APPEND named ${word})
    endif()
  endforeach()
  set(${out} ${named} PARENT_SCOPE)
endfunction()
