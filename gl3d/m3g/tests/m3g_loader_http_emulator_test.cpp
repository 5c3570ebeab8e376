// The M3G loader reading over HTTP in the real emulator window (offscreen): a MIDlet
// loads files from Python's stock HTTP server on loopback (loader_files.py) many more
// times than the handset has connections, each load closing its own, and a file whose
// external reference is loaded the same way; a missing file is refused with its status;
// then an ordinary HttpConnection of the MIDlet's own still opens.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "net/http/tests/network_window_test.h"
#include "tools/smsbench/tests/bench_process.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

constexpr int kTimes = 12;  // well past the sockets a handset has at a time

class M3gLoaderOverHttp : public NetworkWindowTest {
 protected:
  std::string Descriptor(const std::string& origin) {
    std::string path = Folder() + "/loads.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: M3gLoads\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << suite_fixture::InstallAttributes(M3G_LOADS_JAR) << "MIDlet-1: Loads, , M3gLoadsMidlet\n"
        << "MIDlet-Permissions: javax.microedition.io.Connector.http\n"
        << "M3g-Origin: " << origin << "\nM3g-Times: " << kTimes << "\n";
    return path;
  }
};

TEST_F(M3gLoaderOverHttp, EveryLoadClosesItsConnectionAndAMissingFileNamesItsStatus) {
  TempDir served;
  BenchProcess server(M3G_PYTHON, {"-u", M3G_LOADER_FILES_SCRIPT, "--serve", served.path()}, served.path());
  ASSERT_TRUE(server.waitOut("PORT ", std::chrono::milliseconds(20000)) &&
              server.waitOut("\n", std::chrono::milliseconds(20000)))
      << server.err();
  int port = 0;
  ASSERT_EQ(std::sscanf(server.out().c_str() + server.out().find("PORT "), "PORT %d", &port), 1);
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);
  ASSERT_TRUE(Start({WriteInstallDomainProject("loads", kUntrustedDomain, {OptionPack::kMobile3d}), "-direct",
                     Descriptor(origin)}));
  ASSERT_TRUE(RunUntil("DONE\n", [] {}, 180000)) << Console().toStdString();
  const std::string console = Console().toStdString();
  std::ifstream group(served.path() + "/group.m3g", std::ios::binary | std::ios::ate);
  const std::string times = std::to_string(kTimes) + " of " + std::to_string(kTimes) + " loads gave ";
  const std::string expected[] = {
      origin + "/group.m3g: " + times + "1 Group:2[]\n",
      origin + "/outer.m3g: " + times + "1 Group:3[Group:2[]]\n",
      origin + "/missing.m3g: java.io.IOException: HTTP 404 File not found: " + origin + "/missing.m3g\n",
      "plain: 200 " + std::to_string(group.tellg()) + " bytes\n",
  };
  for (const std::string& line : expected) EXPECT_NE(console.find(line), std::string::npos) << line << "---\n" << console;
  server.closeInput();
  EXPECT_EQ(server.waitExit(std::chrono::milliseconds(20000)), 0) << server.err();
}

}  // namespace
