// A whole test-kit run through the real platform main and application manager, headless,
// against a compatibility-test server of the test's own on loopback: launching the test
// kit's agent (MIDP or CLDC kind) starts the series; the VM fetches each test application
// (asking again after a busy answer), runs it (a MIDlet with its own descriptor, or the
// CLDC agent of the fetched archive), and starts again for the next, until the server has
// no more; the run then ends and the manager's menu comes back.
#include <string>

#include "ams/appbase/tests/platform_harness.h"
#include "vmhost/tests/test_kit_server.h"
#include "ams/appbase/tests/suite_descriptor.h"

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
  std::string probe = hostFile(QUOR_TCK_PROBE_JAR), cldcAgent = hostFile(QUOR_TCK_CLDC_JAR);
  ASSERT_FALSE(probe.empty());
  ASSERT_FALSE(cldcAgent.empty());
  struct Kind {
    const char* name;
    const char* agentClass;
    const char* request;
    const std::string* archive;
    const char* console;
  } kinds[] = {
      // MIDP: each test application runs as a MIDlet with its own descriptor.
      {"MIDP", "jp.co.dovra.midp.tck.TCK", "/test/getNextApp.jad", &probe, "test one ran\ntest two ran\n"},
      // CLDC: the test kit's agent from the fetched archive runs, with no arguments; the
      // run maps "socket" to the test kit's protocol first, so the networking module's own
      // registration is refused (its console line).
      {"CLDC", "jp.co.dovra.cldc.tck.TCK", "/test/getNextApp", &cldcAgent,
       "omGenericConnection: Error!! socket is already registered.\ncldc agent ran with 0 arguments\n"
       "omGenericConnection: Error!! socket is already registered.\ncldc agent ran with 0 arguments\n"},
  };
  fs::create_directories(folder_ + "elsewhere");
  fs::copy(QUOR_TCK_AGENT_JAR, folder_ + "elsewhere/agent.jar");
  for (const Kind& kind : kinds) {
    TestKitServer server;
    std::string base = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    auto testDescriptor = [&](const std::string& name) {
      return "MIDlet-Name: Probe " + name + "\r\nMIDlet-Vendor: Quor Tests\r\nMIDlet-Version: 1.0\r\n"
             "MIDlet-1: Probe, , TckProbe\r\nMIDlet-Jar-URL: " + base + "test.jar\r\nMIDlet-Jar-Size: " +
             std::to_string(kind.archive->size()) + "\r\nJAR-File-URL: " + base + "test.jar\r\n"
             "Main-Class: TckProbe\r\nProbe-Name: " + name + "\r\n";
    };
    server.answers(kind.request, {quor::ok(testDescriptor("one")), quor::ok(testDescriptor("two")), quor::kNotFound}, 1);
    server.answer("/test.jar", quor::ok(*kind.archive));
    std::string jad = folder_ + "elsewhere/agent_" + kind.name + ".jad";
    // One agent archive, whose manifest names it "Agent", with the kind's agent class.
    std::ofstream(jad) << "MIDlet-1: Agent, , " << kind.agentClass
                       << "\nMIDlet-Name: Agent\nMIDlet-Vendor: Quor Tests\nMIDlet-Version: 1.0\n"
                       << suite_fixture::InstallAttributes(folder_ + "elsewhere/agent.jar", "agent.jar")
                       << "microOmbrel-TckServer: " << base << "\n";
    host_.arguments = {"-direct", jad, "-tck"};
    gui_.clearConsole();
    std::int32_t runs = NAppAmsFinishedRuns();
    std::size_t menus = ams_.menuShown();
    VirtualPlatformThread* thread = powerOnDirect();
    ASSERT_TRUE(eventually([&] { return NAppAmsFinishedRuns() > runs; })) << kind.name << gui_.console() << traces();
    EXPECT_EQ(gui_.console(), kind.console) << kind.name << traces();
    EXPECT_EQ(NAppAmsLastRunResult(), 0) << "the series ends when the server has no more";
    EXPECT_EQ(server.requests(), (std::vector<std::string>{kind.request, kind.request, "/test.jar", kind.request,
                                                           "/test.jar", kind.request}))
        << kind.name;
    EXPECT_TRUE(menuAgain(menus)) << kind.name;
    EXPECT_TRUE(powerOff(thread)) << kind.name;
  }
}

}  // namespace
