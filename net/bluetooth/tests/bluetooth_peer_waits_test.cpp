// Every Bluetooth wait ends when the simulator dies, stalls or cannot be reached: vmrun
// runs small programs against the real btsim, killed by its process id in the middle of
// an accept, a connect or an inquiry, and against a stand-in simulator on Python's
// XML-RPC server that never answers a method or names a session port where nothing
// listens. No thread spins meanwhile (CPU time from /proc) and the logs stay small.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/bluetooth/tests/btsim_process.h"

namespace {

using std::chrono::milliseconds;

const milliseconds kEndLimit(15000);

// User plus system CPU seconds of a process so far.
double cpuSeconds(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// CPU seconds the process uses over `span`.
double cpuOver(int pid, milliseconds span) {
  double before = cpuSeconds(pid);
  std::this_thread::sleep_for(span);
  return cpuSeconds(pid) - before;
}

class PeerWaits : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("SIM_HOST");
    unsetenv("SIM_FRIENDLY_NAME");
  }
  std::unique_ptr<BenchProcess> vmrun(const std::string& name, std::vector<std::string> mainAndArgs, TempDir& dir) {
    setenv("SIM_FRIENDLY_NAME", name.c_str(), 1);
    std::vector<std::string> args = {"-heapsize", "2m", "-classpath", QUOR_BT_PEER_CLASSES};
    args.insert(args.end(), mainAndArgs.begin(), mainAndArgs.end());
    return std::make_unique<BenchProcess>(VMRUN_PATH, args, dir.path());
  }
  // The stand-in simulator in the mode given; its port once it listens.
  std::unique_ptr<BenchProcess> fakeSimulator(std::vector<std::string> args, TempDir& dir, int* port) {
    args.insert(args.begin(), QUOR_FAKE_SIMULATOR);
    auto fake = std::make_unique<BenchProcess>("/usr/bin/python3", args, dir.path());
    *port = fake->waitOut("\n") ? std::atoi(LineAfter(fake->out(), "port ").c_str()) : 0;
    return fake;
  }
  static void killNow(BenchProcess& process) { kill(process.pid(), SIGKILL); }
};

}  // namespace

// The server's accept fails within seconds and without spinning; a client that connects
// afterwards into the server's data port gets an exception instead of waiting for ever.
TEST_F(PeerWaits, AcceptAndConnectEndWhenTheSimulatorIsKilled) {
  BtsimProcess simulator(std::string(), false);
  ASSERT_GT(simulator.port(), 0) << simulator.process().err();
  setenv("SIM_HOST", simulator.simHost().c_str(), 1);
  TempDir serverDir, clientDir;
  auto server = vmrun("Server", {"BtAcceptWhileSimulatorDies", "20000"}, serverDir);
  ASSERT_TRUE(server->waitOut("READY\n", kEndLimit)) << server->out() << server->err();
  std::string url = LineAfter(server->out(), "url ");
  ASSERT_EQ(url.rfind("btl2cap://", 0), 0u) << server->out();
  auto client = vmrun("Client", {"BtConnectWhileSimulatorDies", url, "1500"}, clientDir);
  ASSERT_TRUE(client->waitOut("CLIENT READY\n", kEndLimit)) << client->out() << client->err();
  killNow(simulator.process());
  EXPECT_LT(cpuOver(server->pid(), milliseconds(3000)), 0.5) << "the accept spins";
  EXPECT_TRUE(server->waitOut("accept ended java.io.IOException\n", kEndLimit)) << server->out();
  EXPECT_TRUE(client->waitOut("connect ended javax.bluetooth.BluetoothConnectionException\n", kEndLimit))
      << client->out() << client->err();
  EXPECT_LT(server->out().size() + server->err().size(), 16u * 1024) << server->err().substr(0, 2000);
  EXPECT_LT(client->out().size() + client->err().size(), 16u * 1024) << client->err().substr(0, 2000);
  EXPECT_EQ(client->waitExit(kEndLimit), 0);
}

namespace {

struct DiscoveryCase {
  const char* name;
  const char* what;         // "inquiry" or "search"
  const char* simulator;    // "btsim killed before", "btsim killed during", or a fake mode
  std::vector<const char*> expected;
};

const DiscoveryCase kDiscoveryCases[] = {
    {"InquiryWithTheSessionPortUnreachable", "inquiry", "deadport",
     {"inquiry true", "inquiry end 7", "again true", "again end 7", "DONE"}},
    {"InquiryTheSimulatorWillNotStart", "inquiry", "stall",
     {"inquiry true", "inquiry end 7", "again true", "again end 7", "DONE"}},
    {"InquiryAfterTheSimulatorDied", "inquiry", "btsim killed before",
     {"inquiry true", "inquiry end 7", "again true", "again end 7", "DONE"}},
    {"InquiryWhileTheSimulatorDies", "inquiry", "btsim killed during",
     {"inquiry true", "inquiry end 7", "again true", "again end 7", "DONE"}},
    {"SearchWithTheSessionPortUnreachable", "search", "deadport", {"search end 3", "DONE"}},
    {"SearchAfterTheSimulatorDied", "search", "btsim killed before", {"search end 3", "DONE"}},
};

// Discoverable devices enough for an inquiry of some seconds (200 ms apart).
std::string manyDevices() {
  std::string config;
  char line[64];
  for (int i = 1; i <= 40; ++i) {
    std::snprintf(line, sizeof line, "device 0B0D5E1000%02X 0x040680 Printer%d\n", i, i);
    config += line;
  }
  return config;
}

}  // namespace

// The inquiry completes with INQUIRY_ERROR (7), the search with SERVICE_SEARCH_ERROR (3);
// a new inquiry may start after it, and the run ends when main returns.
TEST_F(PeerWaits, InquiryAndSearchCompleteWithAnErrorWhenTheSimulatorCannotBeReached) {
  for (const DiscoveryCase& c : kDiscoveryCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string mode = c.simulator;
    bool killed = mode.rfind("btsim", 0) == 0;
    std::unique_ptr<BtsimProcess> simulator;
    std::unique_ptr<BenchProcess> fake;
    if (killed) {
      simulator = std::make_unique<BtsimProcess>(manyDevices(), false);
      ASSERT_GT(simulator->port(), 0);
      setenv("SIM_HOST", simulator->simHost().c_str(), 1);
    } else {
      int port = 0;
      fake = fakeSimulator({mode}, dir, &port);
      ASSERT_GT(port, 0) << fake->err();
      setenv("SIM_HOST", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
    }
    auto run = vmrun("Finder", {"BtDiscoveryWithoutSimulator", c.what, killed ? "1000" : "0"}, dir);
    if (killed) {
      ASSERT_TRUE(run->waitOut(mode == "btsim killed before" ? "STACK READY\n" : "STARTED\n", kEndLimit))
          << run->out() << run->err();
      killNow(simulator->process());
    }
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run->waitExit(milliseconds(30000)), 0) << run->out() << run->err();
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(25000));
    std::size_t at = 0;
    for (const char* line : c.expected) {
      std::size_t found = run->out().find(std::string(line) + "\n", at);
      EXPECT_NE(found, std::string::npos) << line << "\n" << run->out();
      if (found != std::string::npos) at = found;
    }
    EXPECT_LT(run->out().size() + run->err().size(), 16u * 1024) << run->err().substr(0, 2000);
  }
}

namespace {

struct SilentCase {
  const char* question;  // the argument of BtGetterOnASilentSimulator
  const char* stalled;   // the method the stand-in never answers
  const char* call;      // its call as the stand-in prints it
};

const SilentCase kSilentCases[] = {
    {"discoverable", ".getDiscoverable", "call L.getDiscoverable\n"},
    {"securitymode", ".getSecurityMode", "call dovra/DeviceManager.getSecurityMode\n"},
    {"listenspp", ".listenSPP", "call dovra/ConnectionManager.listenSPP\n"},
    {"listenl2cap", ".listenL2CAP", "call dovra/ConnectionManager.listenL2CAP\n"},
    {"listenspp", ".createRecord", "call dovra/ServiceDatabase.createRecord\n"},
    {"mtu", ".getTransmitMTU", "call C.getTransmitMTU\n"},
};

std::size_t ticks(const std::string& out) {
  std::size_t count = 0;
  for (std::size_t at = 0; (at = out.find("tick ", at)) != std::string::npos; ++at) ++count;
  return count;
}

}  // namespace

// A question that the simulator never answers holds only its own thread: another
// thread's ticks go on, the name and address come from the start-up, and SIGTERM ends
// the run.
TEST_F(PeerWaits, ASilentSimulatorHoldsOnlyTheAskingThreadAndAKillEndsTheRun) {
  for (const SilentCase& c : kSilentCases) {
    SCOPED_TRACE(c.stalled);
    TempDir dir;
    int port = 0;
    auto fake = fakeSimulator({"stall", c.stalled}, dir, &port);
    ASSERT_GT(port, 0) << fake->err();
    setenv("SIM_HOST", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
    ASSERT_TRUE(fake->waitOutCount("\n", 2, kEndLimit)) << fake->out();
    std::string url = LineAfter(fake->out(), "url ");
    auto run = vmrun("Asker", {"BtGetterOnASilentSimulator", c.question, url}, dir);
    ASSERT_TRUE(run->waitOut("ASKING\n", kEndLimit)) << run->out() << run->err();
    EXPECT_NE(run->out().find("name Fake address 0B0D5E0000AA\n"), std::string::npos) << run->out();
    ASSERT_TRUE(fake->waitOut(c.call, kEndLimit)) << fake->out() << run->out() << run->err();
    std::size_t ticksBefore = ticks(run->out());
    std::this_thread::sleep_for(milliseconds(2000));
    EXPECT_GE(ticks(run->out()) - ticksBefore, 10u) << "other threads stopped while the question waited";
    kill(run->pid(), SIGTERM);
    EXPECT_EQ(run->waitExit(milliseconds(5000)), 245)
        << run->out().substr(run->out().size() > 500 ? run->out().size() - 500 : 0);
  }
}
