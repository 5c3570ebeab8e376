// Whole runs of build/bin/vmrun: thread interrupts and priorities, Class.newInstance,
// a MIDlet started from its JAR, a sleeping VM that uses no processor time, runs ended
// by the kill request, the exit codes of the heap-size limits, runs that used
// connections, a dynamic server port that is taken, and the default class path over a
// folder with unreadable parts; application classes planted in the library's packages.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <string>
#include <vector>

#include "vm/platform/address_sanitizer.h"

namespace {

struct VmRun {
  std::string output;
  int code = -1;          // the process's exit status, -1 when it did not exit normally
  double cpuMs = -1;      // user and system time of the whole process
  double elapsedMs = -1;
  long peakKilobytes = -1;  // the largest resident size of the process
};

double milliseconds(const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; }

// A root process reads whatever the permission bits say; without these capabilities
// (dropped from the bounding set too, so that exec does not give them back) it is
// refused like any other user.
void dropFileAccessOverride() {
  prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
  prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return;
  const std::uint32_t mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
  data[0].effective &= ~mask;
  data[0].permitted &= ~mask;
  data[0].inheritable &= ~mask;
  syscall(SYS_capset, &header, data);
}

// Runs vmrun with the arguments (in folder when given, as a user that file permissions
// bind); once the output holds killAfter (when given), sends SIGTERM.
VmRun runVm(const std::vector<std::string>& arguments, const std::string& killAfter = "",
            const std::string& folder = "") {
  VmRun run;
  int out[2];
  if (pipe(out) != 0) return run;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    if (!folder.empty()) {
      dropFileAccessOverride();
      if (chdir(folder.c_str()) != 0) _exit(125);
    }
    std::vector<char*> argv;
    std::string program = QUOR_VMRUN;
    argv.push_back(program.data());
    std::vector<std::string> copy = arguments;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(126);
  }
  close(out[1]);
  // A run that ignores the kill is ended after a while, so that the test fails instead of hanging.
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    for (int i = 0; i < 600 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!done) kill(pid, SIGKILL);
  });
  bool killed = killAfter.empty();
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
    run.output.append(buffer, static_cast<std::size_t>(n));
    if (!killed && run.output.find(killAfter) != std::string::npos) {
      kill(pid, SIGTERM);
      killed = true;
    }
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  done = true;
  watchdog.join();
  run.elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.cpuMs = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
  run.peakKilobytes = usage.ru_maxrss;
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string desktopJvm(const std::string& program) {
  std::string command = std::string(QUOR_JAVA) + " -XX:-UsePerfData -cp " + QUOR_TEST_CLASSES + " " + program + " 2>/dev/null";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

class SameAsDesktopJvm : public ::testing::TestWithParam<const char*> {};

TEST_P(SameAsDesktopJvm, PrintsTheSameAndEndsNormally) {
  std::string program = GetParam();
  VmRun vm = runVm({"-classpath", QUOR_TEST_CLASSES, program});
  std::string jvm = desktopJvm(program);
  ASSERT_FALSE(jvm.empty()) << "the desktop JVM could not run " << program;
  EXPECT_EQ(vm.code, 0);
  EXPECT_EQ(vm.output, jvm);
}

// Interrupts of sleeping, waiting and running threads, join, sleep(0), negative
// timeouts, priorities, a second start; Class.forName initialising, newInstance with
// its constructor, its exceptions and its refusals.
INSTANTIATE_TEST_SUITE_P(Programs, SameAsDesktopJvm, ::testing::Values("Interrupts", "Instances"));

struct Case {
  std::vector<std::string> arguments;
  int code;
  const char* output;
};

class Runs : public ::testing::TestWithParam<Case> {};

TEST_P(Runs, EndWithTheirCodeAndOutput) {
  const Case& c = GetParam();
  VmRun run = runVm(c.arguments);
  EXPECT_EQ(run.code, c.code) << run.output;
  EXPECT_EQ(run.output, c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Runs,
    ::testing::Values(
        // The MIDlet runtime creates the MIDlet named by its argument from the archive,
        // starts it, and the run ends with notifyDestroyed although a thread still sleeps.
        Case{{"-jar", QUOR_MIDLET_JAR, "javax.microedition.midlet.MIDlet", "HelloMidlet"},
             0,
             "HelloMidlet loaded\nHelloMidlet constructed\nstartApp\n"},
        // What a MIDlet hands to callSerially runs, in order, as on the handset; the run
        // ends once those calls have run.
        Case{{"-jar", QUOR_MIDLET_JAR, "javax.microedition.midlet.MIDlet", "SeriallyMidlet"},
             0,
             "startApp returned\nserial 1\nserial 2\nserial 3\n"},
        // An application run refuses System.exit and Runtime.exit with SecurityException;
        // a program named on the class path still ends with its code.
        Case{{"-jar", QUOR_MIDLET_JAR, "javax.microedition.midlet.MIDlet", "ExitMidlet"},
             0,
             "System.exit refused\nRuntime.exit refused\ngoes on\n"},
        Case{{"-classpath", QUOR_TEST_CLASSES, "ExitRefused"}, 3, ""},
        // Unlike the desktop JVM, sleeping threads are not counted as active.
        Case{{"-classpath", QUOR_TEST_CLASSES, "ActiveCount"}, 0, "alone 1\none started 2\none asleep 1\n"},
        // The command line takes up to 64 MB, the heap at most 32 MB less 4 bytes: larger
        // heaps end the run as a fatal error rather than with a smaller heap.
        Case{{"-heapsize", "100m", "-classpath", QUOR_TEST_CLASSES, "Sleep200"},
             127,
             "KVM allows 64MB maximum heap\n"
             "ALERT: too large memory 67108864. memory size must be less than 33554428.\n"},
        Case{{"-heapsize", "33554428", "-classpath", QUOR_TEST_CLASSES, "ActiveCount"},
             0,
             "alone 1\none started 2\none asleep 1\n"},
        // The connection event reader the connection layer started does not keep the
        // run alive once main has returned.
        Case{{"-classpath", QUOR_TEST_CLASSES, "SocketRefused"}, 0, "refused\n"},
        Case{{"-classpath", QUOR_TEST_CLASSES, "DatagramClosed"}, 0, "closed\n"},
        // An application's class in a package of the library would share its
        // package-private members and natives: it is refused at loading, whichever the
        // package; a package of the application's own below one of them is its own.
        Case{{"-jar", QUOR_PLANTED_JAR, "com.tallowby.vesperin.impl.Planted"},
             127,
             "ALERT: the application's class com/tallowby/vesperin/impl/Planted lies in the system package "
             "com/tallowby/vesperin/impl/\nALERT: Cannot load system package from Jar\n"},
        Case{{"-jar", QUOR_PLANTED_JAR, "com.nuvix.ui.Planted"},
             127,
             "ALERT: the application's class com/nuvix/ui/Planted lies in the system package com/nuvix/ui/\n"
             "ALERT: Cannot load system package from Jar\n"},
        Case{{"-jar", QUOR_PLANTED_JAR, "com.nuvix.ui.own.Game"}, 0, "own package ran\n"}));

// The optional APIs' system properties read under vmrun as on the handset: the media and
// Bluetooth defaults and the SMS centre come from the platform's property table.
TEST(SystemProperties, TheOptionalApisAnswerAsOnTheHandset) {
  VmRun run = runVm({"-jar", QUOR_MIDLET_JAR, "javax.microedition.midlet.MIDlet", "ApiPropertiesMidlet"});
  std::ifstream expected(QUOR_API_PROPERTIES);
  EXPECT_EQ(run.output, std::string(std::istreambuf_iterator<char>(expected), {}));
  EXPECT_EQ(run.code, 0);
}

// Two class-path folders deep enough that their paths share more than a stream name
// holds: the class folder and the resource folder must still read as themselves.
// The largest heap the help names is the largest that runs.
TEST(Help, NamesTheLargestHeapThatRuns) {
  VmRun help = runVm({"-help"});
  std::size_t at = help.output.find("-heapsize SIZE");
  ASSERT_NE(at, std::string::npos) << help.output;
  std::size_t to = help.output.find(" to ", at);
  ASSERT_NE(to, std::string::npos) << help.output;
  std::string largest = std::to_string(std::stoll(help.output.substr(to + 4)));
  EXPECT_EQ(runVm({"-heapsize", largest, "-classpath", QUOR_TEST_CLASSES, "ActiveCount"}).code, 0) << largest;
  std::string past = std::to_string(std::stoll(largest) + 4);
  EXPECT_EQ(runVm({"-heapsize", past, "-classpath", QUOR_TEST_CLASSES, "ActiveCount"}).code, 127) << past;
}

TEST(ClassPath, FoldersWithALongCommonPrefixAreReadApart) {
  namespace fs = std::filesystem;
  const fs::path base = fs::path(testing::TempDir()) / ("class_path_" + std::to_string(getpid())) /
                        "a_folder_name_long_enough_to_pass_a_stream_name";
  fs::create_directories(base / "classes");
  fs::create_directories(base / "resources");
  fs::copy_file(fs::path(QUOR_TEST_CLASSES) / "PrintsResource.class", base / "classes" / "PrintsResource.class",
                fs::copy_options::overwrite_existing);
  std::ofstream(base / "resources" / "note.txt") << "from the resource folder";
  VmRun run = runVm({"-classpath", (base / "classes").string() + ":" + (base / "resources").string(), "PrintsResource"});
  fs::remove_all(base.parent_path());
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.output, "from the resource folder\n");
}

TEST(IdleVm, SleepsWithoutUsingTheProcessor) {
#ifdef QUOR_ADDRESS_SANITIZER
  GTEST_SKIP() << "under AddressSanitizer the start-up alone takes about a second of processor time";
#endif
  // Start-up included, the whole run costs far less processor time than the sleep. The
  // start-up alone takes some 10 ms; the bound leaves room for a loaded machine, where
  // contention inflates it, and still catches a VM that spins while asleep. A second run
  // is taken only when the first one went over: a spinning VM goes over every time, a
  // moment of memory pressure on a busy machine does not come twice.
  double cpuMs = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    VmRun run = runVm({"-classpath", QUOR_TEST_CLASSES, "SleepSecond"});
    ASSERT_EQ(run.code, 0);
    EXPECT_EQ(run.output, "awake\n");
    EXPECT_GE(run.elapsedMs, 1000);
    cpuMs = run.cpuMs;
    if (cpuMs < 250) break;
  }
  EXPECT_LT(cpuMs, 250) << "cpu " << cpuMs << " ms";
}

TEST(KilledVm, LeavesASleepAtOnceWithMinusEleven) {
  VmRun run = runVm({"-classpath", QUOR_TEST_CLASSES, "SleepLong"}, "sleeping\n");
  EXPECT_EQ(run.code, 245);  // -11
  EXPECT_EQ(run.output, "sleeping\n");
  EXPECT_LT(run.elapsedMs, 30000);
}

TEST(KilledVm, LeavesABusyLoopAtItsNextSwitch) {
  VmRun run = runVm({"-classpath", QUOR_TEST_CLASSES, "Spin"}, "spinning\n");
  EXPECT_EQ(run.code, 245);
  EXPECT_EQ(run.output, "spinning\n");
}

// Every run hands out the ports of "socket://:" from the same first one; while another
// program holds it, a run passes it over and its own client reaches its own server.
TEST(ServerConnection, ADynamicPortThatIsTakenIsPassedOver) {
  constexpr int kFirstDynamicPort = 10000;
  int holder = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kFirstDynamicPort);
  // Held by this test or, when that fails, by another program's listener: taken either
  // way. Address reuse lets the hold succeed while only closed connections wait on it.
  int one = 1;
  setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) listen(holder, 1);
  VmRun run = runVm({"-classpath", QUOR_TEST_CLASSES, "ServerAnyPort"});
  close(holder);
  EXPECT_EQ(run.code, 0) << run.output;
  int port = 0;
  ASSERT_EQ(std::sscanf(run.output.c_str(), "listening %d\nconnected\n", &port), 1) << run.output;
  EXPECT_GT(port, kFirstDynamicPort);
  EXPECT_EQ(run.output, "listening " + std::to_string(port) + "\nconnected\n");
}

// A port the host is free to give: bound to port 0 and let go again.
int freeLoopbackPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  close(s);
  return ntohs(address.sin_port);
}

// A server that closed its side of a served connection first can listen on its fixed
// port again at once, while that connection still waits out its close.
TEST(ServerConnection, AFixedPortCanBeListenedOnAgainAfterServing) {
  const std::string port = std::to_string(freeLoopbackPort());
  VmRun run = runVm({"-classpath", QUOR_TEST_CLASSES, "ServerReopensItsPort", port});
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.output, "served 1\nserved 2\n");
}

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// True when a run in the folder is refused what its permission bits refuse (a root
// that cannot drop its capabilities is not).
bool permissionsBind(const fs::path& unreadable) {
  pid_t pid = fork();
  if (pid == 0) {
    dropFileAccessOverride();
    int fd = open(unreadable.c_str(), O_RDONLY);
    _exit(fd < 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The current folder as the class path: classes and resources are read when the
// program asks for them; a folder or file below it that cannot be read, a symbolic link
// that loops, and a large file change nothing for the program but what it reads.
TEST(DefaultClassPath, ReadsWhatTheProgramAsksForAndSkipsWhatCannotBeRead) {
  fs::path folder = fs::path(::testing::TempDir()) / ("vmrun_folder_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "sub");
  fs::create_directories(folder / "locked");
  fs::copy_file(fs::path(QUOR_TEST_CLASSES) / "FolderResources.class", folder / "FolderResources.class");
  writeFile(folder / "note.txt", "hello");
  writeFile(folder / "sub" / "deep.txt", "deep");
  writeFile(folder / "locked" / "inner.txt", "inner");
  writeFile(folder / "secret.txt", "secret");
  fs::create_symlink("loop", folder / "loop");
  {
    std::ofstream big(folder / "big.bin", std::ios::binary);
  }
  fs::resize_file(folder / "big.bin", 300u << 20);  // sparse: costs no disk
  fs::permissions(folder / "locked", fs::perms::none);
  fs::permissions(folder / "secret.txt", fs::perms::none);
  bool refused = permissionsBind(folder / "secret.txt");

  VmRun run = runVm({"FolderResources", "/note.txt", "/sub/deep.txt", "/secret.txt", "/locked/inner.txt", "/absent"},
                    "", folder.string());
  fs::permissions(folder / "locked", fs::perms::owner_all);
  fs::remove_all(folder);

  EXPECT_EQ(run.code, 0) << run.output;
  std::string expected = "Classpath is not set. Defaulting to '.'\n/note.txt: hello\n/sub/deep.txt: deep\n";
  expected += refused ? "/secret.txt: missing\n/locked/inner.txt: missing\n"
                      : "/secret.txt: secret\n/locked/inner.txt: inner\n";
  expected += "/absent: missing\n";
  EXPECT_EQ(run.output, expected);
  // The 300 MB file is never read: the whole run stays far below its size.
  EXPECT_LT(run.peakKilobytes, 150 * 1024);
}

}  // namespace
