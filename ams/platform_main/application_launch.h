// One application run: the descriptor read into what the VM needs (archive, main
// class and its arguments), then one VM run over the archive registered as "/app.jar".
// A MIDlet (MIDlet-1) starts through the MIDlet entry "javax.microedition.midlet.MIDlet
// <class>"; a descriptor without MIDlet-1 may name a plain "Main-Class" instead. The
// VM's console, alerts and uncaught-exception reports go to the emulator's console.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kMidletEntryClass = "javax.microedition.midlet.MIDlet";

struct ApplicationLaunch {
  std::string descriptorPath;
  std::string name;         // MIDlet-Name, else the class
  std::string archivePath;  // host path of the JAR
  std::string mainClass;
  std::vector<std::string> arguments;
};

// Reads the descriptor at the host path; MIDlet-Jar-URL is taken relative to the
// descriptor's folder unless it is absolute. False with a one-line reason on failure.
bool ReadApplicationDescriptor(const std::string& descriptorPath, ApplicationLaunch* launch, std::string* error);

// Runs the VM on the calling thread until the application ends; the run's exit code,
// or kLaunchFailed when the archive cannot be read (with the reason on the console).
constexpr std::int32_t kLaunchFailed = -1000;
std::int32_t RunApplication(const ApplicationLaunch& launch);

// A MIDlet runs in the VM host's instance (NAppVm); a plain Main-Class program runs
// directly as vmrun would run it.
bool IsMidletLaunch(const ApplicationLaunch& launch);

// The whole file; false when it cannot be read.
bool ReadHostFile(const std::string& path, std::vector<char>* bytes);

// The VM's console, alerts and reports go to the emulator's console while it lives.
class VmConsoleRouting {
 public:
  VmConsoleRouting();
  ~VmConsoleRouting();
  VmConsoleRouting(const VmConsoleRouting&) = delete;
  VmConsoleRouting& operator=(const VmConsoleRouting&) = delete;
};

// Any thread: asks a running VM to end (it leaves with -11 at its next reschedule
// point). A request made before the VM has started is forgotten by its start.
void RequestApplicationKill();
