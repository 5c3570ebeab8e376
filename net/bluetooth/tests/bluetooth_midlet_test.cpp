// The milestone in vmrun: a MIDlet reads and sets the handset's Bluetooth device, every
// answer coming from the real btsim started on a free loopback port; without a
// simulator it gets BluetoothStateException at once; a simulator's faults reach it as
// the values of a failed call.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/bluetooth/tests/btsim_process.h"

namespace {

const std::chrono::milliseconds kRunLimit(60000);

std::vector<std::string> midletArgs() {
  return {"-heapsize", "2m", "-classpath", QUOR_BT_MIDLET_CLASSES, "BluetoothMidlet"};
}

// Runs the MIDlet to its end and checks that each line appears in its output, in order.
void expectLines(BenchProcess& run, const std::vector<std::string>& lines) {
  EXPECT_EQ(run.waitExit(kRunLimit), 0) << run.out() << run.err();
  std::string out = run.out();
  std::size_t at = 0;
  for (const std::string& line : lines) {
    std::size_t found = out.find(line + "\n", at);
    EXPECT_NE(found, std::string::npos) << "missing \"" << line << "\" in:\n" << out << run.err();
    if (found != std::string::npos) at = found + line.size();
  }
}

class BluetoothMidletTest : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("SIM_HOST");
    unsetenv("SIM_FRIENDLY_NAME");
    unsetenv("SIM_XML_VERBOSE");
  }
};

}  // namespace

TEST_F(BluetoothMidletTest, TheLocalDeviceIsTheSimulators) {
  BtsimProcess simulator;
  ASSERT_GT(simulator.port(), 0) << simulator.process().err();
  setenv("SIM_HOST", simulator.simHost().c_str(), 1);
  setenv("SIM_FRIENDLY_NAME", "Handset One", 1);
  TempDir dir;
  BenchProcess run(VMRUN_PATH, midletArgs(), dir.path());
  expectLines(run, {"same device true", "name Handset One", "address 0B0D5E000001",
                    "class major 0x200 minor 0xC services 0x500000", "discoverable 0x0", "set general true",
                    "discoverable 0x9E8B33", "set none true", "discoverable 0x0", "mode 5 refused", "power true",
                    "bytes 11 22 33 44 55 66", "range 0 refused", "range 1 refused", "range 2 refused",
                    "range 3 refused", "DONE"});
  // The simulator saw the device join under its name and leave at the VM's end.
  EXPECT_TRUE(simulator.process().waitOut("btsim: device 0B0D5E000001 \"Handset One\" joined\n"));
  EXPECT_TRUE(simulator.process().waitOut("call dovra/DeviceManager.shutdown from 0B0D5E000001"));
}

TEST_F(BluetoothMidletTest, WithoutAFriendlyNameTheDeviceIsCalledClientAndTheTraceShowsTheExchange) {
  BtsimProcess simulator;
  ASSERT_GT(simulator.port(), 0);
  setenv("SIM_HOST", simulator.simHost().c_str(), 1);
  setenv("SIM_XML_VERBOSE", "5", 1);
  TempDir dir;
  BenchProcess run(VMRUN_PATH, midletArgs(), dir.path());
  expectLines(run, {"name client", "DONE"});
  std::string out = run.out();
  for (const char* line :
       {"XmlRpcClient new client: host 127.0.0.1, port ",
        "XmlRpcClient::execute: method DiscoveryService.launchSurrogateVStack (_connectionState 0).",
        "<methodCall><methodName>DiscoveryService.launchSurrogateVStack</methodName>\r\n<params><param><value>client"
        "</value></param></params></methodCall>",
        "XmlRpcClient::execute: method btsim/LocalDevice/0B0D5E000001.getFriendlyName completed.",
        "<methodResponse><params><param><value>client</value></param></params></methodResponse>"})
    EXPECT_NE(out.find(line), std::string::npos) << "missing \"" << line << "\" in:\n" << out;
}

TEST_F(BluetoothMidletTest, WithoutASimulatorTheStackDoesNotStart) {
  int port;
  {
    BtsimProcess gone(std::string(), false);
    port = gone.port();
  }
  setenv("SIM_HOST", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
  TempDir dir;
  auto start = std::chrono::steady_clock::now();
  BenchProcess run(VMRUN_PATH, midletArgs(), dir.path());
  expectLines(run, {"BluetoothStateException error contacting Simulator", "DONE"});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  // An unresolvable host fails the same way.
  setenv("SIM_HOST", "no-such-host.invalid", 1);
  BenchProcess unresolved(VMRUN_PATH, midletArgs(), dir.path());
  expectLines(unresolved, {"BluetoothStateException error contacting Simulator", "DONE"});
}

TEST_F(BluetoothMidletTest, FaultsReachTheMidletAsFailedAnswers) {
  // faultString on the bootstrap stops the stack; a fault of a getter makes its answer
  // missing (null) and a refused mode change reads as false, whichever form the fault has.
  BtsimProcess refusing("fault DiscoveryService.launchSurrogateVStack 7 faultString full\n");
  ASSERT_GT(refusing.port(), 0);
  setenv("SIM_HOST", refusing.simHost().c_str(), 1);
  TempDir dir;
  BenchProcess refused(VMRUN_PATH, midletArgs(), dir.path());
  expectLines(refused, {"BluetoothStateException error contacting Simulator", "DONE"});

  BtsimProcess faulting(
      "fault .getFriendlyName 5 faultString x\n"
      "fault .getBluetoothAddress 9 faultClass javax.bluetooth.BluetoothStateException\n"
      "fault .setDiscoverable 3 faultString busy\n");
  ASSERT_GT(faulting.port(), 0);
  setenv("SIM_HOST", faulting.simHost().c_str(), 1);
  BenchProcess run(VMRUN_PATH, midletArgs(), dir.path());
  // The start-up reads the name and the address, so their faults come first.
  expectLines(run, {"fault x code 5", "fault javax.bluetooth.BluetoothStateException code 9", "name null",
                    "address null", "class major 0x200 minor 0xC services 0x500000", "fault busy code 3",
                    "set general false", "DONE"});
}
