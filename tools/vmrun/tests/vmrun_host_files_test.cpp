// What build/bin/vmrun reads from the host: a -jar that is a FIFO, a device, a folder or far
// too large is refused at once as a missing file is ("vmrun: cannot read ...", exit code
// 2), without reading it; a kill ends a run that is still reading; and a class-path folder's
// file is read to its end, whatever size it states.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Finished {
  int code = -1;  // the exit status; -1 when the process did not exit by itself
  std::string output, errors;
  double seconds = -1;
  long peakKilobytes = -1;
};

std::string drain(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    else if (errno != EINTR) break;
  }
  close(fd);
  return text;
}

// Runs vmrun in folder; after termAfter (when given) sends SIGTERM; a run still going after
// 10 s is killed, so that a hang fails here rather than stalling the suite.
Finished runVmrun(const std::vector<std::string>& arguments, const fs::path& folder,
                  std::chrono::milliseconds termAfter = std::chrono::milliseconds(-1)) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  const auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    if (chdir(folder.c_str()) != 0) _exit(125);
    std::vector<std::string> copy = arguments;
    std::vector<char*> argv{const_cast<char*>(QUOR_VMRUN)};
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(QUOR_VMRUN, argv.data());
    _exit(126);
  }
  close(out[1]);
  close(err[1]);
  std::atomic<bool> ended{false};
  std::thread watchdog([&] {
    bool termed = termAfter.count() < 0;
    while (!ended && Clock::now() - start < std::chrono::seconds(10)) {
      if (!termed && Clock::now() - start >= termAfter) {
        kill(pid, SIGTERM);
        termed = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) kill(pid, SIGKILL);
  });
  Finished run;
  std::thread errors([&] { run.errors = drain(err[0]); });
  run.output = drain(out[0]);
  errors.join();
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ended = true;
  watchdog.join();
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakKilobytes = usage.ru_maxrss;
  return run;
}

class VmrunHostFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(::testing::TempDir()) / ("vmrun_host_files_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

struct Planted {
  const char* name;
  const char* reason;  // after "vmrun: cannot read NAME: "
};

// Each gives its error at once, reads nothing of it and stays small; a missing file
// answers the same way.
TEST_F(VmrunHostFiles, AnArchiveThatIsNoRegularFileIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo((folder_ / "fifo.jar").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder_ / "zero.jar");
  fs::create_directories(folder_ / "folder.jar");
  { std::ofstream(folder_ / "huge.jar"); }
  fs::resize_file(folder_ / "huge.jar", 2147483648u);  // sparse: costs no disk
  const Planted planted[] = {
      {"fifo.jar", "a FIFO, not a regular file"},
      {"/dev/zero", "a device, not a regular file"},
      {"zero.jar", "a device, not a regular file"},
      {"folder.jar", "a folder, not a regular file"},
      {"huge.jar", "2147483648 bytes, more than the "},
      {"missing.jar", "No such file or directory"},
  };
  for (const Planted& p : planted) {
    SCOPED_TRACE(p.name);
    Finished run = runVmrun({"-jar", p.name, "javax.microedition.midlet.MIDlet", "HelloMidlet"}, folder_);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.errors.rfind(std::string("vmrun: cannot read ") + p.name + ": " + p.reason, 0), 0u) << run.errors;
    EXPECT_EQ(run.output, "");
    EXPECT_LT(run.seconds, 1.0);
    EXPECT_LT(run.peakKilobytes, 100 * 1024);
  }
}

// A FIFO that a writer keeps filling: refused at once, so no kill is even needed; a run
// that were still reading would be ended by the kill within a second.
TEST_F(VmrunHostFiles, AKillEndsARunThatIsStillReadingItsArchive) {
  const fs::path fifo = folder_ / "fed.jar";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    int fd = open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // never waits for a reader
    fcntl(fd, F_SETFL, O_NONBLOCK);
    const std::string chunk(4096, 'z');
    while (!stop) {
      if (write(fd, chunk.data(), chunk.size()) < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close(fd);
  });
  Finished run = runVmrun({"-jar", "fed.jar", "javax.microedition.midlet.MIDlet", "HelloMidlet"}, folder_,
                          std::chrono::milliseconds(300));
  stop = true;
  writer.join();
  EXPECT_TRUE(run.code == 2 || run.code == 245) << run.code << " " << run.errors;
  EXPECT_LT(run.seconds, 1.3);
  EXPECT_LT(run.peakKilobytes, 100 * 1024);
}

// A class-path file that is a link to a file of /proc states a size of 0 and holds text:
// it is read to its end. A FIFO of that name reads as missing, at once.
TEST_F(VmrunHostFiles, AClassFolderFileIsReadToItsEnd) {
  fs::copy_file(fs::path(QUOR_TEST_CLASSES) / "FolderResources.class", folder_ / "FolderResources.class");
  fs::create_symlink("/proc/self/status", folder_ / "status.txt");
  ASSERT_EQ(mkfifo((folder_ / "fifo.txt").c_str(), 0600), 0);
  Finished run = runVmrun({"FolderResources", "/status.txt", "/fifo.txt"}, folder_);
  EXPECT_EQ(run.code, 0) << run.errors;
  // The VM reads the file itself: the status of its own process.
  EXPECT_EQ(run.output.rfind("Classpath is not set. Defaulting to '.'\n/status.txt: Name:\tvmrun\n", 0), 0u)
      << run.output;
  EXPECT_NE(run.output.find("\nVmRSS:"), std::string::npos) << run.output;
  const std::string last = "\n/fifo.txt: missing\n";
  EXPECT_EQ(run.output.substr(run.output.size() - std::min(run.output.size(), last.size())), last);
  EXPECT_LT(run.seconds, 5.0);
}

}  // namespace
