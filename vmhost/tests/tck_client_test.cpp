// The test-kit client against a small compatibility-test server of the test's own on
// loopback, through the real HTTP engine: 503 answers are asked again, the descriptor's
// archive URL and main class are read, the archive is fetched with and without a
// Content-Length, and the failures give their codes. Also the descriptor key reader and
// the server-text rules.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vmhost/connection_events.h"
#include "vmhost/tck_client.h"
#include "vmhost/tests/test_kit_server.h"
#include "vmhost/vm_life_cycle.h"
#include "vm/rom/vm_data_sections.h"
#include "net/http/http_engine.h"
#include "net/http/http_host_services.h"
#include "vm/platform/RkPorting.h"

namespace quor {
namespace {

// Set as the engine's notify service, this passes each event the engine reports on to the VM's own
// handler with its arguments unchanged.
std::int32_t notifyVm(std::int32_t target, std::int32_t code, std::int32_t value) {
  return DmHttpNotifyEvent(target, code, value);
}

// GoogleTest runs SetUp once before the first test and TearDown once after the last, so all tests
// here share one running engine and one set of client functions.
class EngineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The order matters: the wakeup event exists and the notify hook is in place before HttpInit
    // starts the engine, so no event can be reported before there is something to receive it.
    RkWakeupEventCreate();
    // Starting from the default services and replacing only notify leaves the engine's other host
    // services as they are.
    HttpHostServices services = HttpDefaultHostServices();
    services.notify = &notifyVm;
    HttpSetHostServices(services);
    ASSERT_EQ(HttpInit(), 0);
    TckHttpFunctions functions{&HttpOpen, &HttpFinishRequest, &HttpRead, &HttpClose};
    omTck_setHttpFunctions(&functions);
  }
  void TearDown() override {
    // The client lets go of the engine's functions before the engine itself is shut down.
    omTck_setHttpFunctions(nullptr);
    HttpTerm();
  }
};
// The initializer of this namespace-scope variable registers the environment before main runs the
// tests. GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

// A test-kit record with buffers of its own.
struct Record {
  // The record points into this object's own vectors, so they must not be resized, and a copy of a
  // Record would still point at the buffers of the original.
  explicit Record(std::int32_t archiveRoom = 4096)
      : archive(archiveRoom), descriptor(8192), url(512), mainClass(512) {
    r = DmTckRecord{{0, 0}, archive.data(), 0, archiveRoom, descriptor.data(), 0, 8192, url.data(), 512,
                    mainClass.data(), 512, 0};
  }
  std::vector<char> archive, descriptor, url, mainClass;
  DmTckRecord r;
};

TEST(TckClient, FetchesDescriptorAndArchiveAfterBusyAnswers) {
  TestKitServer server;
  std::string jar(3000, 'J');
  std::string jad = "MIDlet-Name: Test\r\nMIDlet-Jar-URL: http://127.0.0.1:" + std::to_string(server.port()) +
                    "/next.jar\r\nMIDlet-1: Test, icon.png,  tck.Main\r\nMIDlet-Jar-Size: 3000\r\n";
  // The 2 makes the server answer busy twice before it hands out the descriptor, which is why
  // three descriptor requests are expected below.
  server.answer("/test/getNextApp.jad", ok(jad), 2);
  server.answer("/next.jar", ok(jar, false));
  Record record;
  TckState state{1, kTckKindMidp, {}, &record.r};
  // Turns the base URL into the host:port text that the state carries; the fetch works from that
  // text, not from a URL.
  ASSERT_EQ(omTck_serverHostPort(("http://127.0.0.1:" + std::to_string(server.port()) + "/").c_str(), state.server), 0);
  EXPECT_EQ(omTck_fetchNext(&state, false), 200);
  EXPECT_EQ(std::string(record.r.descriptor, static_cast<std::size_t>(record.r.descriptorLength)), jad);
  // The main class is the third comma-separated field of MIDlet-1, without the two spaces in front
  // of it.
  EXPECT_STREQ(record.r.mainClass, "tck.Main");
  EXPECT_EQ(std::string(record.r.archiveUrl), "http://127.0.0.1:" + std::to_string(server.port()) + "/next.jar");
  EXPECT_EQ(std::string(record.r.archive, static_cast<std::size_t>(record.r.archiveLength)), jar)
      << "a body without Content-Length ends with the connection";
  EXPECT_EQ(server.requests(), (std::vector<std::string>{"/test/getNextApp.jad", "/test/getNextApp.jad",
                                                         "/test/getNextApp.jad", "/next.jar"}));
}

TEST(TckClient, FailuresGiveTheirCodes) {
  TestKitServer server;
  std::string hostPort = "127.0.0.1:" + std::to_string(server.port());
  struct Case {
    const char* what;
    std::string response;
    std::int32_t kind, result;
  } cases[] = {
      {"another status", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", kTckKindMidp, -3},
      {"no archive URL", ok("MIDlet-1: A, , a.Main\r\n"), kTckKindMidp, -4},
      {"no main class field", ok("MIDlet-Jar-URL: http://" + hostPort + "/x.jar\r\nMIDlet-1: A\r\n"), kTckKindMidp, -6},
      {"archive missing", ok("JAR-File-URL: http://" + hostPort + "/missing.jar\r\nMain-Class: c.Agent\r\n"),
       kTckKindCldc, -5},
  };
  // The -6 case names an archive the server does not have, and still must not end with -5: a
  // missing main class is reported ahead of a failed archive fetch.
  for (const Case& c : cases) {
    // The kind selects the path asked for, and the descriptor keys too: the CLDC case uses
    // JAR-File-URL and Main-Class where the MIDP ones use MIDlet-Jar-URL and MIDlet-1.
    server.answer(c.kind == kTckKindCldc ? "/test/getNextApp" : "/test/getNextApp.jad", c.response);
    Record record;
    TckState state{1, c.kind, {}, &record.r};
    std::snprintf(state.server, sizeof state.server, "%s", hostPort.c_str());
    EXPECT_EQ(omTck_fetchNext(&state, false), c.result) << c.what;
  }
  Record record;
  // This text has 39 characters: it fits the state's field but not the client's limit, so the call
  // fails with -1 before the name is of any use.
  TckState longServer{1, kTckKindMidp, "a-server-name-far-too-long.example:8088", &record.r};
  EXPECT_EQ(omTck_fetchNext(&longServer, true), -1) << "server text of 32 characters or more";
  // Nothing listens on a port the test just closed.
  int port;
  {
    TestKitServer gone;
    port = gone.port();
  }
  TckState nobody{1, kTckKindMidp, {}, &record.r};
  std::snprintf(nobody.server, sizeof nobody.server, "127.0.0.1:%d", port);
  EXPECT_EQ(omTck_fetchNext(&nobody, true), -2);
}

TEST(TckClient, DamsTckGetDescriptorUsesTheDefaultServer) {
  TestKitServer server;
  std::string jad = "MIDlet-Jar-URL: http://127.0.0.1/a.jar\r\nMIDlet-1: A, , a.Main\r\n";
  server.answer("/test/getNextApp.jad", ok(jad));
  omTck_setDefaultServerUrl(("http://127.0.0.1:" + std::to_string(server.port()) + "/").c_str());
  Record record;
  DmJavaApp app{};
  EXPECT_EQ(DamsTckGetDescriptor(0, nullptr, &app), -1) << "no test-kit record";
  app.tck = &record.r;
  // On success the result is the descriptor's length in bytes, the same number that the record
  // holds, not an HTTP status.
  EXPECT_EQ(DamsTckGetDescriptor(0, nullptr, &app), static_cast<std::int32_t>(jad.size()));
  EXPECT_EQ(record.r.descriptorLength, static_cast<std::int32_t>(jad.size()));
  EXPECT_EQ(server.requests(), (std::vector<std::string>{"/test/getNextApp.jad"})) << "the archive is not fetched";
  // The default server URL outlives the test, so it is cleared before the local server goes away.
  omTck_setDefaultServerUrl(nullptr);
}

TEST(TckClient, VmStartPreparesOnlyTestKitRuns) {
  std::int32_t sections = 0;
  ASSERT_NE(RkSectionGetInfoR2(&sections), nullptr);
  static const char jar[] = "PK-the-harness-archive";
  std::vector<char> heap(64 * 1024);
  int port;
  {
    TestKitServer gone;
    port = gone.port();
  }
  std::string farHost = "http://" + std::string(70, 'h') + "/";
  std::string noServer = "http://127.0.0.1:" + std::to_string(port) + "/";
  // Each main class and host leads to a different early end. A host of 70 characters gives -9,
  // while a server that cannot be reached gives 0, the same as having no further test to run.
  struct Case {
    const char* what;
    const char* mainClass;
    std::vector<std::string> args;
    std::int32_t result;
  } cases[] = {
      {"not a test kit", "com.example.Game", {}, -1},
      {"server name too long", "jp.co.dovra.midp.tck.TCK", {"-tck_host", farHost}, -9},
      {"no next test application", "jp.co.dovra.cldc.tck.TCK", {"-tck_host", noServer}, 0},
  };
  for (const Case& c : cases) {
    Record record;
    DmJavaApp app{static_cast<std::int32_t>(sizeof jar), jar, nullptr, c.mainClass,
                  static_cast<std::int32_t>(std::strlen(c.mainClass)), 0, nullptr, nullptr, 0, &record.r};
    // The pointers refer to strings held in the cases table, which outlives the call. Lengths
    // travel in a parallel array, so both vectors must be filled in step.
    std::vector<const char*> argv;
    std::vector<std::int32_t> lengths;
    for (const std::string& a : c.args) {
      argv.push_back(a.c_str());
      lengths.push_back(static_cast<std::int32_t>(a.size()));
    }
    EXPECT_EQ(omVm_start(1, static_cast<std::int32_t>(heap.size()), heap.data(), &app, nullptr,
                         static_cast<std::int32_t>(argv.size()), argv.data(), lengths.data()),
              c.result)
        << c.what;
    // A result of 0 does not mean that a VM was started, so the running flag is checked for every
    // case; it must also be clear before the next start.
    EXPECT_EQ(omVmState().running, 0) << c.what;
  }
}

TEST(TckRules, KeysServersAndClassNames) {
  const char text[] = "MIDlet-1: Game, /i.png, com.x.Game\r\nMIDlet-Jar-URL:   http://h/a.jar\r\nBroken-Key\r\n";
  // Leaves out the terminating zero, since the reader is given the length of the text itself.
  auto length = static_cast<std::int32_t>(sizeof text - 1);
  char out[64];
  // With true the reader returns the third field of the line rather than the whole value:
  // "com.x.Game", 10 characters.
  EXPECT_EQ(omTck_readKey(text, length, "MIDlet-1", true, out, sizeof out), 10);
  EXPECT_STREQ(out, "com.x.Game");
  EXPECT_EQ(omTck_readKey(text, length, "MIDlet-Jar-URL", false, out, sizeof out), 14);
  EXPECT_STREQ(out, "http://h/a.jar");
  // Room for 5 holds "http" and the terminator. The result is the 4 characters stored, not the 14
  // of the full value, so a cut value is not reported as an error.
  EXPECT_EQ(omTck_readKey(text, length, "MIDlet-Jar-URL", false, out, 5), 4) << "room - 1 characters";
  EXPECT_EQ(omTck_readKey(text, length, "Broken-Key", false, out, sizeof out), -1) << "no colon on its line";
  EXPECT_EQ(omTck_readKey(text, length, "Missing", false, out, sizeof out), -1);

  char hostPort[kTckServerRoom];
  struct Case {
    const char* url;
    std::int32_t result;
    const char* hostPort;
  } cases[] = {
      {"http://127.0.0.1/", 0, "127.0.0.1:8088"},
      {"https://tck.example:9000/base/", 0, "tck.example:9000"},
      {"http://a-very-long-host-name-that-goes-on-and-on-and-on-for-ever.example/", -1, nullptr},
  };
  // A URL without a port gets 8088, a given port is kept, and scheme and path are dropped. After a
  // failure the buffer's content is not looked at.
  for (const Case& c : cases) {
    EXPECT_EQ(omTck_serverHostPort(c.url, hostPort), c.result) << c.url;
    if (c.hostPort) {
      EXPECT_STREQ(hostPort, c.hostPort) << c.url;
    }
  }
  // The accepted form ends in a single slash after the host: a doubled slash, a missing one and
  // another scheme are all refused.
  EXPECT_TRUE(omTck_isServerUrl("http://h/", 9));
  EXPECT_FALSE(omTck_isServerUrl("http://h//", 10));
  EXPECT_FALSE(omTck_isServerUrl("ftp://h/", 8));
  EXPECT_FALSE(omTck_isServerUrl("http://h", 8));
  EXPECT_EQ(omTck_classify("jp.co.dovra.cldc.tck.TCK"), kTckKindCldc);
  EXPECT_EQ(omTck_classify("jp.co.dovra.midp.tck.TCK"), kTckKindMidp);
  // The whole class name decides, so another class in the same package is not a test kit.
  EXPECT_EQ(omTck_classify("jp.co.dovra.midp.tck.Other"), -1);
  EXPECT_EQ(omTck_key(kTckKindCldc, 1), std::string("JAR-File-Size"));
  // An index beyond a kind's keys gives null, which callers must expect.
  EXPECT_EQ(omTck_key(kTckKindMidp, 7), nullptr);
}

}  // namespace
}  // namespace quor
