// vmrun: one VM run from the command line, for tests and developers.
//   vmrun [-jar FILE] [VM options] MAINCLASS [ARGS...]   (vmrun -help lists the options)
// With -debugger (and -port, -suspend) the run waits for a KDWP debugger on 127.0.0.1.
// -jar registers FILE as the archive "/app.jar" and puts it on the class path, as the
// application manager does; the console goes to standard output; the process exits
// with the run's exit code. SIGTERM or SIGINT asks the running VM to be killed, as the
// host's kill does: the run ends with -11 (status 245) at its next reschedule point; before
// the VM runs, or when it has not ended a few seconds after the request, the process ends
// at once with the same status. The -jar archive is read through the platform's one
// opener: a regular file (a link is followed), read to its end and bounded; anything else
// is refused as a missing file is, with "vmrun: cannot read" and exit code 2. A -jar run
// is an application's: System.exit and Runtime.exit raise SecurityException there, while
// a program named on a class path ends with its exit code.
// QUOR_APP_FOLDER names the application folder (record stores and other application
// files), as the open project does in the emulator; without it the folder is the one
// that holds the -jar archive, or the current one. The run holds that folder from its first
// use (vm/platform/host_folder_lock.h): another process on it is refused, and this run is
// refused while another one holds it. SIGXFSZ is ignored: a file-size limit fails the write
// that passes it, as a full disk does.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "vmhost/vm_modules.h"
#include "vmhost//kdwp/kdwp_agent.h"
#include "settings/project_data.h"
#include "graphics/screen/napp_display.h"
#include "interp/engine/interpreter.h"
#include "interp/precheck/precheck_method.h"
#include "net/natives/net_services.h"
#include "tools/vmrun/class_folder_reader.h"
#include "vm/classfile/mem_stream.h"
#include "vm/native/event_queues.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/RkPorting.h"
#include "vm/platform/RkPropertyTable.h"
#include "vm/platform/host_file_open.h"
#include "vm/platform/log/emu_log.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/startup/vm_startup.h"
#include "vmhost/handset_properties.h"
#include "vmhost/vm_launch.h"

namespace {

enum VmPhase { kBeforeVm, kVmRunning, kAfterVm };
std::atomic<int> vmPhase{kBeforeVm};
// How long a killed run may take to end before the process ends without it.
constexpr auto kKilledRunGrace = std::chrono::seconds(5);

// Ends the process as a killed run ends. Standard output is flushed only when no other
// thread is in the middle of writing it.
[[noreturn]] void endKilled() {
  if (ftrylockfile(stdout) == 0) {
    std::fflush(stdout);
    funlockfile(stdout);
  }
  _exit(quor::kExitKilled & 0xFF);
}

// Before the VM runs there is no run to ask. A request made while the VM starts is cleared
// by its start: it is asked again until the run is over, which its shutdown may take a
// while to finish.
void onKillSignal() {
  if (vmPhase == kBeforeVm) endKilled();
  const auto deadline = std::chrono::steady_clock::now() + kKilledRunGrace;
  while (std::chrono::steady_clock::now() < deadline) {
    if (vmPhase == kVmRunning) {
      quor::omVm_requestKill();
      // As the host's kill: a thread waiting for the Bluetooth simulator ends now.
      RkBluetoothAbortCalls();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  endKilled();
}

// Blocks the kill signals in every thread and turns them into kill requests on one
// thread of its own (a signal handler could not take the event lock).
void startKillWatcher() {
  static sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  pthread_t watcher;
  pthread_create(
      &watcher, nullptr,
      [](void*) -> void* {
        for (;;) {
          int received = 0;
          if (sigwait(&signals, &received) == 0) onKillSignal();
        }
        return nullptr;
      },
      nullptr);
  pthread_detach(watcher);
}

// The host of a -jar run: its module start refuses the application's own exit.
class ApplicationRunHost : public quor::VmHost {
 public:
  void initializeModules() override { quor::omModules_refuseApplicationExit(); }
};
ApplicationRunHost applicationRunHost;

// The -jar archive: false after saying why it cannot be read.
bool readArchive(const char* path, std::vector<char>* archive) {
  std::string bytes;
  if (!PsaiHostFileRead(path, PsaiFileKind::kDeveloperFile, &bytes)) {
    const int error = errno;
    std::fprintf(stderr, "vmrun: cannot read %s: %s\n", path, PsaiHostFileFailure(error).c_str());
    return false;
  }
  archive->assign(bytes.begin(), bytes.end());
  return true;
}

const char kUsage[] =
    "Usage: vmrun [-jar FILE] [VM options] MAINCLASS [ARGS...]\n"
    "Runs MAINCLASS's main(String[]) on the handset VM; the console goes to standard output\n"
    "and the exit code is the run's. In a -jar run System.exit raises SecurityException.\n"
    "  -jar FILE             run from the archive FILE (registered as the application's\n"
    "                        /app.jar); must come first\n"
    "  -classpath PATH       folders to load classes from, separated by ':' or ';'\n"
    "                        (default: the current folder)\n"
    "  -heapsize SIZE        heap size in bytes, or with k or m (32k to 33554428 bytes,\n"
    "                        4 bytes under 32m; a larger heap ends the run)\n"
    "  -restrict_class       refuse the restricted system classes, as for applications\n"
    "  -debugger             wait for a debugger on the debug port\n"
    "  -port PORT            debug port (default 2800)\n"
    "  -suspend, -nosuspend  with -debugger: whether the VM starts suspended\n"
    "  -wma_client_port PORT, -wma_server_port PORT, -wma_server_name HOST\n"
    "                        the messaging link to the test server (smsbench)\n"
    "  -sip_server_port PORT, -sip_server_name HOST, -sip_client_port PORT, -sip_user NAME\n"
    "                        the SIP server the handset registers with and takes messages from\n"
    "  -project FILE         the handset settings of an emulator project (.cjp): the\n"
    "                        network proxy and the HTTP traffic log\n"
    "  -version              print the VM version and exit\n"
    "  -help, --help         print this text and exit\n"
    "Record stores and other application files go into the folder that QUOR_APP_FOLDER\n"
    "names; without it, into the folder of the -jar archive, or the current folder.\n"
    "SIGTERM or SIGINT ends a running program with exit code 245 (-11).\n";

// The VM separates class path entries with ';' only; a Linux user writes ':' too.
std::string semicolonSeparated(std::string path) {
  for (char& c : path) {
    if (c == ':') c = ';';
  }
  return path;
}

// The application folder, with its closing '/': QUOR_APP_FOLDER, else the archive's
// folder, else the current one.
std::string applicationFolder(const char* jar) {
  std::string path;
  if (const char* folder = std::getenv("QUOR_APP_FOLDER"); folder && *folder) {
    path = folder;
  } else {
    std::error_code error;
    std::filesystem::path base = jar ? std::filesystem::absolute(jar, error).parent_path()
                                     : std::filesystem::current_path(error);
    path = base.string();
  }
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  // Line by line, so that a reader of a pipe sees each line as the program prints it.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc < 2 || !std::strcmp(argv[1], "-help") || !std::strcmp(argv[1], "--help")) {
    std::fputs(kUsage, stdout);
    return argc < 2 ? 2 : 0;
  }
  startKillWatcher();
  // A file-size limit fails the write that passes it (EFBIG) instead of ending the run.
  signal(SIGXFSZ, SIG_IGN);
  PsaiDefaultHeadlessGui().setProjectAppFolder(applicationFolder(argc > 2 && !std::strcmp(argv[1], "-jar") ? argv[2] : nullptr));
  std::vector<std::string> args = {"kvm"};
  std::vector<char> archive;
  int i = 1;
  if (i + 1 < argc && !std::strcmp(argv[i], "-jar")) {
    if (!readArchive(argv[i + 1], &archive)) return 2;
    i += 2;
    args.push_back("-classpath");
    args.push_back("/app.jar");
  }
  // From here on the platform's errors (a refused data file, a failed device) show on
  // standard error, beside the program's own output; vmrun names a refused -jar itself.
  EmuLogSetThreshold(EMU_LOG_ERROR);
  EmuLogSetSink(&EmuLogStderrSink, nullptr);
  // A project's settings stand for the emulator's open project for the whole run.
  std::unique_ptr<CProjectData> project;
  // The messaging and SIP options belong to the networking services, not to the VM's parser.
  std::vector<const char*> networkOptions;
  bool inOptions = true;
  for (; i < argc; ++i) {
    if (inOptions && !std::strcmp(argv[i], "-project") && i + 1 < argc) {
      project = LoadProjectFile(std::string(argv[++i]));
      if (!project) {
        std::fprintf(stderr, "vmrun: cannot read the project %s\n", argv[i]);
        return 2;
      }
      SetCurrentProject(project.get());
      continue;
    }
    if (inOptions && (!std::strncmp(argv[i], "-wma_", 5) || !std::strncmp(argv[i], "-sip_", 5)) && i + 1 < argc) {
      networkOptions.push_back(argv[i]);
      networkOptions.push_back(argv[++i]);
      continue;
    }
    bool takesValue = !std::strcmp(argv[i], "-classpath") || !std::strcmp(argv[i], "-heapsize") ||
                      !std::strcmp(argv[i], "-port");
    if (argv[i][0] != '-') inOptions = false;
    args.push_back(argv[i]);
    if (inOptions && takesValue && i + 1 < argc) args.push_back(argv[++i]);
  }
  NetSetStartOptions(static_cast<std::int32_t>(networkOptions.size()), networkOptions.data());
  // System.getProperty answers as on the handset: the handset's lookup over the platform's
  // added-property table with the optional APIs' defaults, as the platform starts it.
  if (RkPlatformPropertiesInitialize() < 0) {
    std::fputs("vmrun: cannot set up the system properties\n", stderr);
    return 2;
  }
  NetRegisterProperties();
  quor::omProperties_install();
  for (std::size_t k = 1; k + 1 < args.size(); ++k) {
    if (args[k] == "-classpath") {
      args[k + 1] = semicolonSeparated(args[k + 1]);
      break;
    }
  }
  std::int32_t sections = 0;
  RkSectionGetInfoR2(&sections);
  omVm_resetDataSections();
  // A developer run takes events like a launched application, without a host.
  quor::omVm_setEventsActive(1);
  if (!archive.empty()) {
    quor::setVmHost(&applicationRunHost);
    quor::omMemStream_register("/app.jar", archive.data(), nullptr, static_cast<std::uint32_t>(archive.size()));
    // The archive's manifest answers the application's attributes (MIDqlet-OPGL...).
    quor::omAppProperty_setSources(static_cast<std::int32_t>(archive.size()), archive.data(), nullptr, 0, nullptr,
                                   nullptr);
  }
  // Folders on the class path (without one the VM reads the current folder, ".") are
  // read file by file as the VM asks.
  quor::setHostFolderReader(&quor::hostFileSystemFolders());
  std::vector<char*> argvCopy;
  for (std::string& a : args) argvCopy.push_back(a.data());
  quor::setInterpreterLoop(quor::interpret);
  quor::installPrecheckRewriter();
  // Acts only in a run with -debugger.
  quor::installKdwpAgent();
  // The platform's trace first, as the platform start makes it: the display traces.
  if (RkTraceInitialize() < 0) {
    std::fputs("vmrun: cannot set up the platform trace\n", stderr);
    return 2;
  }
  // The display as the platform starts it: decoders, screen graphics, virtual screens.
  NAppDisplayStart();
  // Bluetooth runs against btsim here as in the emulator.
  quor::omModules_initializeBluetooth();
  vmPhase = kVmRunning;
  int code = quor::parseVmCommandLine(static_cast<int>(argvCopy.size()), argvCopy.data());
  vmPhase = kAfterVm;
  NAppDisplayStop();
  // The VM's end, as the VM host ends a launched application's run.
  RkBluetoothShutdown();
  NetStopServices();
  quor::RkPropertyTableFinalize();
  RkTraceFinalize();
  SetCurrentProject(nullptr);
  std::fflush(stdout);
  return code & 0xFF;
}
