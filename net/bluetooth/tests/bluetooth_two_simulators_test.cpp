// Two Bluetooth simulators on one machine, each with a server and a client handset
// (vmrun): their devices are numbered alike (the first is 0B0D5E000001 in both), yet
// each simulator's data ports lie on a base of its own, so both servers listen and each
// client reaches its own simulator's server, never the other's.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "net/bluetooth/tests/btsim_process.h"

namespace {

const std::chrono::milliseconds kRunLimit(60000);

struct World {
  const char* tag;
  std::unique_ptr<BtsimProcess> simulator;
  TempDir serverDir, clientDir;
  std::unique_ptr<BenchProcess> server, client;
};

std::unique_ptr<BenchProcess> handset(World& world, const std::string& name, std::vector<std::string> mainAndArgs,
                                      TempDir& dir) {
  setenv("SIM_HOST", world.simulator->simHost().c_str(), 1);
  setenv("SIM_FRIENDLY_NAME", name.c_str(), 1);
  std::vector<std::string> args = {"-heapsize", "2m", "-classpath", QUOR_BT_PEER_CLASSES};
  args.insert(args.end(), mainAndArgs.begin(), mainAndArgs.end());
  auto process = std::make_unique<BenchProcess>(VMRUN_PATH, args, dir.path());
  unsetenv("SIM_HOST");
  unsetenv("SIM_FRIENDLY_NAME");
  return process;
}

}  // namespace

TEST(TwoSimulators, EachClientReachesItsOwnSimulatorsServer) {
  World worlds[2];
  worlds[0].tag = "alpha";
  worlds[1].tag = "beta";
  for (World& w : worlds) {
    w.simulator = std::make_unique<BtsimProcess>(std::string(), false);
    ASSERT_GT(w.simulator->port(), 0) << w.simulator->process().err();
  }
  std::string bases[2];
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(worlds[i].simulator->process().waitOut("btsim: data ports at ")) << worlds[i].simulator->process().out();
    bases[i] = LineAfter(worlds[i].simulator->process().out(), "btsim: data ports at ");
  }
  EXPECT_NE(bases[0], bases[1]);
  for (World& w : worlds) w.server = handset(w, std::string("Server ") + w.tag, {"BtTaggedServer", w.tag}, w.serverDir);
  for (World& w : worlds) {
    SCOPED_TRACE(w.tag);
    ASSERT_TRUE(w.server->waitOut("READY\n", kRunLimit)) << w.server->out() << w.server->err();
    // Both servers are their simulator's first device, so their URLs are the same.
    EXPECT_NE(w.server->out().find("spp btspp://0B0D5E000001:1;"), std::string::npos) << w.server->out();
  }
  for (World& w : worlds) {
    std::string spp = "btspp://" + LineAfter(w.server->out(), "spp btspp://");
    std::string l2cap = "btl2cap://" + LineAfter(w.server->out(), "l2cap btl2cap://");
    w.client = handset(w, std::string("Client ") + w.tag, {"BtTaggedClient", spp, l2cap}, w.clientDir);
  }
  for (World& w : worlds) {
    SCOPED_TRACE(w.tag);
    EXPECT_EQ(w.client->waitExit(kRunLimit), 0) << w.client->out() << w.client->err();
    EXPECT_EQ(w.server->waitExit(kRunLimit), 0) << w.server->out() << w.server->err();
    EXPECT_NE(w.client->out().find(std::string("spp got ") + w.tag + "\n"), std::string::npos) << w.client->out();
    EXPECT_NE(w.client->out().find(std::string("l2cap got ") + w.tag + "\n"), std::string::npos) << w.client->out();
    EXPECT_NE(w.server->out().find("DONE\n"), std::string::npos) << w.server->out() << w.server->err();
  }
}
