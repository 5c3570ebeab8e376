// Programs through the real vmrun: output and exit code, compared with the desktop
// JVM on the same class files where the two must agree.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct ProgramRun {
  std::string output;
  int code;
};

ProgramRun runCommand(const std::string& command) {
  ProgramRun run{"", -1};
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  int status = pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

ProgramRun vmrun(const std::string& arguments) { return runCommand(std::string(QUOR_VMRUN) + " " + arguments); }

const std::string classPath = std::string("-classpath ") + QUOR_TEST_CLASSES;

class SameAsDesktopJvm : public ::testing::TestWithParam<const char*> {};

TEST_P(SameAsDesktopJvm, PrintsTheSameAndEndsWithTheSameCode) {
  std::string program = GetParam();
  ProgramRun vm = vmrun(classPath + " " + program + " first second");
  ProgramRun jvm = runCommand(std::string(QUOR_JAVA) + " -cp " + QUOR_TEST_CLASSES + " " + program + " first second");
  ASSERT_FALSE(jvm.output.empty()) << "the desktop JVM could not run " << program;
  EXPECT_EQ(vm.code, jvm.code);
  EXPECT_EQ(vm.output, jvm.output);
}

// Integer and long arithmetic, switches, statics; objects, interfaces, arrays,
// strings, exceptions, monitors and static initialisation; the argument array; the
// java.lang natives (arraycopy, classes by name, identity hash, System.exit with 3);
// hot loops over quickened code whose call sites outnumber the call-site ring; class
// initialisation started by quick static accesses, seen from two threads; instanceof,
// checkcast and array stores over classes, interfaces and arrays, asked repeatedly;
// every condition after the long, float and double compares and instanceof.
INSTANTIATE_TEST_SUITE_P(Programs, SameAsDesktopJvm, ::testing::Values("Hello", "Arith", "Objects", "Args", "Lang", "Threads", "Floats", "Sleepers", "Handoff", "HotCalls", "QuickInit", "TypeChecks", "Compares"));

// The same programs in a small heap, where collections and compactions happen all the
// time, and with a collection and full compaction before every allocation, so that any
// heap pointer held unrooted across an allocation goes wrong at once.
struct HeapCase {
  const char* program;
  const char* environment;
};

class SameAsDesktopJvmWhileTheHeapMoves : public ::testing::TestWithParam<HeapCase> {};

TEST_P(SameAsDesktopJvmWhileTheHeapMoves, PrintsTheSameAndEndsWithTheSameCode) {
  const HeapCase& c = GetParam();
  ProgramRun vm = runCommand(std::string(c.environment) + " " + QUOR_VMRUN + " -heapsize 256k " + classPath + " " +
                             c.program + " first second");
  ProgramRun jvm = runCommand(std::string(QUOR_JAVA) + " -cp " + QUOR_TEST_CLASSES + " " + c.program + " first second");
  ASSERT_FALSE(jvm.output.empty()) << "the desktop JVM could not run " << c.program;
  EXPECT_EQ(vm.code, jvm.code);
  EXPECT_EQ(vm.output, jvm.output);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, SameAsDesktopJvmWhileTheHeapMoves,
    ::testing::Values(HeapCase{"Hello", ""}, HeapCase{"Arith", ""}, HeapCase{"Objects", ""}, HeapCase{"Args", ""},
                      HeapCase{"Lang", ""}, HeapCase{"Threads", ""}, HeapCase{"Floats", ""},
                      HeapCase{"Sleepers", ""}, HeapCase{"Handoff", ""},
                      HeapCase{"Objects", "QUOR_GC_EVERY_ALLOCATION=compact"},
                      HeapCase{"Lang", "QUOR_GC_EVERY_ALLOCATION=compact"},
                      HeapCase{"Threads", "QUOR_GC_EVERY_ALLOCATION=compact"},
                      HeapCase{"Args", "QUOR_GC_EVERY_ALLOCATION=compact"}));

struct ExitCase {
  const char* arguments;
  int code;  // as the process reports it: the low byte of the run's code
  const char* output;
};

class ExitCodes : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitCodes, RunEndsWithItsCodeAndMessage) {
  const ExitCase& c = GetParam();
  std::string arguments = c.arguments;
  std::size_t at = arguments.find("CP");
  if (at != std::string::npos) arguments.replace(at, 2, classPath);
  ProgramRun run = vmrun(arguments);
  EXPECT_EQ(run.code, c.code) << run.output;
  EXPECT_EQ(run.output, c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExitCodes,
    ::testing::Values(
        ExitCase{"CP Hello", 0, "Hello\n"},
        ExitCase{"CP Missing", 1, "ALERT: java/lang/NoClassDefFoundError: Missing\n"},
        ExitCase{"CP", 255, "ALERT: Must provide class name\n"},
        ExitCase{"-version CP Hello", 255, "Version: generic\n"},
        ExitCase{"-help CP Hello", 255, ""},
        ExitCase{"-heapsize 64x CP Hello", 255, ""},
        ExitCase{"-heapsize 10 CP Hello", 0, "KVM requires 32kB minimum memory\nHello\n"},
        ExitCase{"-heapsize 1000001 CP Hello", 0, "Hello\n"},
        ExitCase{"-heapsize 512k CP Hello", 0, "Hello\n"},
        ExitCase{"Hello", 1, "Classpath is not set. Defaulting to '.'\nALERT: java/lang/NoClassDefFoundError: Hello\n"},
        ExitCase{"CP '[LHello;'", 1, "ALERT: java/lang/NoClassDefFoundError: [LHello;\n"},
        ExitCase{"CP Boom", 127,
                 "start\nUncaught exception java/lang/RuntimeException: boom.\n\tat Boom.deeper(+9)\n\tat Boom.main(+11)\n"},
        ExitCase{"CP Bare", 127,
                 "Uncaught exception java/lang/ArrayIndexOutOfBoundsException: 1.\n\tat Bare.main(+7)\n"},
        ExitCase{"CP NoMessage", 127, "Uncaught exception java/lang/IllegalStateException.\n\tat NoMessage.main(+7)\n"},
        ExitCase{"CP Props", 0, "CLDC-1.1\nISO-8859-1\nnull\n"},
        ExitCase{"CP NativeMissing", 127, "before\nALERT: Native method 'NativeMissing::nothing' not found\n"},
        ExitCase{"CP InitFail", 0, "Static initializer: java/lang/ArithmeticException: / by zero\nsecond use refused\n"},
        // A class without main must not look like a successful run.
        ExitCase{"CP NoMain", 127, "ALERT: Class does not contain 'main' function\n"}));

// -jar registers the archive as the application's "/app.jar".
TEST(JarOption, RunsTheMainClassFromTheArchive) {
  ProgramRun run = vmrun(std::string("-jar ") + QUOR_TEST_JAR + " Args one");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.output, "1\none\n");
}

// The receiver's class lacks the interface method: the run ends with the names.
TEST(ReceiverLacksMethod, EndsTheRunWithAClearMessage) {
  ProgramRun run = vmrun(std::string("-classpath ") + QUOR_STALE_CLASSES + " Stale");
  EXPECT_EQ(run.code, 127);
  EXPECT_EQ(run.output, "calling\nALERT: Class Quiet lacks method Greeter.greet\n");
}

}  // namespace
