# Runs KeptEnumeration under vmrun from a fresh working folder with no application folder
# named: the record store goes into the current folder, and the enumeration's order holds.
set(folder ${WORK}/current)
file(REMOVE_RECURSE ${folder})
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=QUOR_APP_FOLDER ${VMRUN} -classpath ${CLASSES} KeptEnumeration
                WORKING_DIRECTORY ${folder} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
set(expected "order 1 2 3 4 5 6\nfirst deleted, next 2\n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "vmrun exited with ${rc}:\n${out}${err}\nexpected:\n${expected}")
endif()
file(GLOB stores ${folder}/*)
list(LENGTH stores count)
if(count EQUAL 0)
  message(FATAL_ERROR "no record-store files in the current folder")
endif()
