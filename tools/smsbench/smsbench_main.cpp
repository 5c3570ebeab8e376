// smsbench: the messaging test server, the UDP peer of the emulator's SMS/CBS transport.
#include "net/wma/wma_settings.h"
#include "tools/smsbench/auto_test.h"
#include "tools/smsbench/bench_output.h"
#include "tools/smsbench/bench_server.h"
#include "tools/smsbench/console.h"
#include "tools/smsbench/udp_socket.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct BenchOptions {
  bool help = false;
  // Loopback unless "-server_address" opens the server port to other hosts.
  BenchIpv4 bindAddress = kBenchLoopback;
};

// Options are matched exactly and in order; one without a value, and any other
// argument, is skipped. A refused value leaves the setting as it was.
BenchOptions parseOptions(int argc, char** argv) {
  BenchOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "-help") {
      options.help = true;
      return options;
    }
    if (i + 1 >= argc) continue;
    const char* value = argv[i + 1];
    size_t length = std::strlen(value);
    if (option == "-server_port") {
      WmaSetServerPort(value, length);
    } else if (option == "-client_port") {
      WmaSetClientPort(value, length);
    } else if (option == "-client_name") {
      WmaSetServerName(value, length);
    } else if (option == "-server_address") {
      BenchParseIpv4(value, &options.bindAddress);
    } else {
      continue;
    }
    ++i;
  }
  return options;
}

std::string clientName(BenchIpv4* address) {
  *address = kBenchLoopback;
  std::string name = WmaGetServerName();
  if (name.empty()) return "localhost";
  BenchLookupIpv4(name, address);  // a failed lookup keeps 127.0.0.1
  return name;
}

void printSettings(const std::string& name, BenchIpv4 address) {
  std::string text = BenchFormat("  Server port       : %d\n", WmaGetServerPort());
  text += BenchFormat("  Client hostname   : %s (%u.%u.%u.%u)\n", name.c_str(), address >> 24, (address >> 16) & 0xFF,
                      (address >> 8) & 0xFF, address & 0xFF);
  text += BenchFormat("  Client port No    : %d\n", WmaGetClientPort());
  BenchPrintOut(text);
}

}  // namespace

int main(int argc, char** argv) {
  // A client that goes away must not end the program through a broken pipe.
  std::signal(SIGPIPE, SIG_IGN);
  BenchOptions options = parseOptions(argc, argv);
  if (options.help) {
    BenchPrintOut("smsbench.exe [-server_port port] [-client_port port] [-client_name hostname]\n\n");
    return 0;
  }
  BenchPrintOut("wma test server.\n\n");
  BenchIpv4 clientAddress;
  std::string name = clientName(&clientAddress);
  printSettings(name, clientAddress);

  BenchServer server(clientAddress, WmaGetClientPort());
  if (!server.start(options.bindAddress, WmaGetServerPort())) {
    BenchPrintErr(BenchFormat("Cannot bind port %d\n", WmaGetServerPort()));
  }
  AutoTest autoTest(server);
  BenchRunConsole(stdin, server, autoTest);
  server.setMode(nullptr);
  server.stop();
  return 0;
}
