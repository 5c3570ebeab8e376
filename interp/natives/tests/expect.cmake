# Runs MAIN from CLASSES under vmrun and compares its output with EXPECTED.
execute_process(COMMAND ${VMRUN} -classpath ${CLASSES} ${MAIN}
                OUTPUT_VARIABLE vm_out RESULT_VARIABLE vm_rc TIMEOUT 60)
file(READ ${EXPECTED} expected)
if(NOT vm_rc EQUAL 0)
  message(FATAL_ERROR "vmrun ${MAIN} exited with ${vm_rc}; output:\n${vm_out}")
endif()
if(NOT vm_out STREQUAL expected)
  file(WRITE ${CLASSES}/${MAIN}.out.txt "${vm_out}")
  execute_process(COMMAND diff ${EXPECTED} ${CLASSES}/${MAIN}.out.txt OUTPUT_VARIABLE d)
  message(FATAL_ERROR "${MAIN}: vmrun output differs (< expected, > vmrun):\n${d}")
endif()
