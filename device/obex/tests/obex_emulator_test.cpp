// Two handsets exchange an object over the emulated infrared link, each a real emulator
// (offscreen) in a process of its own, on loopback: this process runs the client handset,
// and starts itself again to run the server handset (the ServerHandset test, which runs
// only when the client's test gives it the port). The client PUTs 100,000 bytes with a
// Name, a Type and their Length, GETs them back, compares and disconnects; then it
// connects to a peer that accepts and never answers, and its VM goes on once the
// watchdog has cut that.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QRegularExpression>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "ams/appbase/platform_main.h"
#include "app_test_support.h"
#include "ams/appbase/ams_host_services.h"
#include "ams_gui_services.h"
#include "gui/dialogs/settings_commands.h"
#include "vmhost/host_notices.h"
#include "settings/project_data.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "win_vm_interface.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

constexpr int kDigit5 = 101;
constexpr const char* kPortVariable = "QUOR_OBEX_SERVER_PORT";

// A loopback listener; with `silent` it accepts connections and never answers them.
int listenOnLoopback(int* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(fd, 8);
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  *port = ntohs(a.sin_port);
  return fd;
}

int freePort() {
  int port = 0;
  ::close(listenOnLoopback(&port));
  return port;
}

class ObexHandsets : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
    // The program's services: the project's heap size, and the install's domain question
    // answered by the project.
    InstallAmsGuiServices();
    InstallEmulatorDialogs();
  }
  void TearDown() override {
    WindowTest::TearDown();
    NAppSetAmsHostServices(nullptr);
    quor::SetNAppHostServices(nullptr);
    CWinVMInterface::SetSuiteNameProvider({});
  }
  // A project whose infrared peer is 127.0.0.1 at the port, with IrDA on.
  std::string WriteIrdaProject(const std::string& name, int port) {
    std::string path = WriteUntrustedInstallProject(name);
    std::unique_ptr<CProjectData> project = LoadProjectFile(path);
    EXPECT_TRUE(project);
    if (!project) return path;
    project->m_handset.m_optionPack.m_flags[OptionPack::kIrda] = 1;
    project->m_java.m_irda.m_obexHost = "127.0.0.1";
    project->m_java.m_irda.m_obexPort = port;
    EXPECT_TRUE(SaveProjectFile(*project));
    return path;
  }
  // `role` "server" or "client": the handset's MIDlet and its jar.
  std::string WriteDescriptor(const std::string& role, const char* midlet) {
    std::string path = Folder() + "/" + role + ".jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: ObexTests\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << suite_fixture::InstallAttributes(std::string(QUOR_OBEX_JAR_FOLDER) + "/obex_" + role + ".jar")
        << "MIDlet-1: " << midlet << ", , " << midlet << "Midlet\nMIDqlet-API: NXCL\n";
    return path;
  }
  void ExpectConsole(const char* text) { ASSERT_TRUE(WaitForConsole(text)) << Console().toStdString(); }
};

// The server handset, run by the client's test in a second process.
TEST_F(ObexHandsets, ServerHandset) {
  const char* port = std::getenv(kPortVariable);
  if (!port) GTEST_SKIP() << "runs as the peer of TwoHandsetsExchangeAnObject";
  ASSERT_TRUE(Start({WriteIrdaProject("server", std::atoi(port)), "-direct", WriteDescriptor("server", "ObexServer")}));
  ExpectConsole("server listening\n");
  ExpectConsole("server done\n");
  std::printf("%s", Console().toStdString().c_str());
  EXPECT_TRUE(Console().contains("server accepted mode 0\n"));
  EXPECT_TRUE(Console().contains("server put name=photo.bin type=application/octet-stream length=100000 body=100000\n"));
  EXPECT_TRUE(Console().contains("server get name=photo.bin\n"));
  EXPECT_TRUE(Console().contains("server disconnected\n"));
  EXPECT_FALSE(Console().contains("server failed"));
}

TEST_F(ObexHandsets, TwoHandsetsExchangeAnObject) {
  if (std::getenv(kPortVariable)) GTEST_SKIP() << "the server's process";
  int port = freePort();
  std::string serverLog = Folder() + "/server.txt";
  pid_t server = fork();
  if (server == 0) {
    setenv(kPortVariable, std::to_string(port).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::freopen(serverLog.c_str(), "w", stdout);
    execl("/proc/self/exe", "obex_emulator_test", "--gtest_filter=ObexHandsets.ServerHandset",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(server, 0);

  ASSERT_TRUE(Start({WriteIrdaProject("client", port), "-direct", WriteDescriptor("client", "ObexClient")}));
  // The client tries again until the server's emulator has started and listens.
  ASSERT_TRUE(GuiWait([&] { return Console().contains("client connected mode 0\n"); }, 150000))
      << Console().toStdString();
  // The application's heap is the project's (12 MB), not the VM's own default.
  QRegularExpressionMatch heap = QRegularExpression("client heap (\\d+)\n").match(Console());
  ASSERT_TRUE(heap.hasMatch()) << Console().toStdString();
  EXPECT_GT(heap.captured(1).toLongLong(), 12 * 1024 * 1024 - 4096);
  EXPECT_LE(heap.captured(1).toLongLong(), 12 * 1024 * 1024);
  ExpectConsole("client put 0xa0\n");
  ExpectConsole("client get 0xa0 length=100000 body=100000 same=true\n");
  ExpectConsole("client closed\n");

  int status = -1;
  for (int waited = 0; waited < 600 && waitpid(server, &status, WNOHANG) == 0; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (waitpid(server, &status, WNOHANG) == 0) kill(server, SIGKILL), waitpid(server, &status, 0);
  std::ifstream in(serverLog);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text.str();
  EXPECT_NE(text.str().find("server put name=photo.bin type=application/octet-stream length=100000 body=100000"),
            std::string::npos)
      << text.str();

  // A peer that accepts and never answers: the exchange is cut after 3000 ms, the
  // connect fails with the watchdog's result, and the VM goes on.
  int silentPort = 0;
  int silent = listenOnLoopback(&silentPort);
  GetCurrentProject()->m_java.m_irda.m_obexPort = silentPort;
  Key(kDigit5);
  ExpectConsole("vm goes on 5050\n");
  ::close(silent);
  QRegularExpressionMatch failed =
      QRegularExpression("again failed after (\\d+) ms: OBEX connect failed: -3 ").match(Console());
  ASSERT_TRUE(failed.hasMatch()) << Console().toStdString();
  int ms = failed.captured(1).toInt();
  EXPECT_GE(ms, 2900);
  EXPECT_LT(ms, 8000);
}

}  // namespace
