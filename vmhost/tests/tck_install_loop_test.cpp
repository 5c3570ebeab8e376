// The application manager's own test-kit loop ("-tck_outer_loop") through the real
// platform main and manager, headless, against a compatibility-test server of the test's
// own on loopback: launching the test kit's agent starts a series in which the manager
// fetches each test descriptor, installs the test application over the air (its archive
// from the archive URL the descriptor names), runs it from the installed copy and
// uninstalls it, until the server has no more; every step that fails ends the series
// with its own diagnostic line and the run result -1.
#include <set>
#include <string>
#include <vector>

#include "ams/appbase/tests/platform_harness.h"
#include "archive/tests/zip_builder.h"
#include "vmhost/tests/test_kit_server.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

using namespace platform_test;
using quor::TestKitServer;

constexpr const char* kDescriptorRequest = "/test/getNextApp.jad";
constexpr const char* kNoDescriptor = "--- Failed to get descriptor file from TCK server.\n";
constexpr const char* kInstallFailed = "--- Failed to install test application.\n";
constexpr const char* kTooLong = "--- Downloaded JAR files is too long for TCK JAR buffer.\n";
constexpr const char* kTerminated = "--- Terminated TCK due to an error.\n";

// An archive as a web server hands it out for an installation.
std::string archiveAnswer(const std::string& jar) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/java-archive\r\nContent-Length: " +
         std::to_string(jar.size()) + "\r\n\r\n" + jar;
}

class TestKitLoopTest : public PlatformHarness {
 protected:
  void SetUp() override {
    PlatformHarness::SetUp();
    probeClass_ = hostFile(QUOR_TCK_OTA_PROBE_CLASS);
    fs::create_directories(folder_ + "elsewhere");
    fs::copy(QUOR_TCK_AGENT_JAR, folder_ + "elsewhere/agent.jar");
  }

  // The archive of test application "Probe <name>": its manifest, the probe class and, for
  // a larger archive, a stored entry of padding bytes.
  std::string probeJar(const std::string& name, std::size_t padding = 0) {
    quor::testing::ZipLayout layout;
    layout.entries.push_back({"META-INF/MANIFEST.MF",
                              quor::testing::manifestText({"Manifest-Version: 1.0", "MIDlet-Name: Probe " + name,
                                                           "MIDlet-Vendor: Quor Tests", "MIDlet-Version: 1.0",
                                                           "MIDlet-1: Probe, , TckOtaProbe",
                                                           "MicroEdition-Configuration: CLDC-1.1",
                                                           "MicroEdition-Profile: MIDP-2.0"})});
    layout.entries.push_back({"TckOtaProbe.class", probeClass_});
    if (padding > 0) {
      std::string bytes(padding, '\0');
      for (std::size_t i = 0; i < padding; ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
      layout.entries.push_back({"padding.bin", bytes});
    }
    std::vector<std::uint8_t> zip = quor::testing::buildZip(layout);
    return std::string(zip.begin(), zip.end());
  }
  // The server's test descriptor of that application, its archive at /<archive>.
  std::string testDescriptor(const TestKitServer& server, const std::string& name, const std::string& archive,
                             std::size_t jarSize, const std::string& extra = "") {
    return "MIDlet-Name: Probe " + name + "\r\nMIDlet-Vendor: Quor Tests\r\nMIDlet-Version: 1.0\r\n"
           "MIDlet-1: Probe, , TckOtaProbe\r\nMicroEdition-Configuration: CLDC-1.1\r\n"
           "MicroEdition-Profile: MIDP-2.0\r\nMIDlet-Jar-URL: " + base(server) + archive + "\r\n"
           "MIDlet-Jar-Size: " + std::to_string(jarSize) + "\r\nProbe-Name: " + name + "\r\n" + extra;
  }
  static std::string base(const TestKitServer& server) {
    return "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  }

  // Powers on with the agent given on the command line, its descriptor naming the server.
  VirtualPlatformThread* startSeries(const TestKitServer& server, const std::vector<std::string>& extra = {},
                                     const std::string& namedServer = "") {
    std::string jad = folder_ + "elsewhere/agent.jad";
    std::ofstream(jad) << "MIDlet-1: Agent, , jp.co.dovra.midp.tck.TCK\nMIDlet-Name: Agent\nMIDlet-Vendor: Quor Tests\n"
                          "MIDlet-Version: 1.0\n"
                       << suite_fixture::InstallAttributes(folder_ + "elsewhere/agent.jar", "agent.jar")
                       << "microOmbrel-TckServer: "
                       << (namedServer.empty() ? base(server) : namedServer) << "\n";
    host_.arguments = {"-direct", jad, "-tck_outer_loop", "-tck_midp20_ota"};
    host_.arguments.insert(host_.arguments.end(), extra.begin(), extra.end());
    gui_.clearConsole();
    clearTraces();
    runs_ = NAppAmsFinishedRuns();
    menus_ = ams_.menuShown();
    return powerOnDirect();
  }
  bool seriesEnded() { return eventually([&] { return NAppAmsFinishedRuns() > runs_; }); }
  bool consoleHas(const std::string& text) {
    return eventually([&] { return gui_.console().find(text) != std::string::npos; });
  }

  // The files of the test applications in the application folder (their names carry the
  // application's name), and the names of the installed applications.
  std::set<std::string> probeFiles() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_ + "sapp")) {
      std::string name = entry.path().filename().string();
      if (name.find("Probe ") != std::string::npos) names.insert(name);
    }
    return names;
  }
  std::vector<std::string> installed() {
    std::vector<std::string> names;
    std::string db = file("_MIDletDB");
    for (std::size_t at = 0; at + kMidletRecordSize <= db.size(); at += kMidletRecordSize) {
      NAppMidletRecord r{};
      NAppMidletRecordDecode(reinterpret_cast<const unsigned char*>(db.data() + at), &r);
      names.push_back(NAppMidletRecordText(r.name, r.nameLength));
    }
    return names;
  }

  std::string probeClass_;
  std::int32_t runs_ = 0;
  std::size_t menus_ = 0;
};

TEST_F(TestKitLoopTest, EachTestApplicationIsInstalledRunFromItsCopyAndUninstalled) {
  ASSERT_FALSE(probeClass_.empty());
  TestKitServer server;
  std::string one = probeJar("one"), two = probeJar("two");
  // The second is signed: in the test kit's OTA mode it installs in the trusted domain
  // and runs with that domain's permission tables.
  server.answers(kDescriptorRequest,
                 {quor::ok(testDescriptor(server, "one", "one.jar", one.size())),
                  quor::ok(testDescriptor(server, "two", "two.jar", two.size(), "MIDlet-Jar-RSA-SHA1: c2lnbmVk\r\n")),
                  quor::kNotFound});
  server.answer("/one.jar", archiveAnswer(one));
  server.answer("/two.jar", archiveAnswer(two));
  VirtualPlatformThread* thread = startSeries(server);
  ASSERT_TRUE(seriesEnded()) << gui_.console() << traces();
  // Each ran with its own descriptor's property, from the copy the installer stored.
  EXPECT_EQ(gui_.console(), "test one ran\ntest two ran\n") << traces();
  EXPECT_EQ(server.requests(), (std::vector<std::string>{kDescriptorRequest, "/one.jar", kDescriptorRequest,
                                                         "/two.jar", kDescriptorRequest}));
  // The server's "no more" ends the series as a failed fetch does.
  EXPECT_NE(traces().find(std::string(kNoDescriptor) + kTerminated), std::string::npos) << traces();
  EXPECT_EQ(traces().find(kInstallFailed), std::string::npos) << traces();
  EXPECT_EQ(NAppAmsLastRunResult(), -1);
  // Both test applications are gone again: records, copies, record stores, check files.
  EXPECT_EQ(installed(), std::vector<std::string>{"Agent"});
  EXPECT_EQ(probeFiles(), std::set<std::string>{});
  EXPECT_TRUE(menuAgain(menus_));
  EXPECT_TRUE(powerOff(thread));
}

TEST_F(TestKitLoopTest, TheServerOfTckHostAmongTheVmParametersComesBeforeTheDescriptors) {
  ASSERT_FALSE(probeClass_.empty());
  TestKitServer server;
  std::string six = probeJar("six");
  server.answers(kDescriptorRequest, {quor::ok(testDescriptor(server, "six", "six.jar", six.size())), quor::kNotFound});
  server.answer("/six.jar", archiveAnswer(six));
  // The agent's descriptor names a server that nobody answers on.
  VirtualPlatformThread* thread =
      startSeries(server, {"-vmparam", "-tck_host", "-vmparam", base(server)}, "http://127.0.0.1:1/");
  ASSERT_TRUE(seriesEnded()) << gui_.console() << traces();
  EXPECT_EQ(gui_.console(), "test six ran\n") << traces();
  EXPECT_EQ(server.requests(), (std::vector<std::string>{kDescriptorRequest, "/six.jar", kDescriptorRequest}));
  EXPECT_EQ(installed(), std::vector<std::string>{"Agent"});
  EXPECT_TRUE(menuAgain(menus_));
  EXPECT_TRUE(powerOff(thread));
}

// Outside the test kit the installer refuses a descriptor that leaves the configuration
// and the profile to its archive; the test kit's own applications are taken as they come,
// so this one installs with its archive's manifest and runs.
TEST_F(TestKitLoopTest, ATestDescriptorThatLeavesConfigurationAndProfileToItsArchiveIsInstalledAndRun) {
  ASSERT_FALSE(probeClass_.empty());
  TestKitServer server;
  std::string seven = probeJar("seven");
  std::string descriptor = "MIDlet-Name: Probe seven\r\nMIDlet-Vendor: Quor Tests\r\nMIDlet-Version: 1.0\r\n"
                           "MIDlet-1: Probe, , TckOtaProbe\r\nMIDlet-Jar-URL: " + base(server) + "seven.jar\r\nMIDlet-Jar-Size: " +
                           std::to_string(seven.size()) + "\r\nProbe-Name: seven\r\n";
  server.answers(kDescriptorRequest, {quor::ok(descriptor), quor::kNotFound});
  server.answer("/seven.jar", archiveAnswer(seven));
  VirtualPlatformThread* thread = startSeries(server);
  ASSERT_TRUE(seriesEnded()) << gui_.console() << traces();
  EXPECT_EQ(gui_.console(), "test seven ran\n") << traces();
  EXPECT_EQ(traces().find(kInstallFailed), std::string::npos) << traces();
  EXPECT_EQ(traces().find("###[AMS Install Error]"), std::string::npos) << traces();
  EXPECT_EQ(installed(), std::vector<std::string>{"Agent"});
  EXPECT_TRUE(menuAgain(menus_));
  EXPECT_TRUE(powerOff(thread));
}

TEST_F(TestKitLoopTest, TheManagersStopEndsTheSeriesAfterTheRunningTest) {
  ASSERT_FALSE(probeClass_.empty());
  TestKitServer server;
  std::string three = probeJar("three");
  // The server would go on handing out tests: only the stop ends this series.
  server.answer(kDescriptorRequest, quor::ok(testDescriptor(server, "three", "three.jar", three.size(),
                                                            "Probe-Stays: yes\r\n")));
  server.answer("/three.jar", archiveAnswer(three));
  VirtualPlatformThread* thread = startSeries(server);
  ASSERT_TRUE(consoleHas("test three ran\n")) << traces();
  // While it runs it is installed, with its copies and its record store beside the agent's.
  EXPECT_EQ(installed(), (std::vector<std::string>{"Agent", "Probe three"}));
  // Its two copies, its check file and the three files of its record store.
  EXPECT_EQ(probeFiles().size(), 6u);
  thread->OnKey(119, kPlatformKeyPressed);
  thread->OnKey(119, 0);
  ASSERT_TRUE(seriesEnded()) << gui_.console() << traces();
  EXPECT_EQ(gui_.console(), "test three ran\ntest three stopped\n");
  EXPECT_EQ(server.requests(), (std::vector<std::string>{kDescriptorRequest, "/three.jar"}));
  EXPECT_NE(traces().find(kTerminated), std::string::npos) << traces();
  EXPECT_EQ(traces().find("--- Failed"), std::string::npos) << traces();
  EXPECT_EQ(installed(), std::vector<std::string>{"Agent"});
  EXPECT_EQ(probeFiles(), std::set<std::string>{});
  EXPECT_TRUE(menuAgain(menus_));
  EXPECT_TRUE(powerOff(thread));
}

TEST_F(TestKitLoopTest, AFailingStepEndsTheSeriesWithItsTextAndResultMinusOne) {
  ASSERT_FALSE(probeClass_.empty());
  std::string small = probeJar("four"), big = probeJar("five", 4000);
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    // The server's descriptor (empty: none, 404) and the archive it names.
    std::function<std::string(const TestKitServer&)> descriptor;
    std::string archivePath, archive;
    const char* diagnostic;
    const char* installerLine;  // the installer's numbered error line, if any
    std::vector<std::string> requests;
  } cases[] = {
      {"no descriptor from the server", {}, nullptr, "", "", kNoDescriptor, "", {kDescriptorRequest}},
      {"descriptor without a version",
       {},
       [&](const TestKitServer& s) {
         std::string d = testDescriptor(s, "four", "four.jar", small.size());
         return d.erase(d.find("MIDlet-Version: 1.0\r\n"), 21);
       },
       "/four.jar", small, kInstallFailed, "###[AMS Install Error](61): JAD file is illegal(-8).\n", {kDescriptorRequest}},
      {"archive not on the server",
       {},
       [&](const TestKitServer& s) { return testDescriptor(s, "four", "missing.jar", small.size()); },
       "/four.jar", small, kInstallFailed, "###[AMS Install Error](46): Jar file could not be found at specified URL.\n",
       {kDescriptorRequest, "/missing.jar"}},
      {"archive shorter than its declared size",
       {},
       [&](const TestKitServer& s) { return testDescriptor(s, "four", "four.jar", small.size() + 1); },
       "/four.jar", small, kInstallFailed,
       "###[AMS Install Error](47): HttpData body size and the Jar file size are inconsistency.\n",
       {kDescriptorRequest, "/four.jar"}},
      // 1 KB and 512 bytes of room for a larger archive: installed, never run, uninstalled.
      {"archive too long for the test-kit buffer",
       {"-tck_jar_size", "1"},
       [&](const TestKitServer& s) { return testDescriptor(s, "five", "five.jar", big.size()); },
       "/five.jar", big, kTooLong, "", {kDescriptorRequest, "/five.jar"}},
  };
  ASSERT_GT(big.size(), 1024u + 512u);
  for (const Case& c : cases) {
    TestKitServer server;
    if (c.descriptor) server.answer(kDescriptorRequest, quor::ok(c.descriptor(server)));
    server.answer(c.archivePath, archiveAnswer(c.archive));
    VirtualPlatformThread* thread = startSeries(server, c.arguments);
    ASSERT_TRUE(seriesEnded()) << c.name << gui_.console() << traces();
    EXPECT_NE(traces().find(std::string(c.diagnostic) + kTerminated), std::string::npos) << c.name << traces();
    EXPECT_EQ(NAppAmsLastRunResult(), -1) << c.name;
    EXPECT_NE(traces().find(c.installerLine), std::string::npos) << c.name << traces();
    EXPECT_EQ(gui_.console().find(" ran\n"), std::string::npos) << c.name << gui_.console();
    EXPECT_EQ(server.requests(), c.requests) << c.name;
    EXPECT_EQ(installed(), std::vector<std::string>{"Agent"}) << c.name;
    EXPECT_EQ(probeFiles(), std::set<std::string>{}) << c.name;
    EXPECT_TRUE(menuAgain(menus_)) << c.name;
    EXPECT_TRUE(powerOff(thread)) << c.name;
  }
}

}  // namespace
