// btsim as a developer runs it: its help, its configuration file's complaints, and its
// answers as Python's own XML-RPC client reads them; a broken request costs only its
// connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "net/bluetooth/tests/btsim_process.h"
#include "tools/btsim/sim_server.h"

namespace {

const std::chrono::milliseconds kLimit(20000);

void expectIn(const std::string& text, const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    EXPECT_NE(text.find(line), std::string::npos) << "missing \"" << line << "\" in:\n" << text;
}

// Sends bytes to the port and reads until the simulator closes the connection.
std::string exchange(int port, const std::string& bytes) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  timeval limit{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::string got;
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return got;
}

}  // namespace

TEST(Btsim, HelpNamesItsOptionsAndHowToReachIt) {
  TempDir dir;
  BenchProcess help(BTSIM_PATH, {"--help"}, dir.path());
  EXPECT_EQ(help.waitExit(kLimit), 0);
  expectIn(help.out(), {"usage: btsim", "--port N", "--address A", "--config FILE", "device ADDRESS CLASS NAME",
                        "fault METHOD CODE faultString|faultClass TEXT", "--verbose", "SIM_HOST", "HOST:PORT"});
  BenchProcess wrong(BTSIM_PATH, {"--frob"}, dir.path());
  EXPECT_EQ(wrong.waitExit(kLimit), 2);
  expectIn(wrong.err(), {"btsim: unknown option --frob", "usage: btsim"});
}

TEST(Btsim, ConfigurationLinesAreCheckedOneByOne) {
  struct Case {
    const char* text;
    const char* complaint;
  } cases[] = {
      {"device 0B0D5E10000 0x1 Short\n", "line 1: the address must be 12 hexadecimal digits"},
      {"# a comment\n\ndevice 0B0D5E100001 0x1000000 Big\n", "line 3: the class of device must be a 24-bit number"},
      {"device 0B0D5E100001 0x1\n", "line 1: device needs a name"},
      {"device 0B0D5E100001 1 A\ndevice 0b0d5e100001 2 B\n", "line 2: address 0B0D5E100001 is given twice"},
      {"fault .getFriendlyName five faultString x\n", "line 1: fault needs METHOD CODE faultString|faultClass TEXT"},
      {"printer 0B0D5E100001\n", "line 1: unknown keyword printer"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("bad.conf", c.text);
    BenchProcess run(BTSIM_PATH, {"--port", "0", "--config", dir.path() + "/bad.conf"}, dir.path());
    EXPECT_EQ(run.waitExit(kLimit), 2) << c.text;
    EXPECT_NE(run.err().find(c.complaint), std::string::npos) << run.err();
  }
}

TEST(Btsim, PythonsXmlRpcClientReadsItsAnswers) {
  BtsimProcess simulator("device 0B0D5E100001 0x040680 Office Printer\n", false);
  ASSERT_GT(simulator.port(), 0) << simulator.process().err();
  EXPECT_TRUE(simulator.process().waitOut("btsim: device 0B0D5E100001 \"Office Printer\" (scripted)\n"));
  TempDir dir;
  BenchProcess peer("/usr/bin/python3", {BTSIM_PEER_SCRIPT, std::to_string(simulator.port())}, dir.path());
  EXPECT_EQ(peer.waitExit(kLimit), 0) << peer.err();
  expectIn(peer.out(), {"session port True\n", "name Py & Co\n", "address 0B0D5E000001\n",
                        "class [('majorDeviceClass', 512), ('minorDeviceClass', 12), ('serviceClass', 5242880)]\n",
                        "set 0x9E8B33 True\n", "set 5 False\n", "discoverable 0x9e8b33\n", "agent True\n",
                        "remote name Office Printer\n", "preknown 0 []\n", "fault 1 no device 000000000000\n",
                        "fault -1 dovra/ServiceDiscovery.frob: not supported by this simulator\n",
                        "getFriendlyName answered\n", "registered True\n", "found 1\n", "ids [0, 1, 256, 512]\n",
                        "name [('type', 32), ('value', 'Echo')]\n", "0x0200 [('type', 9), ('value', 7)]\n",
                        "shutdown True\n",
                        "after shutdown -1 this device has shut down\n"});
  EXPECT_TRUE(simulator.process().waitOut("btsim: device 0B0D5E000001 \"Py & Co\" joined\n"));
}

// When the suite runs many tests at once, the simulators of the others may hold every
// block of data ports: a test's simulator then waits for one to be given back instead of
// failing at once (as it did, one run in a few, when nine simulators were running).
TEST(Btsim, ATestsSimulatorWaitsForAFreeBlockOfDataPorts) {
  std::vector<int> held;  // each base bound without address reuse, as a simulator claims it
  for (int base : kSimDataPortBases) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(base));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) {
      held.push_back(fd);
    } else {
      close(fd);  // another simulator holds it: just as taken
    }
  }
  std::thread release([&held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    for (int fd : held) close(fd);
  });
  BtsimProcess simulator(std::string(), false);
  release.join();
  ASSERT_GT(simulator.port(), 0) << simulator.process().err();
  EXPECT_TRUE(simulator.process().waitOut("btsim: data ports at ")) << simulator.process().out();
}

// Python's ServerProxy keeps its connection alive: a second launch on it is a second
// device beside the first, and both leave when the connection closes.
TEST(Btsim, TwoLaunchesOnOneKeptConnectionAreTwoDevices) {
  BtsimProcess simulator(std::string(), false);
  ASSERT_GT(simulator.port(), 0);
  TempDir dir;
  BenchProcess peer("/usr/bin/python3", {BTSIM_TWO_LAUNCHES_SCRIPT, std::to_string(simulator.port())}, dir.path());
  EXPECT_EQ(peer.waitExit(kLimit), 0) << peer.err();
  expectIn(peer.out(), {"device One 0B0D5E000001\n", "device Two 0B0D5E000002\n"});
  EXPECT_TRUE(simulator.process().waitOut("btsim: device 0B0D5E000001 left\n"));
  EXPECT_TRUE(simulator.process().waitOut("btsim: device 0B0D5E000002 left\n"));
}

// A request that cannot be framed gets 400 and its connection closes; one whose body is
// no readable methodCall (a value kind the protocol lacks, no methodName) gets a fault
// and the connection serves on (the GET sent after it then ends it with 400).
TEST(Btsim, UnreadableRequestsAreAnsweredNotDropped) {
  BtsimProcess simulator(std::string(), false);
  ASSERT_GT(simulator.port(), 0);
  auto post = [](const std::string& body) {
    return "POST /RPC2 HTTP/1.1\r\nContent-length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  const std::string kBadRequest = "HTTP/1.1 400 Bad Request\r\n", kGet = "GET /RPC2 HTTP/1.1\r\n\r\n";
  struct Case {
    const char* what;
    std::string request;
    bool fault;  // a fault first, then the GET's 400
  } cases[] = {
      {"a length past the limit", "POST /RPC2 HTTP/1.1\r\nContent-length: 99999999999\r\n\r\n", false},
      {"no length", "POST /RPC2 HTTP/1.1\r\n\r\n<methodCall/>", false},
      {"a GET", "GET /RPC2 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", false},
      {"no XML-RPC", post("not xml-rpc.") + kGet, true},
      {"a <nil/> parameter",
       post("<methodCall><methodName>x</methodName><params><param><value><nil/></value></param></params>"
            "</methodCall>") + kGet,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string got = exchange(simulator.port(), c.request);
    if (c.fault) {
      EXPECT_EQ(got.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << got;
      EXPECT_NE(got.find("<name>faultCode</name><value><i4>-1</i4>"), std::string::npos) << got;
      EXPECT_NE(got.find(kBadRequest), std::string::npos) << got;
    } else {
      EXPECT_EQ(got.rfind(kBadRequest, 0), 0u) << got;
    }
  }
  std::string body =
      "<?xml version=\"1.0\"?><methodCall><methodName>DiscoveryService.launchSurrogateVStack</methodName>"
      "<params><param><value>A</value></param></params></methodCall>";
  std::string request = "POST /RPC2 HTTP/1.1\r\nContent-length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<std::uint16_t>(simulator.port()));
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  EXPECT_TRUE(simulator.process().waitOut("btsim: device 0B0D5E000001 \"A\" joined\n"));
  close(fd);  // the bootstrap connection ends: so does the device
  EXPECT_TRUE(simulator.process().waitOut("btsim: device 0B0D5E000001 left\n"));
}
