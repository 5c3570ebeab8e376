// The milestone in two emulator windows (offscreen), each in a process of its own, and the
// real btsim, all on loopback: this process starts btsim, starts itself again to run
// handset A (the EchoServerHandset test, which runs only when this test gives it the
// simulator), and runs handset B. Each handset's MIDlet is the test application of a
// test-kit run of its own. A offers an RFCOMM and an L2CAP echo service through the
// operator's layer; B finds A by inquiry with its friendly name and class, its services
// by UUID, reads their records, echoes 64 KB over each, cancels an inquiry and a search
// mid-way and asks the link manager and device manager. In the trusted third-party domain
// local connectivity is asked once a session: each handset's first Bluetooth open shows
// the question, which its process answers with keys, as a user allowing it would.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "net/bluetooth/tests/btsim_process.h"
#include "net/bluetooth/tests/milestone_lines.h"
#include "net/http/tests/network_window_test.h"
#include "vmhost/tests/test_kit_server.h"

namespace {

constexpr const char* kSimulatorVariable = "QUOR_BT_HANDSET_A_SIMULATOR";
constexpr int kRunLimit = 150000;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class EchoHandsets : public NetworkWindowTest {
 protected:
  // Starts the handset called `name` on the simulator at `host`, running `midlet`.
  bool StartHandset(const std::string& host, const std::string& name, const std::string& midlet) {
    std::string path = Project(midlet, kTrustedThirdPartyDomain);
    std::unique_ptr<CProjectData> project = LoadProjectFile(path);
    EXPECT_TRUE(project);
    if (!project) return false;
    project->m_handset.m_optionPack.m_flags[OptionPack::kBluetoothQuor] = 1;
    project->m_java.m_irda.m_btSimulatorHost = host;
    project->m_java.m_irda.m_btSimulatorName = name;
    EXPECT_TRUE(SaveProjectFile(*project));
    std::string agent = quor::WriteTestKitRun(server_, Folder(), QUOR_TCK_AGENT_JAR, QUOR_BT_MILESTONE_JAR,
                                              "MIDlet-Name: " + midlet + "\r\nMIDlet-Vendor: Quor Tests\r\n"
                                              "MIDlet-Version: 1.0\r\nMIDlet-1: " + midlet + ", , " + midlet + "\r\n"
                                              "MIDqlet-API: QUOR\r\nMIDqlet-Bluetooth: Y\r\n");
    return Start({path, "-direct", agent, "-tck"});
  }
  // Runs until the console shows `text`, answering questions.
  bool RunHandsetUntil(const char* text) { return RunUntil(text, [] {}, kRunLimit); }

  quor::TestKitServer server_;
};

// Handset A, run by the milestone's test in a second process: its console goes to stdout
// once the services are up, and whole at the end.
TEST_F(EchoHandsets, EchoServerHandset) {
  const char* simulator = std::getenv(kSimulatorVariable);
  if (!simulator) GTEST_SKIP() << "runs as handset A of FindEachOtherAndEchoOverRfcommAndL2cap";
  ASSERT_TRUE(StartHandset(simulator, "Handset A", "BtEchoServer"));
  bool ready = RunHandsetUntil("READY\n");
  std::printf("%s", Console().toStdString().c_str());
  std::fflush(stdout);
  ASSERT_TRUE(ready);
  bool done = RunHandsetUntil("DONE\n");
  std::printf("[ console ]\n%s", Console().toStdString().c_str());
  ASSERT_TRUE(done);
  ExpectLinesInOrder(Console().toStdString(), kEchoServerLines);
  EXPECT_EQ(UserConfirmQuestionsShown(), 1);
}

TEST_F(EchoHandsets, FindEachOtherAndEchoOverRfcommAndL2cap) {
  if (std::getenv(kSimulatorVariable)) GTEST_SKIP() << "handset A's process";
  BtsimProcess simulator(std::string(), false);
  ASSERT_GT(simulator.port(), 0) << simulator.process().err();
  std::string handsetLog = Folder() + "/handset_a.txt";
  pid_t handsetA = fork();
  if (handsetA == 0) {
    setenv(kSimulatorVariable, simulator.simHost().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::freopen(handsetLog.c_str(), "w", stdout);
    execl("/proc/self/exe", "bluetooth_two_emulators_test", "--gtest_filter=EchoHandsets.EchoServerHandset",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(handsetA, 0);
  // A takes the simulator's first address, so B starts once A's services are up.
  int status = -1;
  bool ready = false;
  for (int waited = 0; waited < kRunLimit / 100 && !ready && waitpid(handsetA, &status, WNOHANG) == 0; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ready = ReadText(handsetLog).find("READY\n") != std::string::npos;
  }
  if (!ready) {
    if (waitpid(handsetA, &status, WNOHANG) == 0) kill(handsetA, SIGKILL), waitpid(handsetA, &status, 0);
    FAIL() << "handset A did not offer its services:\n" << ReadText(handsetLog);
  }

  ASSERT_TRUE(StartHandset(simulator.simHost(), "Handset B", "BtEchoClient"));
  EXPECT_TRUE(RunHandsetUntil("DONE\n")) << Console().toStdString();
  ExpectLinesInOrder(Console().toStdString(), kEchoClientLines);
  EXPECT_EQ(UserConfirmQuestionsShown(), 1);

  for (int waited = 0; waited < 600 && waitpid(handsetA, &status, WNOHANG) == 0; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (waitpid(handsetA, &status, WNOHANG) == 0) kill(handsetA, SIGKILL), waitpid(handsetA, &status, 0);
  std::string a = ReadText(handsetLog);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << a;
  std::size_t console = a.find("[ console ]\n");
  ASSERT_NE(console, std::string::npos) << a;
  ExpectLinesInOrder(a.substr(console), kEchoServerLines);
  // The projects' friendly names reached the simulator, A first.
  ExpectLinesInOrder(simulator.process().out(),
                     {"btsim: device 0B0D5E000001 \"Handset A\" joined", "btsim: device 0B0D5E000002 \"Handset B\" joined"});
}

}  // namespace
