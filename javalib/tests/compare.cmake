# Runs MAIN from CLASSES under vmrun and under the desktop JVM and compares standard output.
# Optional: HEAPSIZE (vmrun -heapsize) and GC_MODE ("collect" or "compact" before every
# allocation), so the same programs also run while the collector moves everything.
set(vm_command ${VMRUN})
if(GC_MODE)
  set(vm_command ${CMAKE_COMMAND} -E env QUOR_GC_EVERY_ALLOCATION=${GC_MODE} ${VMRUN})
endif()
set(vm_args "")
if(HEAPSIZE)
  set(vm_args -heapsize ${HEAPSIZE})
endif()
execute_process(COMMAND ${vm_command} ${vm_args} -classpath ${CLASSES} ${MAIN}
                OUTPUT_VARIABLE vm_out RESULT_VARIABLE vm_rc TIMEOUT 120)
execute_process(COMMAND ${JAVA} -Duser.timezone=Asia/Tokyo -cp ${CLASSES} ${MAIN}
                OUTPUT_VARIABLE java_out RESULT_VARIABLE java_rc TIMEOUT 60)
if(NOT vm_rc EQUAL 0)
  message(FATAL_ERROR "vmrun ${MAIN} exited with ${vm_rc}; output:\n${vm_out}")
endif()
if(NOT vm_out STREQUAL java_out)
  set(stem ${CLASSES}/${MAIN}${HEAPSIZE}${GC_MODE})
  file(WRITE ${stem}.vm.txt "${vm_out}")
  file(WRITE ${stem}.java.txt "${java_out}")
  execute_process(COMMAND diff ${stem}.java.txt ${stem}.vm.txt OUTPUT_VARIABLE d)
  message(FATAL_ERROR "${MAIN}: vmrun output differs from java (< java, > vmrun):\n${d}")
endif()
message(STATUS "${MAIN}: ${vm_out}")
