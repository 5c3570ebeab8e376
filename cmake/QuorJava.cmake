# How the build runs ecj, the Java compiler of every Java library, test program and
# MIDlet jar (the folders' COMMAND ${ECJ} ...).
#
# Each compile is a JVM that runs for a few seconds, too short for the optimising JIT to
# pay for itself: it spends most of the JVM's CPU time compiling ecj's hot paths, on
# threads of its own. With the first JIT tier only and one collector thread the class
# library compiles in less than half the CPU time (15 s to 6.5 s), a test MIDlet in
# four fifths, and the class files written are the same. Debian's ecj script runs the
# same class on the same JVM; it stays in use where the compiler's jar is not found.
#
# Set before the folders are added, so that their find_program(ECJ ...) keeps it.
find_program(QUOR_JAVA java)
find_file(QUOR_ECJ_JAR NAMES eclipse-jdt-core.jar ecj.jar PATHS /usr/share/java NO_DEFAULT_PATH)
if(QUOR_JAVA AND QUOR_ECJ_JAR)
  set(ECJ ${QUOR_JAVA} -XX:TieredStopAtLevel=1 -XX:+UseSerialGC
      -cp ${QUOR_ECJ_JAR} org.eclipse.jdt.internal.compiler.batch.Main)
endif()
