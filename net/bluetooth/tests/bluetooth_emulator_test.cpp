// The milestone in the emulator window (offscreen): at power-on the project's Bluetooth
// simulator host and friendly name reach the Bluetooth stack, whose every answer comes
// from the real btsim on a free loopback port. Applications of /app.jar may not use
// javax.bluetooth on this handset (it is an internal package; the operator's packages
// wrap it), so the MIDlet runs as the test application of a test-kit run, whose classes
// come from /tck.jar.
#include <string>

#include "net/bluetooth/tests/btsim_process.h"
#include "net/http/tests/network_window_test.h"
#include "vmhost/tests/test_kit_server.h"

namespace {

class BluetoothInTheEmulator : public NetworkWindowTest {
 protected:
  // A project whose Bluetooth simulator is `host` and whose handset is called `name`.
  std::string BluetoothProject(const std::string& host, const std::string& name) {
    std::string path = Project("bluetooth", kTrustedThirdPartyDomain);
    std::unique_ptr<CProjectData> project = LoadProjectFile(path);
    EXPECT_TRUE(project);
    project->m_handset.m_optionPack.m_flags[OptionPack::kBluetoothQuor] = 1;
    project->m_java.m_irda.m_btSimulatorHost = host;
    project->m_java.m_irda.m_btSimulatorName = name;
    EXPECT_TRUE(SaveProjectFile(*project));
    return path;
  }
  // The test kit's agent, pointing at the server that hands out the Bluetooth MIDlet.
  std::string AgentDescriptor(quor::TestKitServer& server) {
    return quor::WriteTestKitRun(server, Folder(), QUOR_TCK_AGENT_JAR, QUOR_BT_MIDLET_JAR,
                                 "MIDlet-Name: Bluetooth\r\nMIDlet-Vendor: Quor Tests\r\nMIDlet-Version: 1.0\r\n"
                                 "MIDlet-1: Bluetooth, , BluetoothMidlet\r\n");
  }
};

TEST_F(BluetoothInTheEmulator, TheLocalDeviceIsTheSimulators) {
  BtsimProcess simulator;
  ASSERT_GT(simulator.port(), 0) << simulator.process().err();
  quor::TestKitServer server;
  ASSERT_TRUE(Start({BluetoothProject(simulator.simHost(), "Handset Two"), "-direct", AgentDescriptor(server), "-tck"}));
  ASSERT_TRUE(RunUntil("DONE\n")) << Console().toStdString();
  std::string console = Console().toStdString();
  std::size_t at = 0;
  for (const char* line : {"name Handset Two\n", "address 0B0D5E000001\n",
                           "class major 0x200 minor 0xC services 0x500000\n", "discoverable 0x0\n",
                           "set general true\n", "discoverable 0x9E8B33\n", "set none true\n", "power true\n",
                           "bytes 11 22 33 44 55 66\n", "DONE\n"}) {
    std::size_t found = console.find(line, at);
    EXPECT_NE(found, std::string::npos) << "missing \"" << line << "\" in:\n" << console;
    if (found != std::string::npos) at = found;
  }
  EXPECT_TRUE(simulator.process().waitOut("btsim: device 0B0D5E000001 \"Handset Two\" joined\n"));
  // Ending the run (a kill, then power off) shuts the Bluetooth emulation down.
  EndTheHandsetRun();
  EXPECT_TRUE(simulator.process().waitOut("call dovra/DeviceManager.shutdown from 0B0D5E000001"))
      << simulator.process().out();
}

TEST_F(BluetoothInTheEmulator, WithoutASimulatorTheStackDoesNotStart) {
  int port;
  {
    BtsimProcess gone(std::string(), false);
    port = gone.port();
  }
  quor::TestKitServer server;
  ASSERT_TRUE(Start({BluetoothProject("127.0.0.1:" + std::to_string(port), "Handset Two"), "-direct",
                     AgentDescriptor(server), "-tck"}));
  ASSERT_TRUE(RunUntil("DONE\n")) << Console().toStdString();
  EXPECT_NE(Console().toStdString().find("BluetoothStateException error contacting Simulator\n"), std::string::npos)
      << Console().toStdString();
}

}  // namespace
