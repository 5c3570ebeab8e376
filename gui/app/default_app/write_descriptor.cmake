# Writes the descriptor of the default application beside its archive:
#   cmake -DMANIFEST=... -DJAR=.../hello.jar -DJAD=.../hello.jad -P write_descriptor.cmake
file(READ ${MANIFEST} attributes)
file(SIZE ${JAR} jar_size)
get_filename_component(jar_name ${JAR} NAME)
file(WRITE ${JAD} "${attributes}MIDlet-Jar-URL: ${jar_name}\nMIDlet-Jar-Size: ${jar_size}\n")
