// A whole test-kit run through the real platform main and application manager, headless,
// against a compatibility-test server of the test's own on loopback: launching the test
// kit's agent starts the series; the VM fetches each test application (asking again
// after a busy answer), runs it with its own descriptor, and starts again for the next,
// until the server has no more; the run then ends and the manager's menu comes back.
#include <string>

#include "ams/appbase/tests/platform_harness.h"
#include "ams/vmhost/tests/test_kit_server.h"

namespace {

using namespace platform_test;
using quor::TestKitServer;

class TestKitRunTest : public PlatformHarness {
 protected:
  bool consoleHas(const std::string& text) {
    return eventually([&] { return gui_.console().find(text) != std::string::npos; });
  }
};

TEST_F(TestKitRunTest, TheAgentRunsTheServersTestApplicationsOneAfterTheOther) {
  TestKitServer server;
  std::string base = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  std::string probe = hostFile(QUOR_TCK_PROBE_JAR);
  ASSERT_FALSE(probe.empty());
  auto testDescriptor = [&](const std::string& name) {
    return "MIDlet-Name: Probe " + name + "\r\nMIDlet-Vendor: Quor Tests\r\nMIDlet-Version: 1.0\r\n"
           "MIDlet-1: Probe, , TckProbe\r\nMIDlet-Jar-URL: " + base + "probe.jar\r\nMIDlet-Jar-Size: " +
           std::to_string(probe.size()) + "\r\nProbe-Name: " + name + "\r\n";
  };
  server.answers("/test/getNextApp.jad", {quor::ok(testDescriptor("one")), quor::ok(testDescriptor("two")),
                                          quor::kNotFound}, 1);
  server.answer("/probe.jar", quor::ok(probe));

  fs::create_directories(folder_ + "elsewhere");
  fs::copy(QUOR_TCK_AGENT_JAR, folder_ + "elsewhere/agent.jar");
  std::ofstream(folder_ + "elsewhere/agent.jad")
      << "MIDlet-1: Agent, , jp.co.dovra.midp.tck.TCK\nMIDlet-Name: Agent\nMIDlet-Vendor: Quor Tests\n"
         "MIDlet-Version: 1.0\nMicroEdition-Configuration: CLDC-1.1\nMicroEdition-Profile: MIDP-2.0\n"
         "MIDlet-Jar-URL: agent.jar\nmicroOmbrel-TckServer: " << base << "\n";
  host_.arguments = {"-direct", folder_ + "elsewhere/agent.jad", "-tck"};
  std::int32_t runs = NAppAmsFinishedRuns();
  VirtualPlatformThread* thread = powerOnDirect();
  ASSERT_TRUE(eventually([&] { return NAppAmsFinishedRuns() > runs; })) << gui_.console() << traces();
  EXPECT_EQ(gui_.console(), "test one ran\ntest two ran\n") << traces();
  EXPECT_EQ(NAppAmsLastRunResult(), 0) << "the series ends when the server has no more";
  EXPECT_EQ(server.requests(),
            (std::vector<std::string>{"/test/getNextApp.jad", "/test/getNextApp.jad", "/probe.jar",
                                      "/test/getNextApp.jad", "/probe.jar", "/test/getNextApp.jad"}));
  EXPECT_TRUE(menuAgain(0));
  EXPECT_TRUE(powerOff(thread));
}

}  // namespace
