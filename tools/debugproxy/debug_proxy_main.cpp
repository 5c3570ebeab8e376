// build/bin/quor_debug_proxy: lets a JDWP debugger (jdb, an IDE) debug a run of vmrun or
// of the emulator started with -debugger. The debugger attaches to the proxy, the proxy
// to the VM's KDWP agent, and the proxy answers from the class files what the agent
// leaves to its peer (names, members, lines, variables, line stepping).
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/debugproxy/class_path.h"
#include "tools/debugproxy/debug_session.h"

namespace {

const char kUsage[] =
    "usage: quor_debug_proxy --agent HOST:PORT --listen PORT [--classpath PATH]\n"
    "  --agent HOST:PORT  the VM's debug port (vmrun -debugger -port PORT, or the emulator's)\n"
    "  --listen PORT      where the debugger attaches, on 127.0.0.1 (0 takes a free port)\n"
    "  --classpath PATH   the application's class folders and JARs, ':' between them;\n"
    "                     the class library (build/javalib/classes.jar) is added by itself\n"
    "The proxy prints \"listening for a debugger on 127.0.0.1:PORT\" on stderr, serves one\n"
    "debugger (for example jdb -attach 127.0.0.1:PORT -sourcepath src), then ends; what the\n"
    "application prints while the debugger is attached comes out on the proxy's stdout.\n";

int usageError(const char* what) {
  std::fprintf(stderr, "quor_debug_proxy: %s\n%s", what, kUsage);
  return 2;
}

bool parsePort(const std::string& text, bool zeroAllowed, std::uint16_t* port) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > 65535 || (value == 0 && !zeroAllowed)) return false;
  *port = static_cast<std::uint16_t>(value);
  return true;
}

// The class library of the build this program belongs to: bin/../javalib/classes.jar.
std::string classLibrary() {
  char self[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  std::string path(self, static_cast<std::size_t>(n));
  path = path.substr(0, path.rfind('/')) + "/../javalib/classes.jar";
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? path : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  quor::debugproxy::SessionOptions options;
  bool agentGiven = false, listenGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool hasValue = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--agent" && hasValue) {
      std::string value = argv[++i];
      std::size_t colon = value.rfind(':');
      if (colon == std::string::npos || colon == 0 || !parsePort(value.substr(colon + 1), false, &options.agentPort)) {
        return usageError("--agent takes HOST:PORT");
      }
      options.agentHost = value.substr(0, colon);
      agentGiven = true;
    } else if (a == "--listen" && hasValue) {
      if (!parsePort(argv[++i], true, &options.listenPort)) return usageError("--listen takes a port number");
      listenGiven = true;
    } else if (a == "--classpath" && hasValue) {
      std::string path = argv[++i];
      // Said now, not when the debugger first asks for a class.
      std::vector<std::string> problems = quor::debugproxy::classPathProblems(path);
      for (const std::string& problem : problems)
        std::fprintf(stderr, "quor_debug_proxy: --classpath: %s\n", problem.c_str());
      if (!problems.empty()) return usageError("--classpath names class folders and JARs that exist");
      for (const std::string& entry : quor::debugproxy::splitClassPath(path)) options.classPath.push_back(entry);
    } else {
      return usageError(("unknown or incomplete option " + a).c_str());
    }
  }
  if (!agentGiven || !listenGiven) return usageError("--agent and --listen are required");
  std::string library = classLibrary();
  if (library.empty()) {
    std::fprintf(stderr, "quor_debug_proxy: the class library (javalib/classes.jar beside bin) is missing\n");
  } else {
    options.classPath.push_back(library);
  }
  return quor::debugproxy::runDebugSession(options);
}
