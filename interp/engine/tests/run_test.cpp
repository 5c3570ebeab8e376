// Programs through the real vmrun: output and exit code, compared with the desktop
// JVM on the same class files where the two must agree.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "vm/tests/class_file_builder.h"
#include "vm/tests/program_run.h"

namespace {

using quor::test::ProgramRun;

// Standard output only: the programs' diagnostics on standard error are not compared.
ProgramRun runCommand(const std::string& command) { return quor::test::runShellCommand(command + " 2>/dev/null"); }

ProgramRun vmrun(const std::string& arguments) { return runCommand(std::string(QUOR_VMRUN) + " " + arguments); }

const std::string classPath = std::string("-classpath ") + QUOR_TEST_CLASSES;

class SameAsDesktopJvm : public ::testing::TestWithParam<const char*> {};

TEST_P(SameAsDesktopJvm, PrintsTheSameAndEndsWithTheSameCode) {
  std::string program = GetParam();
  ProgramRun vm = vmrun(classPath + " " + program + " first second");
  ProgramRun jvm = runCommand(std::string(QUOR_JAVA) + " -XX:-UsePerfData -cp " + QUOR_TEST_CLASSES + " " + program + " first second");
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
// every condition after the long, float and double compares and instanceof; objects and
// arrays of many sizes made in constructors and between pushed operands.
INSTANTIATE_TEST_SUITE_P(Programs, SameAsDesktopJvm, ::testing::Values("Hello", "Arith", "Objects", "Args", "Lang", "Threads", "Floats", "Sleepers", "Handoff", "HotCalls", "QuickInit", "VmRules", "TypeChecks", "Compares", "Churn"));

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
  ProgramRun jvm = runCommand(std::string(QUOR_JAVA) + " -XX:-UsePerfData -cp " + QUOR_TEST_CLASSES + " " + c.program + " first second");
  ASSERT_FALSE(jvm.output.empty()) << "the desktop JVM could not run " << c.program;
  EXPECT_EQ(vm.code, jvm.code);
  EXPECT_EQ(vm.output, jvm.output);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, SameAsDesktopJvmWhileTheHeapMoves,
    ::testing::Values(HeapCase{"Hello", ""}, HeapCase{"Arith", ""}, HeapCase{"Objects", ""}, HeapCase{"Args", ""},
                      HeapCase{"Lang", ""}, HeapCase{"Threads", ""}, HeapCase{"Floats", ""},
                      HeapCase{"Sleepers", ""}, HeapCase{"Handoff", ""}, HeapCase{"Churn", ""},
                      HeapCase{"Churn", "QUOR_GC_EVERY_ALLOCATION=compact"},
                      HeapCase{"Objects", "QUOR_GC_EVERY_ALLOCATION=compact"},
                      HeapCase{"Lang", "QUOR_GC_EVERY_ALLOCATION=compact"},
                      HeapCase{"Threads", "QUOR_GC_EVERY_ALLOCATION=compact"},
                      HeapCase{"Args", "QUOR_GC_EVERY_ALLOCATION=compact"},
                      HeapCase{"VmRules", "QUOR_GC_EVERY_ALLOCATION=compact"}));

struct ExitCase {
  const char* arguments;
  int code;  // as the process reports it: the low byte of the run's code
  const char* output;
};

class ExitCodes : public ::testing::TestWithParam<ExitCase> {};

const char kTooLargeHeap[] =
    "KVM allows 64MB maximum heap\nALERT: too large memory 67108864. memory size must be less than 33554428.\n";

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
        ExitCase{"-heapsize 64x CP Hello", 255, ""},
        ExitCase{"-heapsize 10 CP Hello", 0, "KVM requires 32kB minimum memory\nHello\n"},
        ExitCase{"-heapsize 1000001 CP Hello", 0, "Hello\n"},
        ExitCase{"-heapsize 512k CP Hello", 0, "Hello\n"},
        ExitCase{"CP '[LHello;'", 1, "ALERT: java/lang/NoClassDefFoundError: [LHello;\n"},
        // A name the user typed comes back as typed, non-ASCII letters included.
        ExitCase{"CP '\xC3\x9C" "bung'", 1, "ALERT: java/lang/NoClassDefFoundError: \xC3\x9C" "bung\n"},
        ExitCase{"CP Boom", 127,
                 "start\nUncaught exception java/lang/RuntimeException: boom.\n\tat Boom.deeper(+9)\n\tat Boom.main(+11)\n"},
        ExitCase{"CP Bare", 127,
                 "Uncaught exception java/lang/ArrayIndexOutOfBoundsException.\n\tat Bare.main(+7)\n"},
        ExitCase{"CP NoMessage", 127, "Uncaught exception java/lang/IllegalStateException.\n\tat NoMessage.main(+7)\n"},
        ExitCase{"CP Props", 0, "CLDC-1.1\nISO-8859-1\nnull\n"},
        ExitCase{"CP NativeMissing", 127, "before\nALERT: Native method 'NativeMissing::nothing' not found\n"},
        ExitCase{"CP InitFail", 0, "Static initializer: java/lang/ArithmeticException\nsecond use refused\n"},
        // A class without main must not look like a successful run.
        ExitCase{"CP NoMain", 127, "ALERT: Class does not contain 'main' function\n"},
        // Heap sizes beyond 2^31 bytes are clamped like any other large size, never wrapped
        // to a small heap (and 64 MB is then more than this VM's heap can be).
        ExitCase{"-heapsize 100m CP Hello", 127, kTooLargeHeap},
        ExitCase{"-heapsize 2147483648 CP Hello", 127, kTooLargeHeap},
        ExitCase{"-heapsize 4294967296k CP Hello", 127, kTooLargeHeap},
        ExitCase{"-heapsize 9999999999999999999999m CP Hello", 127, kTooLargeHeap},
        // An OutOfMemoryError met while making a throwable leaves later throws working.
        ExitCase{"-heapsize 256k CP OomThenThrow", 0,
                 "full heap: OutOfMemoryError\ncaught java.lang.NullPointerException\n"
                 "caught java.lang.NullPointerException\ncaught java.lang.NullPointerException\n"},
        // Class.forName refuses slash names and overlong names without a message.
        ExitCase{"CP ForNames", 0,
                 "java/lang/Object: java.lang.ClassNotFoundException: null\n"
                 "long: java.lang.ClassNotFoundException: null\n"
                 "Missing.Thing: java.lang.ClassNotFoundException: Missing.Thing\n"
                 "[I: [I\n"}));

// The backtrace of printStackTrace: the throwable's text as the desktop prints it, then
// the handset's frame lines (method and bytecode offset; system-class internals hidden).
TEST(PrintStackTrace, PrintsTheThrowableThenItsFrames) {
  ProgramRun run = vmrun(classPath + " Trace");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.output,
            "java.lang.IllegalStateException: deep\n\tat Trace.deeper(+13)\n\tat Trace.deeper(+20)\n"
            "\tat Trace.deeper(+20)\n\tat Trace.main(+4)\n"
            "java.lang.RuntimeException\n\tat Trace.main(+19)\nafter\n");
  // The lines other than frames are the desktop's (which prints them on its error stream).
  auto withoutFrames = [](const std::string& text) {
    std::string kept;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size() - 1;
      if (text.compare(at, 4, "\tat ") != 0) kept += text.substr(at, end + 1 - at);
      at = end + 1;
    }
    return kept;
  };
  ProgramRun jvm = runCommand("( " + std::string(QUOR_JAVA) + " -XX:-UsePerfData -cp " + QUOR_TEST_CLASSES + " Trace 2>&1 )");
  ASSERT_EQ(jvm.code, 0) << jvm.output;
  EXPECT_EQ(withoutFrames(run.output), withoutFrames(jvm.output));
}

TEST(UncaughtReport, HidesTheVmsOwnFramesWhenTheMainClassFailsToInitialise) {
  ProgramRun run = vmrun(classPath + " ClinitThrows");
  EXPECT_EQ(run.code, 127);
  EXPECT_EQ(run.output,
            "Uncaught exception java/lang/Error: Static initializer: java/lang/ArithmeticException.\n"
            "\tat ClinitThrows.<clinit>(+4)\n\tat <internal method>\n\tat <internal method>\n");
}

// A folder the test owns, removed at the end.
struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/quor_run_test_XXXXXX";
    path = mkdtemp(name) ? name : "";
  }
  ~TempDir() {
    if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
  }
};

// Starts command with its output on a pipe; waits for marker, sends SIGTERM and returns
// the exit status, or -1 when the process did not end within the deadline (then killed).
int terminateAfter(const std::string& command, const std::string& marker) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -2;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
    _exit(126);
  }
  close(pipeFds[1]);
  std::string seen;
  char buffer[256];
  while (seen.find(marker) == std::string::npos) {
    ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  kill(pid, SIGTERM);
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      close(pipeFds[0]);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  close(pipeFds[0]);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A loop that runs only through exception dispatch still sees the kill request: the
// handler covers its own monitorexit, which throws IllegalMonitorStateException for ever.
TEST(KillRequest, EndsALoopOfThrowsAndHandlers) {
  quor::test::ClassFileBuilder loop("ThrowLoop");
  std::uint16_t out = loop.memberRef(9, "java/lang/System", "out", "Ljava/io/PrintStream;");
  std::uint16_t text = loop.string("looping");
  std::uint16_t println = loop.memberRef(10, "java/io/PrintStream", "println", "(Ljava/lang/String;)V");
  std::uint16_t args = loop.classRef("[Ljava/lang/String;");
  std::uint16_t throwable = loop.classRef("java/lang/Throwable");
  quor::test::ClassFileBuilder::Method main{0x0009, "main", "([Ljava/lang/String;)V"};
  main.maxStack = 2;
  main.code = {0xB2, static_cast<std::uint8_t>(out >> 8), static_cast<std::uint8_t>(out),  // 0 getstatic out
               0x12, static_cast<std::uint8_t>(text),                                        // 3 ldc "looping"
               0xB6, static_cast<std::uint8_t>(println >> 8), static_cast<std::uint8_t>(println),  // 5 invokevirtual
               0x2A, 0xC3,   // 8 aload_0; monitorexit: not owned
               0xB1,         // 10 return
               0x57,         // 11 handler: pop
               0x2A, 0xC3,   // 12 aload_0; monitorexit again, inside its own handler's range
               0xB1};        // 14 return
  main.handlers = {{8, 15, 11, 0}};
  auto u2 = [](std::uint16_t v) { return std::vector<std::uint8_t>{static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)}; };
  std::vector<std::uint8_t> map = {0, 1};  // one frame, at the handler
  for (auto part : {u2(11), u2(1), std::vector<std::uint8_t>{7}, u2(args), u2(1), std::vector<std::uint8_t>{7}, u2(throwable)}) {
    map.insert(map.end(), part.begin(), part.end());
  }
  main.stackMaps = {map};
  loop.methods = {main};
  std::vector<std::uint8_t> bytes = loop.build();
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  std::ofstream(dir.path + "/ThrowLoop.class", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // -11, as the host's kill ends a run.
  EXPECT_EQ(terminateAfter(std::string(QUOR_VMRUN) + " -classpath " + dir.path + " ThrowLoop", "looping\n"), 245);
}

// Without -classpath the current folder is the class path, as the message says.
TEST(VmrunDefaults, RunsAClassOfTheCurrentFolder) {
  ProgramRun run = runCommand(std::string("cd ") + QUOR_TEST_CLASSES + " && " + QUOR_VMRUN + " Hello");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.output, "Classpath is not set. Defaulting to '.'\nHello\n");
}

// ':' separates class path entries as ';' does.
TEST(VmrunDefaults, ClassPathTakesColonsAndSemicolons) {
  for (const char* separator : {":", ";"}) {
    ProgramRun run = vmrun(std::string("-classpath '/nonexistent") + separator + QUOR_TEST_CLASSES + "' Hello");
    EXPECT_EQ(run.code, 0) << separator;
    EXPECT_EQ(run.output, "Hello\n") << separator;
  }
}

// vmrun alone, -help and --help list every option.
TEST(VmrunDefaults, PrintsItsUsage) {
  for (const char* arguments : {"", "-help", "--help"}) {
    ProgramRun run = vmrun(arguments);
    for (const char* option : {"-classpath", "-jar", "-heapsize", "-version", "-debugger", "-port", "-suspend",
                               "-restrict_class", "MAINCLASS"}) {
      EXPECT_NE(run.output.find(option), std::string::npos) << "'" << arguments << "' lacks " << option;
    }
  }
}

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
