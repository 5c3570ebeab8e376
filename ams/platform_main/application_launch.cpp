/*
 * Turns an application descriptor into launch settings and runs the VM over the archive they name.
 * ReadApplicationDescriptor parses the descriptor and picks the main class and arguments;
 * RunApplication loads the archive into memory, registers it as a virtual file and starts the VM
 * with a command line that points at it. During that run VmConsoleRouting sends the VM's output to
 * the GUI console. The routing and the virtual file belong to the process, not to a launch, so
 * runs must not overlap.
 */
#include "ams/platform_main/application_launch.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "ams/archive/nappjad.h"
#include "ams/kdwp/kdwp_agent.h"
#include "interp/engine/interpreter.h"
#include "interp/precheck/precheck_method.h"
#include "vm/exceptions.h"
#include "vm/mem_stream.h"
#include "vm/native/event_queues.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/RkPorting.h"
#include "vm/vm_data_sections.h"
#include "vm/vm_fatal.h"
#include "vm/vm_printf.h"
#include "vm/startup/vm_startup.h"

namespace {

// Used both to register the archive and as the class path, which must agree for the VM to find its
// classes.
constexpr const char* kArchiveName = "/app.jar";
constexpr std::int32_t kDescriptorContextBytes = 30720;

void consoleText(const char* text) { PsaiGetGuiServices().consoleAppend(text, std::strlen(text)); }

void consoleLine(const std::string& text) {
  std::string line = text + "\n";
  PsaiGetGuiServices().consoleAppend(line.data(), line.size());
}

int consolePutChar(int character) { return RkConsolePutChar(character) < 0 ? -1 : 0; }


// An absent attribute and an empty one both give an empty string, so callers cannot tell them
// apart. The value is copied by its length, not up to a terminator.
std::string attribute(quor::ArchiveContext* context, quor::AttributeSet* set, const char* name) {
  std::int32_t length = 0, status = 0;
  const char* value = quor::NAppJadGetAttribute(context, set, name, static_cast<std::int32_t>(std::strlen(name)),
                                                &length, &status);
  return value && length > 0 ? std::string(value, static_cast<std::size_t>(length)) : std::string();
}

// Keeps the slash: "/apps/g.jad" gives "/apps/", and a bare "g.jad" gives an empty string, which
// leaves a relative path as it is.
std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// An empty file counts as read, so callers that need content also test for emptiness.
bool ReadHostFile(const std::string& path, std::vector<char>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

VmConsoleRouting::VmConsoleRouting() {
  vmPrintfSetConsoleOutput(&consolePutChar);
  quor::setVmAlertSink(&consoleText);
  quor::setVmReportSink(&consoleText);
}

// Clears the outputs rather than restoring earlier ones, so when two of these overlap, the first
// to go ends the routing for both.
VmConsoleRouting::~VmConsoleRouting() {
  vmPrintfSetConsoleOutput(nullptr);
  quor::setVmAlertSink(nullptr);
  quor::setVmReportSink(nullptr);
}

bool IsMidletLaunch(const ApplicationLaunch& launch) { return launch.mainClass == kMidletEntryClass; }

// Fills launch only once all checks have passed; on failure it stays untouched and error holds the
// reason.
bool ReadApplicationDescriptor(const std::string& descriptorPath, ApplicationLaunch* launch, std::string* error) {
  std::vector<char> text;
  if (!ReadHostFile(descriptorPath, &text) || text.empty()) {
    *error = "cannot read the descriptor " + descriptorPath;
    return false;
  }
  // The parser's context is built inside this block, which therefore has to outlive
  // NAppJadDestroyContext below.
  std::vector<unsigned char> block(kDescriptorContextBytes);
  std::int32_t status = 0;
  quor::ArchiveContext* context = quor::NAppJadCreateContext(kDescriptorContextBytes, block.data(), &status);
  if (!context) {
    *error = "no room to read the descriptor";
    return false;
  }
  quor::AttributeSet* set =
      quor::NAppJadOpenDescriptor(context, static_cast<std::int32_t>(text.size()), text.data(), nullptr, &status);
  bool ok = false;
  if (!set) {
    *error = "the descriptor " + descriptorPath + " is not valid (" + std::to_string(status) + ")";
  } else {
    std::string jarUrl = attribute(context, set, "MIDlet-Jar-URL");
    std::string first = attribute(context, set, "MIDlet-1");
    std::string mainClass = attribute(context, set, "Main-Class");
    std::int32_t classLength = 0;
    // MIDlet-1 holds name, icon and class, and field 2 counts from zero: "Game, /i.png, GameMain"
    // gives "GameMain".
    const char* midletClass = first.empty() ? nullptr
                                            : quor::NAppJadGetField(first.data(), static_cast<std::int32_t>(first.size()),
                                                                    2, &classLength, &status);
    // The archive is required for both kinds of program. A MIDlet-1 without a class is an error
    // even when Main-Class is present, as Main-Class counts only when MIDlet-1 is absent or empty.
    if (jarUrl.empty()) {
      *error = "the descriptor " + descriptorPath + " names no MIDlet-Jar-URL";
    } else if (!first.empty() && (!midletClass || classLength <= 0)) {
      *error = "the descriptor " + descriptorPath + " names no class in MIDlet-1";
    } else if (first.empty() && mainClass.empty()) {
      *error = "the descriptor " + descriptorPath + " names neither MIDlet-1 nor Main-Class";
    } else {
      if (midletClass) {
        launch->mainClass = kMidletEntryClass;
        // The VM starts the entry class, and the MIDlet's own class travels as its argument.
        launch->arguments = {std::string(midletClass, static_cast<std::size_t>(classLength))};
      } else {
        launch->mainClass = mainClass;
        launch->arguments.clear();
      }
      launch->descriptorPath = descriptorPath;
      launch->name = attribute(context, set, "MIDlet-Name");
      if (launch->name.empty()) launch->name = midletClass ? launch->arguments[0] : mainClass;
      // The check above ensures jarUrl has a first character. With the descriptor "/apps/g.jad",
      // "g.jar" becomes "/apps/g.jar", while "/jars/g.jar" is kept.
      launch->archivePath = jarUrl[0] == '/' ? jarUrl : folderOf(descriptorPath) + jarUrl;
      ok = true;
    }
    // Reached on success and on a rejected descriptor alike; the set is closed before the context
    // it came from.
    quor::NAppJadCloseAttributes(context, set);
  }
  quor::NAppJadDestroyContext(context);
  return ok;
}

std::int32_t RunApplication(const ApplicationLaunch& launch) {
  std::vector<char> archive;
  if (!ReadHostFile(launch.archivePath, &archive) || archive.empty()) {
    consoleLine("Error: cannot read the application archive " + launch.archivePath);
    return kLaunchFailed;
  }
  // Lives until the function returns, so output from the whole run is routed.
  VmConsoleRouting routing;
  std::int32_t sections = 0;
  RkSectionGetInfoR2(&sections);
  // The VM data of the last run, the virtual files among it, start afresh.
  RkEventLock();
  omVm_resetDataSections();
  RkEventUnlock();
  // This must follow the reset, which clears virtual files too. The registration points at the
  // archive vector, which stays alive and unchanged until the unregister below.
  quor::omMemStream_register(kArchiveName, archive.data(), nullptr, static_cast<std::uint32_t>(archive.size()));
  std::vector<std::string> arguments = {"kvm", "-classpath", kArchiveName, launch.mainClass};
  arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of arguments, so that vector must not change from here
  // on. A MIDlet gives five entries: kvm, -classpath, /app.jar, the entry class and the MIDlet's
  // class.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  // The interpreter loop, the rewriter and the debug agent are installed before the command line
  // is parsed, because that call also performs the run.
  quor::setInterpreterLoop(quor::interpret);
  quor::installPrecheckRewriter();
  quor::installKdwpAgent();
  int code = quor::parseVmCommandLine(static_cast<int>(argv.size()), argv.data());
  quor::omMemStream_unregister(kArchiveName);
  return code;
}

// Only leaves a request; RunApplication returns on its own thread once the VM has acted on it.
void RequestApplicationKill() { quor::omVm_requestKill(); }
