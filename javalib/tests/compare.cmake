# Runs MAIN from CLASSES under vmrun and under the desktop JVM and compares standard output.
execute_process(COMMAND ${VMRUN} -classpath ${CLASSES} ${MAIN}
                OUTPUT_VARIABLE vm_out RESULT_VARIABLE vm_rc TIMEOUT 60)
execute_process(COMMAND ${JAVA} -Duser.timezone=Asia/Tokyo -cp ${CLASSES} ${MAIN}
                OUTPUT_VARIABLE java_out RESULT_VARIABLE java_rc TIMEOUT 60)
if(NOT vm_rc EQUAL 0)
  message(FATAL_ERROR "vmrun ${MAIN} exited with ${vm_rc}; output:\n${vm_out}")
endif()
if(NOT vm_out STREQUAL java_out)
  file(WRITE ${CLASSES}/${MAIN}.vm.txt "${vm_out}")
  file(WRITE ${CLASSES}/${MAIN}.java.txt "${java_out}")
  execute_process(COMMAND diff ${CLASSES}/${MAIN}.java.txt ${CLASSES}/${MAIN}.vm.txt OUTPUT_VARIABLE d)
  message(FATAL_ERROR "${MAIN}: vmrun output differs from java (< java, > vmrun):\n${d}")
endif()
message(STATUS "${MAIN}: ${vm_out}")
