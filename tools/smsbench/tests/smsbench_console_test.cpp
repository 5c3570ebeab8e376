// Start-up lines, options, help, and the command loop's reading of lines.
#include "tools/smsbench/tests/bench_process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// The client argument must already include the address in brackets. The text ends with the first
// prompt, so tests append one "\n>" for every further prompt.
std::string startupLines(const std::string& serverPort, const std::string& client, const std::string& clientPort) {
  return "wma test server.\n\n  Server port       : " + serverPort + "\n  Client hostname   : " + client +
         "\n  Client port No    : " + clientPort + "\n\n>";
}

// What one finished run left behind: both output streams and the exit status.
struct BenchRun {
  std::string out;
  std::string err;
  int status;
};

// Runs smsbench with the options and the console input, to its end.
BenchRun runBench(const std::vector<std::string>& args, const std::string& input = "END\n") {
  // Declared before the process, so the directory is destroyed after it.
  TempDir dir;
  BenchProcess bench(args, dir.path());
  bench.send(input);
  // End of input also ends the command loop, so a run whose input lacks "END" still finishes.
  bench.closeInput();
  // Output is read only after the exit, so that nothing written late is missed.
  int status = bench.waitExit();
  return {bench.out(), bench.err(), status};
}

TEST(SmsbenchConsole, StartupLinesShowSettings) {
  uint16_t port = FreeUdpPort();
  BenchRun run = runBench({"-server_port", std::to_string(port), "-client_port", "23456"});
  EXPECT_EQ(run.out, startupLines(std::to_string(port), "localhost (127.0.0.1)", "23456"));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

// The second set puts -help between other options: the usage text still replaces the start-up
// lines.
TEST(SmsbenchConsole, HelpPrintsUsageAndEndsAtOnce) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-help"}, {"-server_port", "1234", "-help", "-client_port", "1"}}) {
    BenchRun run = runBench(args, "");
    EXPECT_EQ(run.out, "smsbench.exe [-server_port port] [-client_port port] [-client_name hostname]\n\n");
    EXPECT_EQ(run.status, 0);
  }
}

TEST(SmsbenchConsole, OptionValues) {
  uint16_t port = FreeUdpPort();
  const std::string server = std::to_string(port);
  // The client name and port that the start-up lines should show after the given options.
  struct Case {
    std::vector<std::string> args;
    std::string client;
    std::string clientPort;
  };
  // 255 bytes that resolve without a name server: an octal form of 127.0.0.1.
  const std::string longestName = std::string(255 - 11, '0') + "17700000001";
  const std::string tooLongName(256, 'h');
  const std::vector<Case> cases = {
      {{"-client_port", "70000"}, "localhost (127.0.0.1)", "10000"},
      {{"-client_port", "0"}, "localhost (127.0.0.1)", "0"},
      {{"-client_port", "65535"}, "localhost (127.0.0.1)", "65535"},
      {{"-client_port", "10a00"}, "localhost (127.0.0.1)", "10000"},
      {{"-client_port", "5", "-client_port", "x"}, "localhost (127.0.0.1)", "5"},
      {{"-Client_port", "5"}, "localhost (127.0.0.1)", "10000"},
      {{"stray", "-client_port"}, "localhost (127.0.0.1)", "10000"},
      {{"-client_name", "127.0.0.2"}, "127.0.0.2 (127.0.0.2)", "10000"},
      {{"-client_name", "localhost"}, "localhost (127.0.0.1)", "10000"},
      {{"-client_name", tooLongName}, "localhost (127.0.0.1)", "10000"},
      {{"-client_name", longestName}, longestName + " (127.0.0.1)", "10000"},
      {{"-client_name", "no-such-host.invalid"}, "no-such-host.invalid (127.0.0.1)", "10000"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-server_port", server};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Every case can use the same server port because runBench() returns only after the process
    // has ended.
    BenchRun run = runBench(args);
    EXPECT_EQ(run.out, startupLines(server, c.client, c.clientPort)) << c.args[0] << ' ' << c.args.back();
  }
}

TEST(SmsbenchConsole, ServerPortOptionChoosesTheBoundPort) {
  uint16_t port = FreeUdpPort();
  UdpPeer peer;
  TempDir dir;
  BenchProcess bench({"-server_port", std::to_string(port), "-client_port", std::to_string(peer.port())}, dir.path());
  // A UDP datagram sent before the port is bound would be lost, so the prompt is awaited first.
  ASSERT_TRUE(bench.waitOut("\n>"));
  // Four bytes with a known protocol and type, but too short for a data message: the resulting
  // line proves that the datagram reached this port.
  ASSERT_TRUE(peer.sendTo(port, {0x00, 0x01, 0x05, 0x00}));
  EXPECT_TRUE(bench.waitErr("[Recv] Bad message length(4)\n"));
}

// The local address the kernel lists for a UDP port, as /proc/net/udp writes it (hex, host order).
std::string boundAddressOf(uint16_t port) {
  std::ifstream table("/proc/net/udp");
  // A colon, four hex digits and the NUL take 6 bytes.
  char portText[8];
  std::snprintf(portText, sizeof portText, ":%04X", port);
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local;
    fields >> slot >> local;
    // The second field looks like "0100007F:2710" for port 10000: its last five characters are the
    // port and the rest is the address. The size test keeps substr() within the text, and the
    // heading line of the table does not match.
    if (local.size() > 5 && local.substr(local.size() - 5) == portText) return local.substr(0, local.size() - 5);
  }
  // An empty result differs from every expected address, so an unbound port fails the test.
  return "";
}

TEST(SmsbenchConsole, BindsLoopbackUnlessAnAddressIsGiven) {
  struct Case {
    std::vector<std::string> args;
    std::string address;
  };
  const std::vector<Case> cases = {
      {{}, "0100007F"},
      {{"-server_address", "0.0.0.0"}, "00000000"},
      {{"-server_address", "not-an-address"}, "0100007F"},
  };
  for (const Case& c : cases) {
    uint16_t port = FreeUdpPort();
    std::vector<std::string> args = {"-server_port", std::to_string(port)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    TempDir dir;
    BenchProcess bench(args, dir.path());
    // The socket is listed only while the process holds it, so bench must be past start-up and
    // still alive when the table is read.
    ASSERT_TRUE(bench.waitOut("\n>"));
    EXPECT_EQ(boundAddressOf(port), c.address) << (c.args.empty() ? "default" : c.args[1]);
  }
}

// The holder must stay in scope during the run to keep the port taken. A failed bind is told by
// the error line alone, as the exit status is 0 here too.
TEST(SmsbenchConsole, PortInUseIsReported) {
  UdpPeer holder;  // already bound on 127.0.0.1
  BenchRun run = runBench({"-server_port", std::to_string(holder.port())});
  EXPECT_EQ(run.err, "Cannot bind port " + std::to_string(holder.port()) + "\n");
  EXPECT_EQ(run.status, 0);
}

TEST(SmsbenchConsole, CommandsAndLineEnds) {
  uint16_t port = FreeUdpPort();
  const std::vector<std::string> args = {"-server_port", std::to_string(port)};
  const std::string startup = startupLines(std::to_string(port), "localhost (127.0.0.1)", "10000");
  struct Case {
    const char* name;
    std::string input;
    // Each command that does not end the loop adds one prompt. "END" and end of input add none,
    // and whatever follows "END" is not read as a command.
    size_t promptsAfterStartup;
  };
  // In the fifth-prompt case the two empty lines, HELLO, RX and TX CBS each prompt once. For the
  // long lines, 78 x's are one unknown command; what remains is either "END", giving 1 prompt, or
  // just the line end, which counts as an empty line and gives 2.
  const std::vector<Case> cases = {
      {"end of input ends the loop", "", 0},
      {"END", "END\nRX ON\n", 0},
      {"end, any case", "eNd\n", 0},
      {"empty lines and unknown commands prompt again", "\n\nHELLO\nRX\nTX CBS\nend\n", 5},
      {"blanks and tabs around words", " \t END \t\n", 0},
      {"CR LF", "RX ON\r\nEND\r\n", 1},
      // 78 characters per read: the rest of a longer line is a command of its own.
      {"long line split", std::string(78, 'x') + "END\nRX ON\n", 1},
      {"exactly 78 characters", std::string(78, 'x') + "\nEND\n", 2},
  };
  for (const Case& c : cases) {
    BenchRun run = runBench(args, c.input);
    std::string expected = startup;
    for (size_t i = 0; i < c.promptsAfterStartup; ++i) expected += "\n>";
    EXPECT_EQ(run.out, expected) << c.name;
    EXPECT_EQ(run.status, 0) << c.name;
  }
}

}  // namespace
