# Runs MAIN under vmrun and compares its standard output with the desktop JVM's (JAVA),
# or, with EXPECTED, with that file. CLASSES holds the classes; with JAR the program
# runs from that archive instead (vmrun -jar, java -cp).
# Optional: HEAPSIZE (vmrun -heapsize) and GC_MODE ("collect" or "compact" before every
# allocation), so the same programs also run while the collector moves everything.
set(vm_command ${VMRUN})
if(GC_MODE)
  set(vm_command ${CMAKE_COMMAND} -E env QUOR_GC_EVERY_ALLOCATION=${GC_MODE} ${VMRUN})
endif()
# vmrun takes -jar before the VM options.
set(vm_args "")
if(JAR)
  set(vm_args -jar ${JAR})
  set(java_cp ${JAR})
else()
  set(java_cp ${CLASSES})
endif()
if(HEAPSIZE)
  list(APPEND vm_args -heapsize ${HEAPSIZE})
endif()
if(NOT JAR)
  list(APPEND vm_args -classpath ${CLASSES})
endif()
list(APPEND vm_args ${MAIN})
execute_process(COMMAND ${vm_command} ${vm_args}
                OUTPUT_VARIABLE vm_out RESULT_VARIABLE vm_rc TIMEOUT 120)
if(NOT vm_rc EQUAL 0)
  message(FATAL_ERROR "vmrun ${MAIN} exited with ${vm_rc}; output:\n${vm_out}")
endif()
if(EXPECTED)
  file(READ ${EXPECTED} java_out)
  set(other "expected")
else()
  # Without its performance-data file in /tmp: when another JVM holds that file locked, the
  # JVM warns on the standard output, which is compared.
  execute_process(COMMAND ${JAVA} -XX:-UsePerfData -Duser.timezone=Asia/Tokyo -cp ${java_cp} ${MAIN}
                  OUTPUT_VARIABLE java_out RESULT_VARIABLE java_rc TIMEOUT 60)
  set(other "java")
endif()
if(NOT vm_out STREQUAL java_out)
  set(stem ${CLASSES}/${MAIN}${HEAPSIZE}${GC_MODE})
  file(WRITE ${stem}.vm.txt "${vm_out}")
  file(WRITE ${stem}.${other}.txt "${java_out}")
  execute_process(COMMAND diff ${stem}.${other}.txt ${stem}.vm.txt OUTPUT_VARIABLE d)
  message(FATAL_ERROR "${MAIN}: vmrun output differs from ${other} (< ${other}, > vmrun):\n${d}")
endif()
message(STATUS "${MAIN}: ${vm_out}")
