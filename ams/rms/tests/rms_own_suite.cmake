# Runs OwnSuiteMidlet under vmrun from its JAR (MIDlet-Vendor "Acme", MIDlet-Name "Game")
# in a fresh application folder whose record stores belong to the suite Vendor/Suite: the
# MIDlet's own vendor and name open its own store, and the files keep the suite's names.
set(folder ${WORK}/appfolder)
file(REMOVE_RECURSE ${folder})
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${CMAKE_COMMAND} -E env QUOR_APP_FOLDER=${folder} QUOR_MIDLET_VENDOR=Vendor
                        QUOR_MIDLET_NAME=Suite ${VMRUN} -jar ${JAR} javax.microedition.midlet.MIDlet OwnSuiteMidlet
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
set(expected "Acme/Game: own store of 1 records\nAcme/Other: not found\nOther/Game: not found\ndone\n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "vmrun exited with ${rc}:\n${out}${err}\nexpected:\n${expected}")
endif()
file(GLOB files RELATIVE ${folder} ${folder}/*)
list(SORT files)
set(names "0006Vendor0005Suite00;0006Vendor0005Suite01;0006Vendor0005Suite02;rms_filelist")
if(NOT files STREQUAL names)
  message(FATAL_ERROR "record-store files: ${files}, expected ${names}")
endif()
