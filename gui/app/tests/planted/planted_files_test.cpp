// The shipped emulator (build/bin/quor_emulator -direct, offscreen) with something planted
// at each kind of handset data file before the run: a FIFO, a link to a file outside, a
// link to /dev/zero, a folder, a 2 GB sparse file; also a link at the folder of one inside
// the program folder, and random bytes at the installed-application database. A MIDlet
// touches that kind of data (record store, address book, mail, landmarks, data folder) and
// prints what it got; the installed-application database is touched by the install itself,
// and the program's settings files (the start-up file, the ini file, vmsetting.txt) by the
// start. Each gives its error at once (the application gets the API's own exception within
// a second, the log names the file and the reason; a settings file's defaults are taken),
// nothing hangs, and nothing outside changes: the planted thing and what a link names are
// as they were. A second emulator on a program folder that one holds, and vmrun on the
// application folder of a running one, are refused with a message naming the holder.
//
// Each run has a program folder of its own (links into build/bin), so that the start-up
// file, the ini file and the projects belong to it alone; the five plants at a kind of
// file run at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ams/appbase/tests/suite_descriptor.h"
#include "gui/app/tests/private_program_folder.h"
#include "settings/file_functions.h"
#include "settings/project_data.h"
#include "settings/project_paths.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kVictimText = "Outside,\xB1\xB3\xC4,0311112222,,,outside@example.jp,,,,,,,,1,0\r\n";
constexpr auto kRunDeadline = std::chrono::seconds(60);

// kFolderLink: the file's folder, inside the program folder, is a link to a folder outside
// that holds the file and what its folder held.
// kRandomBytes: a regular file of random bytes, which the opener lets through to its reader.
enum class Plant { kFifo, kLinkOutside, kLinkToDevZero, kFolder, kSparse2G, kFolderLink, kRandomBytes };
const Plant kPlants[] = {Plant::kFifo, Plant::kLinkOutside, Plant::kLinkToDevZero, Plant::kFolder, Plant::kSparse2G};

const char* nameOf(Plant plant) {
  switch (plant) {
    case Plant::kFifo: return "FIFO";
    case Plant::kLinkOutside: return "link outside";
    case Plant::kLinkToDevZero: return "link to /dev/zero";
    case Plant::kFolder: return "folder";
    case Plant::kSparse2G: return "2 GB sparse file";
    case Plant::kFolderLink: return "link at its folder";
    case Plant::kRandomBytes: return "random bytes";
  }
  return "";
}

// What the log says of a refused file.
const char* reasonOf(Plant plant) {
  switch (plant) {
    case Plant::kFifo: return "a FIFO, not a regular file";
    case Plant::kLinkOutside:
    case Plant::kLinkToDevZero: return "a symbolic link, never followed";
    case Plant::kFolder: return "a folder, not a regular file";
    case Plant::kSparse2G: return "2147483648 bytes, more than the ";
    case Plant::kFolderLink: return "a symbolic link, never followed";
    case Plant::kRandomBytes: return "";
  }
  return "";
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The folders of one run.
struct Layout {
  fs::path work, program, data, projects, outside, appFolder, project, log, jad;
};

// The kinds of handset data: where the file lies and what the application gets.
struct Kind {
  const char* name;
  const char* probe;  // the MIDlet's probe; null: the install itself touches the file
  fs::path (*file)(const Layout&);
  const char* outcome;  // the start of the MIDlet's outcome, or of the install's refusal on stderr
  // The data folders' own rules come first: a link that leads out of its store is an
  // invalid path and a folder is a handset folder, which the opener never sees.
  bool dataFolder;
};

const Kind kKinds[] = {
    {"rms", "rms", [](const Layout& l) { return l.appFolder / "0004Quor0005Probe00"; },
     "javax.microedition.rms.RecordStoreException: the record-store file", false},
    {"addressbook", "addressbook", [](const Layout& l) { return l.data / "address.csv"; }, "java.io.IOException",
     false},
    {"mail", "mail", [](const Layout& l) { return l.data / "ibox" / "20250101100000.emn"; }, "opened with 1 mails",
     false},
    {"landmarks", "landmarks", [](const Layout& l) { return l.data / "landmark.csv"; },
     "java.io.IOException: the landmark store's file cannot be read", false},
    {"datafolder", "datafolder", [](const Layout& l) { return l.data / "storage" / "Pictures" / "probe.txt"; },
     "java.io.IOException: Cannot open /ms/Pictures/probe.txt", true},
    {"install", nullptr, [](const Layout& l) { return l.appFolder / "_MIDletDB"; }, "-direct: ", false},
    // The program's settings: the emulator starts with its defaults.
    {"startup", "rms", [](const Layout& l) { return l.program / "quor_startup.conf"; }, "opened with 0 records", false},
    {"ini", "rms", [](const Layout& l) { return l.program / "quor_emulator.ini"; }, "opened with 0 records", false},
    {"vmsetting", "rms", [](const Layout& l) { return l.program / "vmsetting.txt"; }, "opened with 0 records", false},
};

// A program folder of its own: build/bin's files linked, its folders linked but for the
// ones a run writes into.
void makeProgramFolder(const fs::path& program) {
  LinkProgramFolder(fs::path(QUOR_EMULATOR).parent_path(), program, [](const fs::path& entry) {
    const std::string name = entry.filename().string();
    // Without the permission tables the handset asks no question (a data-folder read's),
    // which no one would answer here.
    return name == "tests" || name == "projects" || name == "resource" || name == "quor_startup.conf" ||
           name == "fuzz" || entry.extension() == ".tbl";
  });
}

// The program's folder of a run (makeProgramFolder) and a project of the run's own.
class PlantedRun {
 public:
  // The data and the projects lie beside the program folder, or inside it for a link at a
  // data folder (the folders between the program folder and a file are checked as the file).
  PlantedRun(const fs::path& work, const Kind& kind, Plant plant) : kind_(kind), plant_(plant) {
    l_.work = work;
    l_.program = work / "bin";
    const fs::path dataRoot = plant == Plant::kFolderLink ? l_.program : work;
    l_.data = dataRoot / "data";
    l_.projects = dataRoot / "projects";
    l_.outside = work / "outside";
    makeProgramFolder(l_.program);
    // The landmark store and the phone data exist for the operator's domain.
    std::ofstream(l_.program / "quor_emulator.ini") << "[SDK]\nExecutionMode=OperatorDomain\n";
    for (const fs::path& folder : {l_.data / "ibox", l_.data / "obox", l_.data / "storage" / "Pictures", l_.outside})
      fs::create_directories(folder);
  }

  // Writes the project and the descriptor, plants, runs the emulator until it answers.
  void go() {
    writeProject();
    writeDescriptor();
    plant();
    const std::string victimBefore = readFile(l_.outside / "victim.csv");
    const struct stat plantedBefore = lstatOf(kind_.file(l_));
    runEmulator();
    checkNothingOutsideChanged(victimBefore, plantedBefore);
  }

  const Kind& kind() const { return kind_; }
  Plant planted() const { return plant_; }
  std::string trace() const { return std::string(kind_.name) + ", " + nameOf(plant_); }
  std::vector<std::string> problems;
  // Called once the emulator has answered, while it still runs.
  std::function<void(const Layout&, pid_t)> whileRunning;

 private:
  static struct stat lstatOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
  }

  // The settings library's folders are process-wide: projects are written one at a time.
  static std::mutex& settingsMutex() {
    static std::mutex settings;
    return settings;
  }

  void writeProject() {
    std::lock_guard<std::mutex> hold(settingsMutex());
    SetProgramFolder(l_.program.string());
    setenv("QUOR_PROJECT_ROOT", l_.projects.c_str(), 1);
    ReadRootEnvironment();
    CProjectData project("planted");
    project.m_option.m_installDomainChoice = 3;  // Trusted (Operator Domain), without asking
    project.m_option.m_consoleToLogFile = 1;
    project.m_handset.m_optionPack.m_flags[OptionPack::kUnit1] = 1;
    project.m_handset.m_optionPack.m_flags[OptionPack::kUnit1Unit2] = 1;
    project.m_handset.m_optionPack.m_flags[OptionPack::kLocationApi] = 1;
    project.SetResourceFolder(l_.data.string());
    project.SetPath(kPathReceivedMail, (l_.data / "ibox").string());
    project.SetPath(kPathSentMail, (l_.data / "obox").string());
    project.SetPath(kPathAddressBook, (l_.data / "address.csv").string());
    project.m_handset.m_storage.m_handsetFolder = (l_.data / "storage").string();
    if (!SaveProjectFile(project)) problems.push_back("the project was not saved");
    l_.project = ResolveProjectPath(project.GetProjectFilePath());
    l_.appFolder = project.GetPath(kPathInstalledApplications);
    l_.log = project.GetPath(kPathConsoleLog);
    if (project.GetPath(kPathLandmark) != (l_.data / "landmark.csv").string())
      problems.push_back("the landmark file is at " + project.GetPath(kPathLandmark));
    fs::create_directories(l_.appFolder);
    unsetenv("QUOR_PROJECT_ROOT");
    ReadRootEnvironment();
    SetProgramFolder("");
  }

  void writeDescriptor() {
    fs::path jar = l_.work / "probe.jar";
    fs::copy_file(QUOR_PROBE_JAR, jar);
    l_.jad = l_.work / "probe.jad";
    std::ofstream(l_.jad) << "MIDlet-Name: Probe\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
                          << "MIDlet-1: Probe, , PlantedProbeMidlet\nMIDqlet-API: NXCL\n"
                          << "Probe: " << (kind_.probe ? kind_.probe : "rms") << "\n"
                          << suite_fixture::InstallAttributes(jar.string());
  }

  void plant() {
    std::ofstream(l_.outside / "victim.csv", std::ios::binary) << kVictimText;
    // The mail box holds one good mail beside the planted one.
    std::ofstream(l_.data / "ibox" / "20250102100000.emn", std::ios::binary)
        << "From: friend@example.jp\r\nTo: me@example.jp\r\nSubject: good\r\n"
        << "Date: Thu, 2 Jan 2025 10:00:00 +0900\r\nContent-Type: text/plain\r\n\r\nhello\r\n";
    const fs::path file = kind_.file(l_);
    fs::remove(file);
    switch (plant_) {
      case Plant::kFifo: ::mkfifo(file.c_str(), 0600); break;
      case Plant::kLinkOutside: fs::create_symlink(l_.outside / "victim.csv", file); break;
      case Plant::kLinkToDevZero: fs::create_symlink("/dev/zero", file); break;
      case Plant::kFolder: fs::create_directory(file); break;
      case Plant::kSparse2G:
        std::ofstream(file).close();
        fs::resize_file(file, 2147483648u);
        break;
      case Plant::kRandomBytes: {
        std::string bytes(3001, '\0');
        unsigned seed = 109;
        for (char& byte : bytes) byte = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
        std::ofstream(file, std::ios::binary) << bytes;
        break;
      }
      case Plant::kFolderLink: {
        const fs::path folder = file.parent_path(), linked = l_.outside / "linked";
        fs::create_directories(folder);
        fs::rename(folder, linked);
        fs::copy_file(l_.outside / "victim.csv", linked / file.filename());
        fs::create_directory_symlink(linked, folder);
        break;
      }
    }
  }

  // The environment of a run: this process's, with the run's own project root and home.
  // Made before the fork, as the child of a process with threads calls only what is safe
  // there.
  std::vector<std::string> environment() const {
    std::vector<std::string> lines{"QT_QPA_PLATFORM=offscreen", "QUOR_SOUND_SINK=null",
                                   "QUOR_PROJECT_ROOT=" + l_.projects.string(), "HOME=" + l_.work.string()};
    std::lock_guard<std::mutex> hold(settingsMutex());
    for (char** line = environ; *line; ++line) {
      std::string text = *line, name = text.substr(0, text.find('='));
      if (name != "QT_QPA_PLATFORM" && name != "QUOR_SOUND_SINK" && name != "QUOR_PROJECT_ROOT" && name != "HOME" &&
          name != "DISPLAY")
        lines.push_back(text);
    }
    return lines;
  }

  void runEmulator() {
    const fs::path out = l_.work / "stdout.txt", err = l_.work / "stderr.txt";
    std::vector<std::string> lines = environment();
    std::vector<char*> envp;
    for (std::string& line : lines) envp.push_back(line.data());
    envp.push_back(nullptr);
    std::string program = (l_.program / "quor_emulator").string();
    std::string project = l_.project.string(), jad = l_.jad.string(), work = l_.work.string();
    char* argv[] = {program.data(), project.data(), const_cast<char*>("-direct"), jad.data(), nullptr};
    pid_t pid = fork();
    if (pid == 0) {
      int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (outFd < 0 || errFd < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0 || chdir(work.c_str()) != 0) _exit(125);
      execve(program.c_str(), argv, envp.data());
      _exit(126);
    }
    const std::string answer = kind_.probe ? std::string("probe ") + kind_.probe + ": " : std::string("-direct: ");
    const auto deadline = Clock::now() + kRunDeadline;
    bool exited = false;
    while (Clock::now() < deadline && !exited) {
      log_ = readFile(l_.log);
      errors_ = readFile(err);
      if ((kind_.probe ? log_ : errors_).find(answer) != std::string::npos) break;
      exited = waitpid(pid, nullptr, WNOHANG) == pid;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!exited && whileRunning) whileRunning(l_, pid);
    if (!exited) {
      ::kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    log_ = readFile(l_.log);
    errors_ = readFile(err);
    checkAnswer(answer);
  }

  void checkAnswer(const std::string& answer) {
    const std::string& said = kind_.probe ? log_ : errors_;
    std::size_t at = said.find(answer);
    if (at == std::string::npos) {
      problems.push_back("no answer within " + std::to_string(kRunDeadline.count()) + " s; log:\n" + log_ +
                         "\nstderr:\n" + errors_);
      return;
    }
    std::string line = said.substr(at, said.find('\n', at) - at);
    const bool link = plant_ == Plant::kLinkOutside || plant_ == Plant::kLinkToDevZero;
    const std::string outcome =
        kind_.dataFolder && link ? "java.lang.IllegalArgumentException: Invalid path" : kind_.outcome;
    if (line.rfind(answer + outcome, 0) != 0 && (kind_.probe || line.find("was not installed") == std::string::npos))
      problems.push_back("answered \"" + line + "\", not " + outcome);
    std::size_t in = line.rfind(" in ");
    if (kind_.probe && (in == std::string::npos || std::atol(line.c_str() + in + 4) >= 1000))
      problems.push_back("not within a second: " + line);
    const std::string named = namedInTheLog();
    const bool opened = !kind_.dataFolder || (!link && plant_ != Plant::kFolder);
    // The install's own lines go to standard error, the opener's refusals to the log.
    const std::string& lines = plant_ == Plant::kRandomBytes ? errors_ : log_;
    if (opened && lines.find(named) == std::string::npos)
      problems.push_back("the log does not say \"" + named + "\":\n" + lines);
  }

  // The log's line on the planted file: the opener's refusal, or its reader's.
  std::string namedInTheLog() const {
    const std::string file = kind_.file(l_).string();
    if (plant_ == Plant::kRandomBytes)
      return "Failed to allocate MIDletDB.\n    " + file +
             " is damaged: its 3001 bytes are not whole records of 1480 bytes";
    if (plant_ == Plant::kFolderLink)
      return "cannot open " + file + ": its folder " + kind_.file(l_).parent_path().string() + " is " +
             reasonOf(plant_);
    return "cannot open " + file + ": " + reasonOf(plant_);
  }

  void checkNothingOutsideChanged(const std::string& victimBefore, const struct stat& plantedBefore) {
    if (readFile(l_.outside / "victim.csv") != victimBefore) problems.push_back("the outside file changed");
    if (victimBefore != kVictimText) problems.push_back("the outside file was not written");
    const struct stat after = lstatOf(kind_.file(l_));
    if ((after.st_mode & S_IFMT) != (plantedBefore.st_mode & S_IFMT) || after.st_size != plantedBefore.st_size ||
        after.st_ino != plantedBefore.st_ino)
      problems.push_back("the planted file was replaced or changed");
  }

  const Kind& kind_;
  Plant plant_;
  Layout l_;
  std::string log_, errors_;
};

// Runs each beside the others and reports their problems; the folders stay after a failure.
void goAllAtOnce(const fs::path& root, const std::vector<std::unique_ptr<PlantedRun>>& runs) {
  std::vector<std::thread> workers;
  for (const auto& run : runs) workers.emplace_back([&run] { run->go(); });
  for (std::thread& w : workers) w.join();
  bool failed = false;
  for (const auto& run : runs) {
    for (const std::string& problem : run->problems) ADD_FAILURE() << run->trace() << ": " << problem;
    failed = failed || !run->problems.empty();
  }
  if (!failed) fs::remove_all(root);
}

class PlantedFiles : public testing::TestWithParam<int> {};

// The five plants at one kind of file, each run at once beside the others.
TEST_P(PlantedFiles, EachPlantGivesItsErrorAtOnceAndNothingOutsideChanges) {
  const Kind& kind = kKinds[GetParam()];
  const fs::path root =
      fs::temp_directory_path() / ("quor_planted_" + std::string(kind.name) + "_" + std::to_string(getpid()));
  fs::remove_all(root);
  std::vector<std::unique_ptr<PlantedRun>> runs;
  for (Plant plant : kPlants)
    runs.push_back(std::make_unique<PlantedRun>(root / std::to_string(runs.size()), kind, plant));
  goAllAtOnce(root, runs);
}

// A link at the folder of a data file inside the program folder (the address book's, a mail
// box, the landmark file's, the application folder) is refused as a link at the file is:
// nothing is read from or written to the folder it names.
const Kind kFolderLinkKinds[] = {
    {"addressbook", "addressbook", [](const Layout& l) { return l.data / "address.csv"; }, "java.io.IOException",
     false},
    {"mail", "mail", [](const Layout& l) { return l.data / "ibox" / "20250101100000.emn"; }, "opened with 0 mails",
     false},
    {"landmarks", "landmarks", [](const Layout& l) { return l.data / "landmark.csv"; },
     "java.io.IOException: the landmark store's file cannot be read", false},
    {"install", nullptr, [](const Layout& l) { return l.appFolder / "_MIDletDB"; }, "-direct: ", false},
};

// Random bytes at the installed-application database: the install fails with its message
// ("Failed to allocate MIDletDB."), the log names the file and why, and the file is kept.
TEST(PlantedRandomBytes, ADamagedApplicationDatabaseFailsTheInstallNamingTheFileAndTheReason) {
  const fs::path root = fs::temp_directory_path() / ("quor_planted_random_" + std::to_string(getpid()));
  fs::remove_all(root);
  std::vector<std::unique_ptr<PlantedRun>> runs;
  for (const Kind& kind : kKinds)
    if (std::string(kind.name) == "install")
      runs.push_back(std::make_unique<PlantedRun>(root / "install", kind, Plant::kRandomBytes));
  ASSERT_EQ(runs.size(), 1u);
  goAllAtOnce(root, runs);
}

TEST(PlantedFolderLinks, ALinkAtADataFolderIsRefusedAsALinkAtTheFileIsAndNothingOutsideChanges) {
  const fs::path root = fs::temp_directory_path() / ("quor_planted_folder_links_" + std::to_string(getpid()));
  fs::remove_all(root);
  std::vector<std::unique_ptr<PlantedRun>> runs;
  for (const Kind& kind : kFolderLinkKinds)
    runs.push_back(std::make_unique<PlantedRun>(root / kind.name, kind, Plant::kFolderLink));
  goAllAtOnce(root, runs);
}

// The emulator offscreen from program with its output in work/NAME.txt; its process id.
pid_t startEmulator(const fs::path& program, const fs::path& work, const std::string& name) {
  const std::string path = (program / "quor_emulator").string(), out = (work / (name + ".txt")).string();
  const std::string projects = (program / "projects").string();
  pid_t pid = fork();
  if (pid == 0) {
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0 || chdir(work.c_str()) != 0) _exit(125);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QUOR_SOUND_SINK", "null", 1);
    setenv("QUOR_PROJECT_ROOT", projects.c_str(), 1);
    setenv("HOME", work.c_str(), 1);
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(126);
  }
  return pid;
}

// True once the system's lock table shows a lock of the process, within five seconds.
bool holdsALock(pid_t pid) {
  const std::string mark = " " + std::to_string(pid) + " ";
  for (auto deadline = Clock::now() + std::chrono::seconds(5); Clock::now() < deadline;) {
    if (readFile("/proc/locks").find(mark) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The exit status of the process once it has ended, within `seconds`; -1 if it still runs.
int exitStatusWithin(pid_t pid, int seconds) {
  int status = 0;
  for (auto deadline = Clock::now() + std::chrono::seconds(seconds); Clock::now() < deadline;) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

// Two emulators on one program folder would tear its projects and stores: the second is
// refused at once with a message that names the first and ends with status 1 (offscreen no
// one could close a message box), and after the first is killed (kill -9 leaves no stale
// lock) the next one starts.
TEST(SecondEmulator, ASecondEmulatorOnOneProgramFolderIsRefusedNamingTheFirstUntilItDies) {
  const fs::path work = fs::temp_directory_path() / ("quor_second_emulator_" + std::to_string(getpid()));
  fs::remove_all(work);
  const fs::path program = work / "bin";
  makeProgramFolder(program);
  const pid_t first = startEmulator(program, work, "first");
  ASSERT_TRUE(holdsALock(first)) << readFile(work / "first.txt");
  const pid_t second = startEmulator(program, work, "second");
  const std::string refusal = "quor_emulator: The emulator cannot start: the folder " + program.string() +
                              "/ is in use by quor_emulator, process " + std::to_string(first);
  std::string said;
  for (auto deadline = Clock::now() + std::chrono::seconds(10);
       Clock::now() < deadline && said.find(refusal) == std::string::npos;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    said = readFile(work / "second.txt");
  }
  EXPECT_NE(said.find(refusal), std::string::npos) << said;
  const int secondStatus = exitStatusWithin(second, 5);
  EXPECT_EQ(secondStatus, 1) << "the refused emulator " << (secondStatus < 0 ? "still runs" : "ended otherwise");
  if (secondStatus < 0) {
    ::kill(second, SIGKILL);
    waitpid(second, nullptr, 0);
  }
  ::kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  const pid_t third = startEmulator(program, work, "third");
  EXPECT_TRUE(holdsALock(third)) << readFile(work / "third.txt");
  ::kill(third, SIGKILL);
  waitpid(third, nullptr, 0);
  if (!HasFailure()) fs::remove_all(work);
}

// vmrun on the application folder of an emulator whose handset is on (its record stores
// open): refused with the message that names the emulator, and it writes nothing there.
TEST(SecondEmulator, VmrunOnTheApplicationFolderOfARunningEmulatorIsRefusedNamingIt) {
  const fs::path root = fs::temp_directory_path() / ("quor_emulator_and_vmrun_" + std::to_string(getpid()));
  fs::remove_all(root);
  std::vector<std::unique_ptr<PlantedRun>> runs;
  for (const Kind& kind : kKinds)
    if (std::string(kind.name) == "ini") runs.push_back(std::make_unique<PlantedRun>(root / "ini", kind, Plant::kFifo));
  ASSERT_EQ(runs.size(), 1u);
  PlantedRun& run = *runs.front();
  run.whileRunning = [&run](const Layout& l, pid_t emulator) {
    const fs::path vmrun = fs::path(QUOR_EMULATOR).parent_path() / "vmrun", out = l.work / "vmrun.txt";
    const std::string command = "cd '" + l.work.string() + "' && QUOR_APP_FOLDER='" + l.appFolder.string() +
                                "' timeout 20 '" + vmrun.string() + "' -classpath '" + QUOR_VMRUN_TEST_CLASSES +
                                "' StoreWriter rms fill > '" + out.string() + "' 2>&1";
    std::system(command.c_str());
    const std::string said = readFile(out);
    const std::string named =
        "the folder " + l.appFolder.string() + "/ is in use by quor_emulator, process " + std::to_string(emulator);
    if (said.find(named) == std::string::npos) run.problems.push_back("vmrun did not say \"" + named + "\":\n" + said);
    if (said.find("acked ") != std::string::npos) run.problems.push_back("vmrun wrote beside the emulator:\n" + said);
  };
  goAllAtOnce(root, runs);
}

INSTANTIATE_TEST_SUITE_P(EachKind, PlantedFiles, testing::Range(0, static_cast<int>(std::size(kKinds))),
                         [](const testing::TestParamInfo<int>& info) { return std::string(kKinds[info.param].name); });

}  // namespace
