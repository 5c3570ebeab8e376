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
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "settings/file_functions.h"
#include "settings/project_data.h"
#include "settings/project_paths.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Finished {
  int code = -1;  // the exit status; -1 when the process did not exit by itself
  int signal = 0;  // the signal that ended it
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

// What a run's process gets besides its arguments: variables set for it, a file-size limit
// (with SIGXFSZ as the shell leaves it: a program that does not ignore it dies of it).
struct ChildSetting {
  std::vector<std::pair<std::string, std::string>> environment;
  rlim_t fileSizeLimit = RLIM_INFINITY;
};

// Runs vmrun in folder; after termAfter (when given) sends SIGTERM; a run still going after
// 10 s is killed, so that a hang fails here rather than stalling the suite.
Finished runVmrun(const std::vector<std::string>& arguments, const fs::path& folder,
                  std::chrono::milliseconds termAfter = std::chrono::milliseconds(-1),
                  const ChildSetting& setting = {}) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  const auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    if (chdir(folder.c_str()) != 0) _exit(125);
    for (const auto& [name, value] : setting.environment) setenv(name.c_str(), value.c_str(), 1);
    const rlimit limit{setting.fileSizeLimit, setting.fileSizeLimit};
    if (setting.fileSizeLimit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(124);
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
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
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

// ---- Stores under host faults ----

// The lines of a run's output that begin with prefix, without it.
std::vector<std::string> linesAfter(const std::string& output, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
  return lines;
}

// A project of folder whose landmark file and address book lie in data; its path.
fs::path writeStoreProject(const fs::path& folder, const fs::path& data) {
  fs::create_directories(data);
  SetProgramFolder(folder.string());
  setenv("QUOR_PROJECT_ROOT", (folder / "projects").c_str(), 1);
  ReadRootEnvironment();
  CProjectData project("stores");
  project.m_handset.m_optionPack.m_flags[OptionPack::kUnit1] = 1;
  project.m_handset.m_optionPack.m_flags[OptionPack::kUnit1Unit2] = 1;
  project.m_handset.m_optionPack.m_flags[OptionPack::kLocationApi] = 1;
  project.SetResourceFolder(data.string());
  project.SetPath(kPathAddressBook, (data / "address.csv").string());
  const bool saved = SaveProjectFile(project);
  const fs::path path = ResolveProjectPath(project.GetProjectFilePath());
  unsetenv("QUOR_PROJECT_ROOT");
  ReadRootEnvironment();
  SetProgramFolder("");
  return saved ? path : fs::path();
}

struct StoreCase {
  const char* kind;     // StoreWriter's
  const char* failure;  // how a failed write begins
  const char* file;     // the file a failed write names, in the data folder; null: none
  int freeKb;           // the room a full file system leaves: a few writes' worth
};

const StoreCase kStoreCases[] = {
    {"landmarks", "java.io.IOException: cannot write ", "landmark.csv", 16},
    {"addressbook", "java.io.IOException: Cannot save the address book: cannot write ", "address.csv", 16},
    {"rms", "javax.microedition.rms.RecordStoreFullException", nullptr, 32},
};

// A StoreWriter fill that met a full disk for cause, and the list of a later run: the fill
// went on to its end, each failed write names the file and the cause, and the later run
// finds every write that was acknowledged, and no other.
void expectEveryAcknowledgedWriteStays(const StoreCase& c, const fs::path& data, const std::string& filled,
                                       const std::string& listed, const std::string& cause) {
  EXPECT_NE(filled.find("\ndone\n"), std::string::npos) << filled;
  const std::vector<std::string> acked = linesAfter(filled, "acked ");
  const std::vector<std::string> failed = linesAfter(filled, "failed ");
  EXPECT_GT(acked.size(), 1u) << filled;
  ASSERT_FALSE(failed.empty()) << filled;
  for (const std::string& line : failed) {
    EXPECT_EQ(line.rfind(c.failure, 0), 0u) << line;
    if (c.file) EXPECT_NE(line.find((data / c.file).string() + ": " + cause), std::string::npos) << line;
  }
  const std::vector<std::string> held = linesAfter(listed, "holds ");
  for (const std::string& name : acked)
    EXPECT_NE(std::find(held.begin(), held.end(), name), held.end()) << name << " was acknowledged and is gone";
  // Writes that failed are not there either (record stores may keep what they could not report).
  if (c.file) EXPECT_EQ(held.size(), acked.size()) << listed;
}

// A file-size limit is a full disk for the file it stops: each store's write past it fails
// to its caller with the API's exception, which names the file and the cause, the run goes
// on to its end instead of dying of SIGXFSZ, and a later run finds every write that was
// acknowledged, and no other.
TEST_F(VmrunHostFiles, UnderAFileSizeLimitEveryStoreWriteFailsToItsCallerAndEveryAcknowledgedOneStays) {
  for (const StoreCase& c : kStoreCases) {
    SCOPED_TRACE(c.kind);
    const fs::path folder = folder_ / c.kind;
    const fs::path project = writeStoreProject(folder, folder / "data");
    ASSERT_FALSE(project.empty());
    fs::copy_file(fs::path(QUOR_TEST_CLASSES) / "StoreWriter.class", folder / "StoreWriter.class");
    ChildSetting setting;
    setting.environment = {{"QUOR_APP_FOLDER", (folder / "app").string()}};
    setting.fileSizeLimit = 4000;
    Finished fill = runVmrun({"-project", project.string(), "StoreWriter", c.kind, "fill"}, folder,
                             std::chrono::milliseconds(-1), setting);
    EXPECT_EQ(fill.signal, 0) << fill.output << fill.errors;
    EXPECT_EQ(fill.code, 0) << fill.output << fill.errors;
    setting.fileSizeLimit = RLIM_INFINITY;
    Finished list = runVmrun({"-project", project.string(), "StoreWriter", c.kind, "list"}, folder,
                             std::chrono::milliseconds(-1), setting);
    EXPECT_EQ(list.code, 0) << list.output << list.errors;
    expectEveryAcknowledgedWriteStays(c, folder / "data", fill.output + fill.errors, list.output, "File too large");
  }
}

// The same on a file system that is full: a small tmpfs of the test's own (in a user
// namespace, no root needed), filled but for a few writes' room, under the stores of two
// runs, the filling one and the one that lists what stayed.
TEST_F(VmrunHostFiles, OnAFullFileSystemEveryStoreWriteFailsToItsCallerAndEveryAcknowledgedOneStays) {
  if (std::system("unshare -rm true > /dev/null 2>&1") != 0) GTEST_SKIP() << "no user namespaces here";
  const char* script =
      "mount -t tmpfs -o size=256k tmpfs \"$1\" || exit 99; mkdir \"$1/data\" \"$1/app\";"
      "head -c $5 /dev/zero > \"$1/filler\"; export QUOR_APP_FOLDER=\"$1/app\";"
      "\"$2\" -project \"$3\" StoreWriter \"$4\" fill > fill.txt 2>&1;"
      "\"$2\" -project \"$3\" StoreWriter \"$4\" list > list.txt 2>&1";
  for (const StoreCase& c : kStoreCases) {
    SCOPED_TRACE(c.kind);
    const fs::path folder = folder_ / (std::string("disk_") + c.kind), disk = folder / "disk";
    const fs::path project = writeStoreProject(folder, disk / "data");
    ASSERT_FALSE(project.empty());
    fs::remove_all(disk / "data");  // made again on the tmpfs
    fs::copy_file(fs::path(QUOR_TEST_CLASSES) / "StoreWriter.class", folder / "StoreWriter.class");
    const std::string command = "cd '" + folder.string() + "' && timeout 20 unshare -rm sh -c '" + script + "' sh '" +
                                disk.string() + "' '" + QUOR_VMRUN + "' '" + project.string() + "' " + c.kind + " " +
                                std::to_string((256 - c.freeKb) * 1024);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream filled(folder / "fill.txt"), listed(folder / "list.txt");
    expectEveryAcknowledgedWriteStays(
        c, disk / "data", std::string(std::istreambuf_iterator<char>(filled), std::istreambuf_iterator<char>()),
        std::string(std::istreambuf_iterator<char>(listed), std::istreambuf_iterator<char>()),
        "No space left on device");
  }
}

// Two processes on one application folder would tear its stores: while one run holds the
// folder a second is refused, with a message that names the holder, and writes nothing;
// the lock goes with the holder, so after a kill -9 the next run opens the stores and finds
// what the holder wrote.
TEST_F(VmrunHostFiles, ASecondRunOnOneApplicationFolderIsRefusedNamingTheHolderUntilTheHolderDies) {
  const fs::path app = folder_ / "app";
  fs::copy_file(fs::path(QUOR_TEST_CLASSES) / "StoreWriter.class", folder_ / "StoreWriter.class");
  ChildSetting setting;
  setting.environment = {{"QUOR_APP_FOLDER", app.string()}};
  const fs::path holderOutput = folder_ / "holder.txt";
  pid_t holder = fork();
  if (holder == 0) {
    int fd = open(holderOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || dup2(fd, 1) < 0 || chdir(folder_.c_str()) != 0) _exit(125);
    setenv("QUOR_APP_FOLDER", app.c_str(), 1);
    execl(QUOR_VMRUN, QUOR_VMRUN, "StoreWriter", "rms", "hold", static_cast<char*>(nullptr));
    _exit(126);
  }
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  std::string held;
  while (Clock::now() < deadline && held.find("holding\n") == std::string::npos) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(holderOutput);
    held.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_NE(held.find("holding\n"), std::string::npos) << held;
  Finished second = runVmrun({"StoreWriter", "rms", "fill"}, folder_, std::chrono::milliseconds(-1), setting);
  const std::string named = "the folder " + app.string() + "/ is in use by vmrun, process " + std::to_string(holder);
  EXPECT_NE(second.errors.find(named), std::string::npos) << second.errors;
  EXPECT_TRUE(linesAfter(second.output, "acked ").empty()) << second.output;
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  Finished after = runVmrun({"StoreWriter", "rms", "list"}, folder_, std::chrono::milliseconds(-1), setting);
  EXPECT_EQ(after.code, 0) << after.output << after.errors;
  EXPECT_EQ(after.errors.find("is in use"), std::string::npos) << after.errors;
  EXPECT_EQ(linesAfter(after.output, "holds "), std::vector<std::string>{"R1 10"}) << after.output;
}

}  // namespace
