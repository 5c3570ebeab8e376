// The simulator link, the request dispatcher and the local device, against the real
// btsim and against a scripted HTTP peer for the answers btsim does not give (faults of
// both forms, silence): completions posted with their caller ids, the fault rule, the
// abort of waiting calls, and the shut-down.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "net/bluetooth/bt_device_manager.h"
#include "net/bluetooth/bt_dispatcher.h"
#include "net/bluetooth/bt_local_device.h"
#include "net/bluetooth/bt_sim_link.h"
#include "net/bluetooth/tests/btsim_process.h"
#include "net/bluetooth/tests/scripted_http_server.h"
#include "tools/btsim/sim_world.h"
#include "vm/platform/RkPorting.h"
#include "vm/support/vm_printf.h"

namespace {

using Words = std::vector<std::int32_t>;

// Guards both the posted records and the console text, which are written from worker threads and
// read by the test.
std::mutex postedLock;
std::condition_variable postedChanged;
std::vector<Words> posted;
std::string console;

// Copies the record under the lock, with its length in words taken from the upper half of the
// second word: 0x30021 gives 3. The notify follows outside the lock, so the woken test does not
// have to wait for it.
std::int32_t recordPost(const std::int32_t* words) {
  std::int32_t count = static_cast<std::int32_t>(static_cast<std::uint32_t>(words[1]) >> 16);
  {
    std::lock_guard<std::mutex> guard(postedLock);
    posted.emplace_back(words, words + count);
  }
  postedChanged.notify_all();
  return 0;
}

int recordConsole(int c) {
  std::lock_guard<std::mutex> guard(postedLock);
  console += static_cast<char>(c);
  return 0;
}

// The completion posted for the caller id (empty when none came in time).
Words completionOf(std::int32_t callerId) {
  // Gives up after thirty seconds with an empty result. A caller that indexes the result therefore
  // relies on the completion having come.
  std::unique_lock<std::mutex> guard(postedLock);
  Words found;
  postedChanged.wait_for(guard, std::chrono::seconds(30), [&] {
    for (const Words& w : posted)
      if (w[0] == callerId) found = w;
    return !found.empty();
  });
  return found;
}

// The link, the poster and the console output are global to the process, so each test must set
// them up and put them back. Clearing the records in SetUp lets tests use the same caller ids
// again.
class BtLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BtSetEventPoster(&recordPost);
    vmPrintfSetConsoleOutput(&recordConsole);
    std::lock_guard<std::mutex> guard(postedLock);
    posted.clear();
    console.clear();
  }
  void TearDown() override {
    // The shut-down needs the link, so it runs before the link is dropped. A test that has already
    // shut down loses nothing, as a second call does no work.
    BtSimShutdown();
    BtSimSetLink(nullptr);
    BtSetEventPoster(nullptr);
    vmPrintfSetConsoleOutput(nullptr);
    unsetenv("SIM_HOST");
    unsetenv("SIM_FRIENDLY_NAME");
  }
  std::string consoleText() {
    std::lock_guard<std::mutex> guard(postedLock);
    return console;
  }
};

// Answers the bootstrap with its own port, so that the session is the same peer.
void scriptBootstrap(ScriptedHttpServer& peer) {
  // Answers are served in the order they are queued. The first gives the port of the session, here
  // this same server, and the second gives the reference of the local device, "L".
  peer.answer(ScriptedHttpServer::response(
      ScriptedHttpServer::methodResponse("<value><i4>" + std::to_string(peer.port()) + "</i4></value>")));
  peer.answer(ScriptedHttpServer::response(ScriptedHttpServer::methodResponse("<value>L</value>")));
}

std::string fault(const std::string& members) {
  return ScriptedHttpServer::response("<methodResponse><fault><value><struct>" + members +
                                      "</struct></value></fault></methodResponse>");
}

// A value without a type element is a string in XML-RPC, so plain text can be passed for string
// members and a typed element for numbers.
std::string member(const std::string& name, const std::string& value) {
  return "<member><name>" + name + "</name><value>" + value + "</value></member>";
}

}  // namespace

TEST_F(BtLinkTest, StartUpAndTheLocalDeviceAgainstBtsim) {
  BtsimProcess simulator;
  ASSERT_GT(simulator.port(), 0);
  setenv("SIM_HOST", simulator.simHost().c_str(), 1);
  // Without a friendly name in the environment the device gets the default one, whose length and
  // first letters are checked below.
  unsetenv("SIM_FRIENDLY_NAME");
  ASSERT_EQ(BtLocalDeviceInitialize(7), 0);
  EXPECT_EQ(completionOf(7), Words({7, kBtEventInitialized, 0}));
  EXPECT_TRUE(BtLocalDeviceExists());
  char name[16] = {};
  // The result is the full length even when the buffer is shorter, so a caller can tell that the
  // name was cut: 6 for a buffer of 4. The fifth byte keeps its initial zero.
  EXPECT_EQ(BtGetLocalFriendlyName(name, 4), 6);  // the whole length; four bytes copied
  EXPECT_EQ(std::string(name, 5), std::string("clie\0", 5));
  std::uint8_t address[6];
  ASSERT_EQ(BtGetLocalAddress(address), 0);
  EXPECT_EQ(std::vector<int>(address, address + 6), std::vector<int>({0x0B, 0x0D, 0x5E, 0x00, 0x00, 0x01}));
  // A start value that no answer gives, so that the 0 checked below must have been written by the
  // call.
  std::int32_t mode = -5;
  EXPECT_EQ(BtGetDiscoverable(&mode), 0);
  EXPECT_EQ(mode, 0);
  ASSERT_EQ(BtSetDiscoverable(8, 0x9E8B00), 0);
  // Sent without waiting for request 8. Completions are matched by caller id, so the order in
  // which the two finish does not matter.
  ASSERT_EQ(BtGetDeviceClass(9), 0);
  EXPECT_EQ(completionOf(8), Words({8, kBtEventSetDiscoverable, 0}));
  EXPECT_EQ(completionOf(9), Words({9, kBtEventGotDeviceClass, kSimClientDeviceClass}));
  EXPECT_EQ(BtGetDiscoverable(&mode), 0);
  EXPECT_EQ(mode, 0x9E8B00);
  // The Java side asks through a request, on a dispatcher thread.
  ASSERT_EQ(BtRequestDiscoverable(12), 0);
  EXPECT_EQ(completionOf(12), Words({12, kBtEventGotDiscoverable, 0x9E8B00}));
  // Setting the class keeps the bits the class had at start-up.
  ASSERT_EQ(BtSetDeviceClass(10, 0x000100), 0);
  EXPECT_EQ(completionOf(10), Words({10, kBtEventSetDeviceClass, 0}));
  EXPECT_TRUE(simulator.process().waitOut("call dovra/DeviceManager.setDeviceClass from 0B0D5E000001"));
  ASSERT_EQ(BtGetDeviceClass(11), 0);
  // The new class is joined to the old one by OR: setting 0x100 adds that bit and leaves the bits
  // from the start-up in place.
  EXPECT_EQ(completionOf(11)[2], kSimClientDeviceClass | 0x100);
  // The shut-down tells the simulator once; a second one makes no call.
  EXPECT_EQ(BtSimShutdown(), 0);
  EXPECT_FALSE(BtLocalDeviceExists());
  EXPECT_TRUE(simulator.process().waitOut("call dovra/DeviceManager.shutdown from 0B0D5E000001"));
  EXPECT_TRUE(simulator.process().waitOut("btsim: device 0B0D5E000001 left"));
  EXPECT_EQ(BtSimShutdown(), 1);
  EXPECT_EQ(BtGetLocalFriendlyName(name, 16), -1);
}

TEST_F(BtLinkTest, WithoutASimulatorStartUpPostsMinusOne) {
  // The inner block opens a server just to learn a free port and closes it again, so that a
  // connection to that port should be refused.
  int port;
  {
    ScriptedHttpServer gone;
    port = gone.port();
  }
  struct Case {
    std::string host;
  } cases[] = {{"127.0.0.1:" + std::to_string(port)}, {"no-such-host.invalid"}};
  // Each case uses two ids, 20 and 21 and then 22 and 23, so no completion of the first case can
  // be taken for one of the second.
  std::int32_t id = 20;
  for (const Case& c : cases) {
    setenv("SIM_HOST", c.host.c_str(), 1);
    ASSERT_EQ(BtLocalDeviceInitialize(id), 0);
    EXPECT_EQ(completionOf(id), Words({id, kBtEventInitialized, -1})) << c.host;
    EXPECT_FALSE(BtLocalDeviceExists());
    // Without a link the getters fail at once, and a request's worker posts -1.
    std::int32_t mode = 0;
    EXPECT_EQ(BtGetDiscoverable(&mode), -1);
    // The request is accepted with 0 even without a link; the failure shows only in its
    // completion.
    ASSERT_EQ(BtGetDeviceClass(id + 1), 0);
    EXPECT_EQ(completionOf(id + 1), Words({id + 1, kBtEventGotDeviceClass, -1}));
    id += 2;
  }
}

TEST_F(BtLinkTest, AFaultAnswerThrowsWithItsTextAndCode) {
  ScriptedHttpServer peer;
  scriptBootstrap(peer);
  setenv("SIM_HOST", ("127.0.0.1:" + std::to_string(peer.port())).c_str(), 1);
  // The link is made directly, without starting the local device, so the peer sees just the two
  // bootstrap calls and then the calls of this test.
  BtSimSetLink(BtSimConnect("Alice"));
  ASSERT_EQ(BtSimGetLink()->localDevice.reference, "L");
  EXPECT_NE(peer.requests()[0].find("<methodName>DiscoveryService.launchSurrogateVStack</methodName>\r\n"
                                    "<params><param><value>Alice</value></param></params>"),
            std::string::npos);
  // The text of the exception is faultClass when present, else faultString, else "unknown error":
  // the second case has both "s" and "c" and gives "c". The code is read from int and i4 alike.
  struct Case {
    std::string members, text;
    std::int32_t code;
  } cases[] = {
      {member("faultCode", "<int>5</int>") + member("faultString", "x"), "x", 5},
      {member("faultCode", "<i4>-2</i4>") + member("faultString", "s") + member("faultClass", "c"), "c", -2},
      {member("faultCode", "<i4>3</i4>"), "unknown error", 3},
  };
  for (const Case& c : cases) {
    peer.answer(fault(c.members));
    XmlRpcVariant result;
    try {
      BtSimCall("dovra/X.y", XmlRpcVariant(), result);
      ADD_FAILURE() << "no exception for " << c.text;
    } catch (const XmlRpcException& e) {
      EXPECT_EQ(e.getMessage(), c.text);
      EXPECT_EQ(e.getCode(), c.code);
    }
    // The fault is also printed on the VM console, for instance as "fault c code -2".
    EXPECT_NE(consoleText().find("fault " + c.text + " code " + std::to_string(c.code) + "\n"), std::string::npos);
  }
  // An answer that is not there reads as nothing: the typed reads give their defaults.
  peer.answer("HTTP/1.1 500 Broken\r\n\r\n");
  XmlRpcVariant result;
  // An HTTP error is not a fault: the call returns without an exception and leaves the result
  // invalid, so callers have to check for both outcomes.
  BtSimCall("dovra/X.y", XmlRpcVariant(), result);
  EXPECT_FALSE(result.valid());
  BtSimSetLink(nullptr);
}

TEST_F(BtLinkTest, TheBootstrapRefusesAFaultStringAndAnAnswerOfAnotherKind) {
  // The first answer is a fault whose own code is 1, the second a port sent as a string where an
  // integer is due. Both end the bootstrap with code -1.
  const std::string answers[] = {
      fault(member("faultCode", "<i4>1</i4>") + member("faultString", "full")),
      ScriptedHttpServer::response(ScriptedHttpServer::methodResponse("<value>7883</value>")),
  };
  for (const std::string& answer : answers) {
    ScriptedHttpServer peer;
    peer.answer(answer);
    setenv("SIM_HOST", ("127.0.0.1:" + std::to_string(peer.port())).c_str(), 1);
    try {
      BtSimConnect("client");
      ADD_FAILURE() << answer;
    } catch (const XmlRpcException& e) {
      EXPECT_EQ(e.getCode(), -1);
    }
  }
}

TEST_F(BtLinkTest, AnAbortEndsACallTheSimulatorHoldsAndLaterCallsDoNotWait) {
  ScriptedHttpServer peer;
  scriptBootstrap(peer);
  setenv("SIM_HOST", ("127.0.0.1:" + std::to_string(peer.port())).c_str(), 1);
  BtSimSetLink(BtSimConnect("client"));
  peer.script({{}, true, true});  // holds the next call for ever
  std::size_t before = peer.requests().size();
  // Starts as true, so that the false checked later must come from the call that was aborted.
  bool answered = true;
  auto start = std::chrono::steady_clock::now();
  std::thread caller([&] {
    XmlRpcVariant result;
    BtSimCall("dovra/ConnectionManager.acceptSPP", XmlRpcVariant("N"), result);
    answered = result.valid();
  });
  while (peer.requests().size() == before) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The loop before this has seen the request arrive, so the abort meets a call that is really
  // waiting for its answer and not one still to be made.
  BtSimAbortAllCalls();
  caller.join();
  EXPECT_FALSE(answered);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The abort is final for the link: it leaves the shutting-down state set, and that is why the
  // next call is refused without being sent.
  EXPECT_TRUE(BtSimIsShuttingDown());
  XmlRpcVariant result;
  BtSimCall("dovra/X.y", XmlRpcVariant(), result);  // refused at once after the abort
  EXPECT_FALSE(result.valid());
  BtSimSetLink(nullptr);
}

// A kill of the VM ends the call its thread waits in; the link goes on serving. The
// start-up reads the name and the address, so their getters make no call later.
TEST_F(BtLinkTest, AVmKillEndsTheCallTheVmThreadWaitsIn) {
  ScriptedHttpServer peer;
  scriptBootstrap(peer);
  auto value = [](const std::string& inner) {
    return ScriptedHttpServer::response(ScriptedHttpServer::methodResponse("<value>" + inner + "</value>"));
  };
  // Queued in the order in which the start-up asks: the name, the address and then the device
  // class.
  peer.answer(value("Alice"));
  peer.answer(value("0B0D5E0000AB"));
  peer.answer(value("<struct><member><name>majorDeviceClass</name><value><i4>512</i4></value></member></struct>"));
  setenv("SIM_HOST", ("127.0.0.1:" + std::to_string(peer.port())).c_str(), 1);
  ASSERT_EQ(BtLocalDeviceInitialize(40), 0);
  ASSERT_EQ(completionOf(40), Words({40, kBtEventInitialized, 0}));
  std::size_t afterStartUp = peer.requests().size();
  char name[8];
  ASSERT_EQ(BtGetLocalFriendlyName(name, sizeof name), 5);
  EXPECT_EQ(std::string(name, 5), "Alice");
  std::uint8_t address[6];
  ASSERT_EQ(BtGetLocalAddress(address), 0);
  EXPECT_EQ(address[5], 0xAB);
  // The request count has not moved, so both getters answered from what the start-up stored.
  EXPECT_EQ(peer.requests().size(), afterStartUp);
  peer.script({{}, true, true});
  std::int32_t got = -5;
  auto start = std::chrono::steady_clock::now();
  std::thread vmThread([&] { got = BtGetSecurityMode(); });
  while (peer.requests().size() == afterStartUp) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Ends the waiting call only. Unlike BtSimAbortAllCalls it does not set the shutting-down state,
  // so the next call to the peer is served and returns 3.
  RkBluetoothAbortCalls();  // as the VM host's kill does
  vmThread.join();
  EXPECT_EQ(got, 0);  // a failed call reads as 0
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(BtSimIsShuttingDown());
  peer.answer(value("<i4>3</i4>"));
  EXPECT_EQ(BtGetSecurityMode(), 3);
}

namespace {

std::mutex both;
std::condition_variable bothChanged;
// Counts the workers that have arrived and is never lowered, so a second test using meetTheOther
// would find it already at 2.
int running = 0;

// Waits until a second worker runs beside it (at most 10 s): only a pool runs both.
std::int32_t meetTheOther(JabwtEvent* record) {
  // The wait releases the lock, which lets the second worker in to raise the count. If requests
  // ran one after the other, the first would time out and post -9; completionOf waits longer than
  // these ten seconds, so that status would be seen.
  std::unique_lock<std::mutex> guard(both);
  ++running;
  bothChanged.notify_all();
  record->status = bothChanged.wait_for(guard, std::chrono::seconds(10), [] { return running >= 2; }) ? 2 : -9;
  guard.unlock();
  // A job that returns normally posts its own record and then frees it. The order matters, since
  // the poster reads the words from that record.
  BtPostEvent(record);
  std::free(record);
  return 0;
}

// These two throw before posting anything, which leaves the completion to the code that runs the
// job.
std::int32_t throwsText(JabwtEvent*) { throw std::runtime_error("Error already inruiqing"); }
std::int32_t throwsXmlRpc(JabwtEvent*) { throw XmlRpcException("type error"); }

}  // namespace

TEST_F(BtLinkTest, TheDispatcherRunsRequestsSideBySideAndPostsThoseThatThrow) {
  BtStartDispatcher();
  ASSERT_EQ(BtSubmitRequest(&meetTheOther, BtNewEvent(31, sizeof(JabwtEvent), 0x30021)), 0);
  ASSERT_EQ(BtSubmitRequest(&meetTheOther, BtNewEvent(32, sizeof(JabwtEvent), 0x30031)), 0);
  EXPECT_EQ(completionOf(31), Words({31, 0x30021, 2}));
  EXPECT_EQ(completionOf(32), Words({32, 0x30031, 2}));
  // Either exception posts a completion with -1, so the Java caller is not left waiting. Only the
  // return value differs: -1 for a standard exception, 0 for an XmlRpcException.
  EXPECT_EQ(BtRunJob(&throwsText, BtNewEvent(33, sizeof(JabwtEvent), 0x30021)), -1);
  EXPECT_EQ(completionOf(33), Words({33, 0x30021, -1}));
  EXPECT_EQ(BtRunJob(&throwsXmlRpc, BtNewEvent(34, sizeof(JabwtEvent), 0x30031)), 0);
  EXPECT_EQ(completionOf(34), Words({34, 0x30031, -1}));
  // A missing job or a missing record is refused at submission with -1.
  EXPECT_EQ(BtSubmitRequest(nullptr, BtNewEvent(35, sizeof(JabwtEvent), 0x30021)), -1);
  EXPECT_EQ(BtSubmitRequest(&throwsText, nullptr), -1);
  BtStopDispatcher();
}

TEST_F(BtLinkTest, WithoutSimHostTheBootstrapGoesToLocalhostPort7883) {
  unsetenv("SIM_HOST");
  std::vector<std::string> lines;
  // The log shows which host and port the client chose, so the test does not depend on anything
  // listening there.
  XmlRpcLog::setLogSink([&](int, const char* message) { lines.push_back(message); });
  XmlRpcLog::setLogLevel(1);
  try {
    BtSimConnect("client");  // whatever listens there (most often nothing) may answer
  } catch (const XmlRpcException& e) {
    EXPECT_EQ(e.getMessage(), "error contacting Simulator");
  }
  XmlRpcLog::setLogLevel(0);
  // The sink refers to the local vector lines, so it must be removed before the test returns.
  XmlRpcLog::setLogSink(nullptr);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "XmlRpcClient new client: host localhost, port 7883.");
  BtSimSetLink(nullptr);
}

// A port counts only when it is a whole number in range. With 0, 70000 or 12x the entire text is
// kept as the host and the port falls back to 7883; "::1" likewise stays whole.
TEST(BtSimHost, HostAndPortFromSimHost) {
  struct Case {
    const char* simHost;
    const char* host;
    int port;
  } cases[] = {
      {nullptr, "localhost", 7883},     {"", "localhost", 7883},      {"sim.example", "sim.example", 7883},
      {"127.0.0.1:4000", "127.0.0.1", 4000}, {"h:0", "h:0", 7883},  {"h:70000", "h:70000", 7883},
      {"h:12x", "h:12x", 7883},         {"::1", "::1", 7883},
  };
  for (const Case& c : cases) {
    std::string host;
    int port = 0;
    BtSimHostAndPort(c.simHost, &host, &port);
    EXPECT_EQ(host, c.host) << (c.simHost ? c.simHost : "(unset)");
    EXPECT_EQ(port, c.port) << (c.simHost ? c.simHost : "(unset)");
  }
}

TEST(BtAddress, OnlyTwelveHexadecimalDigitsRead) {
  std::uint8_t address[6] = {};
  EXPECT_TRUE(BtAddressFromText("0b0D5E00FF01", address));
  EXPECT_EQ(std::vector<int>(address, address + 6), std::vector<int>({0x0B, 0x0D, 0x5E, 0x00, 0xFF, 0x01}));
  // The bad texts cover an empty string, one digit too few, one too many, a letter beyond F and
  // colons between the bytes.
  for (const char* bad : {"", "0B0D5E00FF0", "0B0D5E00FF011", "0B0D5E00FG01", "0B:D5:00:FF"})
    EXPECT_FALSE(BtAddressFromText(bad, address)) << bad;
}
