// The milestone: two emulator processes (vmrun) and the real btsim, all on loopback.
// Handset A offers an RFCOMM and an L2CAP echo service through the operator's session
// layer; handset B finds A by inquiry, its services by UUID, reads their records, sends
// 64 KB over each and checks the echo; cancels an inquiry and a search mid-way; asks the
// link manager and device manager. Application classes may not open Bluetooth URLs
// themselves, nor pass for the operator's package.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/bluetooth/tests/btsim_process.h"

namespace {

const std::chrono::milliseconds kRunLimit(120000);

// Each line must appear in the output, in order.
void expectLines(const std::string& out, const std::vector<std::string>& lines, const std::string& also) {
  std::size_t at = 0;
  for (const std::string& line : lines) {
    std::size_t found = out.find(line + "\n", at);
    EXPECT_NE(found, std::string::npos) << "missing \"" << line << "\" in:\n" << out << also;
    if (found != std::string::npos) at = found + line.size();
  }
}

class TwoHandsets : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("SIM_HOST");
    unsetenv("SIM_FRIENDLY_NAME");
  }
  // vmrun running the MIDlet class under the friendly name.
  std::unique_ptr<BenchProcess> handset(const std::string& name, const std::string& midlet, TempDir& dir) {
    setenv("SIM_FRIENDLY_NAME", name.c_str(), 1);
    return std::make_unique<BenchProcess>(
        VMRUN_PATH, std::vector<std::string>{"-heapsize", "4m", "-classpath", QUOR_BT_MILESTONE_CLASSES, midlet},
        dir.path());
  }
};

}  // namespace

TEST_F(TwoHandsets, FindEachOtherAndEchoOverRfcommAndL2cap) {
  BtsimProcess simulator(std::string(), false);
  ASSERT_GT(simulator.port(), 0) << simulator.process().err();
  setenv("SIM_HOST", simulator.simHost().c_str(), 1);
  TempDir dirA, dirB;
  std::unique_ptr<BenchProcess> a = handset("Handset A", "BtEchoServer", dirA);
  ASSERT_TRUE(a->waitOut("READY\n")) << a->out() << a->err();
  std::unique_ptr<BenchProcess> b = handset("Handset B", "BtEchoClient", dirB);
  EXPECT_EQ(b->waitExit(kRunLimit), 0) << b->out() << b->err();
  EXPECT_EQ(a->waitExit(kRunLimit), 0) << a->out() << a->err();
  const std::string l2capUuid = "10000001000800000805F9B34FB", rfcommUuid = "300001000800000805F9B34FB";
  expectLines(a->out(),
              {"discoverable true", "direct open refused", "spp url true", "withdrawn accept ended", "READY",
               "spp client 0B0D5E000002", "spp echoed 65536", "l2cap mtu receive 1024 transmit 512",
               "l2cap echoed 128", "DONE"},
              a->err());
  expectLines(b->out(),
              {"inquiry true", "found Handset A major 0x200 minor 0xc", "inquiry end 0", "handset A true", "cached 1",
               "preknown null", "search end 1 records 1", "name Echo SPP", "handle type 10",
               "protocols ((" + l2capUuid + ") (" + rfcommUuid + " 1))", "extra before true",
               "populate true extra 7", "search end 1 records 1", "protocols ((" + l2capUuid + " 4097))",
               "search end 4 records 0", "cancel search true", "search end 2 records 0",
               "found Handset A major 0x200 minor 0xc", "cancel true", "inquiry end 5 devices 1", "spp url btspp://0B0D5E000001:1;authenticate=false;encrypt=false;master=false",
               "spp echo 65536 same true", "authenticate true true", "encrypt true true", "authorized false",
               "l2cap url btl2cap://0B0D5E000001:1001;authenticate=false;encrypt=false;master=false",
               "l2cap mtu receive 1024 transmit 1024", "l2cap echo 65536 same true", "trusted false", "DONE"},
              b->err());
}

// An application's own class in the operator's Bluetooth package is refused at loading.
TEST_F(TwoHandsets, AnApplicationClassCannotPassForTheOperatorsPackage) {
  TempDir dir;
  BenchProcess run(VMRUN_PATH, {"-jar", QUOR_BT_SPOOF_JAR, "-heapsize", "2m", "SpoofMain"}, dir.path());
  run.waitExit(kRunLimit);
  std::string all = run.out() + run.err();
  EXPECT_NE(all.find("loading\n"), std::string::npos) << all;
  EXPECT_NE(all.find("Cannot load system package from Jar"), std::string::npos) << all;
  EXPECT_EQ(all.find("spoof opened"), std::string::npos) << all;
}
