# Runs the record-store steps of RmsSteps under vmrun over one fresh application folder
# (write; read after a restart; another suite's view) and checks each step's output and
# the suite's files byte for byte after the write step.
set(folder ${WORK}/appfolder)
file(REMOVE_RECURSE ${folder})
file(MAKE_DIRECTORY ${folder})

function(run_step step name)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QUOR_APP_FOLDER=${folder} QUOR_MIDLET_VENDOR=Vendor
                          QUOR_MIDLET_NAME=${name} ${VMRUN} -classpath ${CLASSES} RmsSteps ${step}
                  OUTPUT_VARIABLE out RESULT_VARIABLE rc TIMEOUT 60)
  file(READ ${EXPECTED_DIR}/RmsSteps.${step}.expected expected)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
    file(WRITE ${WORK}/${step}.out.txt "${out}")
    execute_process(COMMAND diff ${EXPECTED_DIR}/RmsSteps.${step}.expected ${WORK}/${step}.out.txt OUTPUT_VARIABLE d)
    message(FATAL_ERROR "step ${step} exited with ${rc}; output differs (< expected, > vmrun):\n${d}")
  endif()
endfunction()

function(expect_file name hex)
  file(READ ${folder}/${name} actual HEX)
  if(NOT actual STREQUAL hex)
    message(FATAL_ERROR "${name}:\n  expected ${hex}\n  found    ${actual}")
  endif()
endfunction()

run_step(write Suite)
string(HEX "0006Vendor0005Suite" prefix)
expect_file(rms_filelist "15000000${prefix}303015000000${prefix}303115000000${prefix}3032")
# Index slots {store, record (-1 freed), offset, length}: freed slots are taken again.
string(CONCAT index 00000000 00000004 0000000e 00000005  00000000 00000002 00000009 00000005
                    00000000 00000003 00000009 00000000  00000001 00000001 00000018 0000000c)
expect_file(0006Vendor0005Suite01 "${index}")
string(HEX "alphabetaBETA!gammadeltafor everyone" data)
expect_file(0006Vendor0005Suite02 "${data}")
file(READ ${folder}/0006Vendor0005Suite00 table HEX)
string(SUBSTRING "${table}" 0 16 header)
string(LENGTH "${table}" table_digits)
# The garbage count leaves out the freed index slots that were taken again.
if(NOT header STREQUAL "000000030000006c" OR NOT table_digits EQUAL 580)
  message(FATAL_ERROR "store table: header ${header} (3 stores made, 108 bytes freed), ${table_digits} hex digits")
endif()
run_step(read Suite)
run_step(foreign Other)
