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
# Set before the folders are added, so that their find_program(ECJ ...) and
# find_program(JAR ...) keep them.
find_program(QUOR_JAVA java)
find_file(QUOR_ECJ_JAR NAMES eclipse-jdt-core.jar ecj.jar PATHS /usr/share/java NO_DEFAULT_PATH)
set(QUOR_JVM_SHORT_RUN -XX:TieredStopAtLevel=1 -XX:+UseSerialGC)

# Of what is left, more than a third goes to loading and verifying ecj's own classes: a
# class-data archive, made once per build tree by compiling a small sample, holds them
# ready to map (a test MIDlet's compile from 1.8 to 1.1 s of CPU; the class files written
# are the same). An archive serves only the JVM build and the compiler jar it was made
# with, so its name carries both; it is written under another name and renamed once
# complete, since the JVM crashes on a cut-off archive. Without one, ecj runs as before.
function(_quor_ecj_class_archive out)
  set(${out} "" PARENT_SCOPE)
  execute_process(COMMAND ${QUOR_JAVA} -version ERROR_VARIABLE jvm OUTPUT_QUIET RESULT_VARIABLE failed)
  if(failed)
    return()
  endif()
  file(TIMESTAMP ${QUOR_ECJ_JAR} jar_time "%s" UTC)
  string(SHA1 key "${jvm}${QUOR_ECJ_JAR}${jar_time}")
  string(SUBSTRING ${key} 0 12 key)
  set(archive ${CMAKE_BINARY_DIR}/ecj_classes_${key}.jsa)
  if(NOT EXISTS ${archive})
    set(sample ${CMAKE_BINARY_DIR}/ecj_archive_sample)
    file(REMOVE_RECURSE ${sample})
    file(WRITE ${sample}/Sample.java [=[
import java.util.Vector;

public class Sample implements Runnable {
    private final Vector items = new Vector();
    private int count;

    public synchronized void run() {
        for (int i = 0; i < 10; i++) {
            items.addElement("item " + i);
            count += i % 3 == 0 ? 1 : 2;
        }
        try {
            Thread.sleep(count);
        } catch (InterruptedException e) {
            throw new RuntimeException(e.getMessage());
        }
    }
}
]=])
    execute_process(COMMAND ${QUOR_JAVA} -XX:ArchiveClassesAtExit=${archive}.part ${QUOR_JVM_SHORT_RUN}
                            -cp ${QUOR_ECJ_JAR} org.eclipse.jdt.internal.compiler.batch.Main
                            -source 1.3 -target 1.3 -nowarn -d ${sample}/classes ${sample}/Sample.java
                    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    file(REMOVE_RECURSE ${sample})
    if(failed OR NOT EXISTS ${archive}.part)
      file(REMOVE ${archive}.part)
      return()
    endif()
    file(RENAME ${archive}.part ${archive})
  endif()
  set(${out} -XX:SharedArchiveFile=${archive} PARENT_SCOPE)
endfunction()

if(QUOR_JAVA AND QUOR_ECJ_JAR)
  _quor_ecj_class_archive(quor_ecj_archive)
  set(ECJ ${QUOR_JAVA} ${QUOR_JVM_SHORT_RUN} ${quor_ecj_archive}
      -cp ${QUOR_ECJ_JAR} org.eclipse.jdt.internal.compiler.batch.Main)
endif()

# The jar tool is a short JVM run too (a third off its CPU time, the same jar).
find_program(QUOR_JAR_TOOL jar)
if(QUOR_JAR_TOOL)
  list(TRANSFORM QUOR_JVM_SHORT_RUN PREPEND -J OUTPUT_VARIABLE quor_jar_jvm)
  set(JAR ${QUOR_JAR_TOOL} ${quor_jar_jvm})
endif()
