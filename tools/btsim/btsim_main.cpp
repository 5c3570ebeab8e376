// btsim: the Bluetooth simulator that the emulator's Bluetooth stack reaches over
// XML-RPC (see kHelp, which is what --help prints).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/btsim/sim_server.h"

namespace {

// Printed to stdout for --help and, after a complaint, to stderr by usage. The defaults, the port
// formula and the method list are literal text here, so a change to any of them in the code has to
// be repeated by hand.
const char kHelp[] =
    "usage: btsim [--port N] [--address A] [--config FILE] [--verbose] [--help]\n"
    "\n"
    "The Bluetooth simulator of the emulator. The emulator's Bluetooth stack calls it over\n"
    "XML-RPC (HTTP POST to /RPC2): first the bootstrap port, then a session port of its own.\n"
    "Each emulator that connects gets a virtual device (address 0B0D5E000001, ...000002 and\n"
    "so on, class of device 0x50020C, not discoverable at start, its friendly name from\n"
    "SIM_FRIENDLY_NAME); the device leaves when the emulator's Bluetooth stack shuts down or\n"
    "its bootstrap connection closes.\n"
    "\n"
    "  --port N       the bootstrap port (default 7883; 0 takes a free one)\n"
    "  --address A    the local IPv4 address to listen on (default 127.0.0.1; 0.0.0.0 lets\n"
    "                 emulators on other machines in)\n"
    "  --config FILE  scripted devices and faults, one a line ('#' starts a comment):\n"
    "                   device ADDRESS CLASS NAME    a device that is always there, e.g.\n"
    "                                                device 0B0D5E100001 0x040680 Printer\n"
    "                   fault METHOD CODE faultString|faultClass TEXT\n"
    "                                                answer every call of METHOD (a whole\n"
    "                                                name, or a suffix such as\n"
    "                                                .getFriendlyName) with that fault\n"
    "  --verbose      print every call and its answer\n"
    "  --help         print this text\n"
    "\n"
    "On start it prints \"btsim: listening on A:PORT\", its data-port base, and a line for\n"
    "each device that joins or leaves. Point the emulator at it with SIM_HOST: the project's Bluetooth\n"
    "simulator host, or the environment of vmrun, as HOST or HOST:PORT (for a port other\n"
    "than 7883). Two emulators given the same SIM_HOST share one simulator.\n"
    "Payload does not pass the simulator: each end of a connection uses its data port on\n"
    "the local host, the base + 100 x the signed last address byte + the channel or PSM.\n"
    "Several simulators may run on one machine: each takes a base of its own (20000 when\n"
    "it is free) and tells its emulators, so that their devices, numbered alike, never meet.\n"
    "Answered methods: DiscoveryService.launchSurrogateVStack,\n"
    "javax/bluetooth/LocalDevice.getLocalDevice, and on the local device getFriendlyName,\n"
    "getBluetoothAddress, getDeviceClass, getDiscoverable, setDiscoverable,\n"
    "getDiscoveryAgent; startInquiry on the agent and getNextEvent on listeners (events\n"
    "come 200 ms apart); dovra/ServiceDiscovery, dovra/ServiceDatabase, dovra/LinkManager\n"
    "and dovra/ConnectionManager (an accept waits for a connect, and the reverse), the\n"
    "record and remote-device objects, getTransmitMTU and getReceiveMTU on connections;\n"
    "dovra/DeviceManager.shutdown, setDeviceClass, getSecurityMode,\n"
    "getPreknownDeviceCount, getPreknownDevices, getRemoteFriendlyName, authorize,\n"
    "isTrusted, dovra/ConnectionManager.getDataPortBase. Any other method gets a fault\n"
    "(code -1) that names it.\n";

// Returns the exit status for a bad command line, so that main can print the complaint and leave
// in one statement.
int usage(const char* complaint) {
  std::fprintf(stderr, "btsim: %s\n%s", complaint, kHelp);
  return 2;
}

}  // namespace

// The exit status tells a calling script what happened: 0 after --help, 2 for a bad option or
// configuration file, 1 when the server cannot start or its loop ends.
int main(int argc, char** argv) {
  // Without this, printing to a pipe whose reader has gone would end the simulator for every
  // connected emulator; now the write just fails.
  std::signal(SIGPIPE, SIG_IGN);
  SimServerOptions options;
  std::string configPath;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option that needs a value but comes last matches none of the value branches and ends up
    // in the unknown option complaint.
    bool hasValue = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (a == "--verbose") {
      options.verbose = true;
    } else if (a == "--port" && hasValue) {
      char* end = nullptr;
      long port = std::strtol(argv[++i], &end, 10);
      // A character left after the number, as in "78x", is refused; a number too big for long is
      // clamped by strtol and then fails the range test.
      if (*end || port < 0 || port > 65535) return usage("the port must be 0 to 65535");
      options.port = static_cast<int>(port);
    } else if (a == "--address" && hasValue) {
      options.address = argv[++i];
    } else if (a == "--config" && hasValue) {
      configPath = argv[++i];
    } else {
      return usage(("unknown option " + a).c_str());
    }
  }
  // Declared before the server, which keeps a reference to it, so the world is also destroyed
  // after the server.
  SimWorld world;
  if (!configPath.empty()) {
    std::ifstream file(configPath, std::ios::binary);
    // A file that cannot be opened counts as a command line mistake and brings the help text; a
    // mistake inside the file, below, brings only the file name and the reason.
    if (!file) return usage(("cannot read " + configPath).c_str());
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    if (!world.loadConfig(text.str(), &error)) {
      std::fprintf(stderr, "btsim: %s: %s\n", configPath.c_str(), error.c_str());
      return 2;
    }
  }
  SimServer server(world, options);
  std::string error;
  // The listening port and the data-port base are settled in start, so the lines that print them
  // must come after it.
  if (!server.start(&error)) {
    std::fprintf(stderr, "btsim: %s\n", error.c_str());
    return 1;
  }
  // The port is asked of the server, not of the options, because with --port 0 only the server
  // knows which one it got.
  std::printf("btsim: listening on %s:%d\n", options.address.c_str(), server.port());
  std::printf("btsim: data ports at %d + 100 x the last address byte + channel or PSM\n", server.dataPortBase());
  // No emulator has been served yet, so the devices listed here come from the configuration; those
  // that join later are announced by the server.
  for (const SimDevice& device : world.devices())
    std::printf("btsim: device %s \"%s\" (scripted)\n", device.address.c_str(), device.name.c_str());
  // Output to a pipe or file is held in a buffer, and run then blocks: without the flush a script
  // waiting for the listening line would not see it.
  std::fflush(stdout);
  server.run();
  // The loop returns only when poll fails, hence the failure status.
  return 1;
}
