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
#include "net/bluetooth/tests/milestone_lines.h"

namespace {

const std::chrono::milliseconds kRunLimit(120000);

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
  ExpectLinesInOrder(a->out(), kEchoServerLines, a->err());
  ExpectLinesInOrder(b->out(), kEchoClientLines, b->err());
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
