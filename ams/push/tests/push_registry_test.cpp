// The push registry and the alarm table over fake push handlers: the "_pushdb" and
// "_alarmdb" layouts byte for byte, restarts and damaged files, slot limits and result
// codes, the supported-protocol list, the order of the 500 ms tick, install-time
// registration with its snapshot and restore, the permission decisions, and the SIP
// connection string and request copies.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ams/push/alarm_table.h"
#include "ams/push/push_registry.h"
#include "ams/push/push_service.h"
#include "ams/push/sip_push.h"
#include "net/wma/sip_messages.h"
#include "net/wma/sip_service.h"
#include "vm/platform/PsaiGuiServices.h"

namespace {

namespace fs = std::filesystem;

// What the fake handlers answer, by connection string.
std::map<std::string, std::int32_t> startResults;
// What fakePending reports as waiting input. A test sets a connection to true to stand for arrived
// data; a connection that was not set reads as false.
std::map<std::string, bool> pending;
// Call logs of the fakes in call order. They are globals because the handlers are plain function
// pointers without a context argument, so SetUp has to clear them between tests.
std::vector<std::string> started, stopped, discarded;

std::string str(const char* c, std::int32_t n) { return std::string(c, static_cast<std::size_t>(n)); }
// The call is logged before its result is looked up, so a start that is refused still appears in
// started. A connection without a set result starts with 0.
std::int32_t fakeStart(const char* c, std::int32_t n, const char*, std::int32_t) {
  started.push_back(str(c, n));
  auto it = startResults.find(str(c, n));
  return it == startResults.end() ? 0 : it->second;
}
std::int32_t fakeStop(const char* c, std::int32_t n) {
  stopped.push_back(str(c, n));
  return 0;
}
// The map's operator[] inserts false for an unknown connection, so asking about one is harmless
// and later reads stay false.
bool fakePending(const char* c, std::int32_t n) { return pending[str(c, n)]; }
// Clearing the flag is what lets a later tick pass over this connection; without it, input whose
// launch failed would be offered again on the next tick.
std::int32_t fakeDiscard(const char* c, std::int32_t n) {
  discarded.push_back(str(c, n));
  pending[str(c, n)] = false;
  return 0;
}

// The numbers are the byte lengths of the texts before them: 6 for the scheme without "://", 44
// for the permission name. They must change together with the texts.
const PushProtocolHandler kSocket{"socket", 6, "javax.microedition.io.Connector.serversocket", 44,
                                  fakeStart, fakeStop, fakePending, fakeDiscard};
const PushProtocolHandler kSms{"sms", 3, "javax.microedition.io.Connector.sms", 35,
                               fakeStart, fakeStop, fakePending, fakeDiscard};

// Records the launches the push thread asks for; answers questions as told.
class RecordingHost : public PushHostServices {
 public:
  std::int32_t launch(const NAppPushEvent& e, const char* connection) override {
    launches.push_back(std::string(e.name, e.nameLength) + "/" + std::string(e.vendor, e.vendorLength) + "/" +
                       std::string(e.midlet, e.midletLength) + "@" + (connection ? connection : "alarm"));
    return launchResult;
  }
  // Ignores the texts and only counts the question. In the permission test 2 acts as a yes and 3
  // as a no.
  std::int32_t ask(const std::string&, const std::string&) override {
    ++questions;
    return answer;
  }
  std::vector<std::string> launches;
  // launchResult steers the tick: 0 takes the launch, -1 makes it fail, and kPushLaunchBusy makes
  // a due alarm wait. The default answer of 2 lets questions pass unless a test changes it.
  std::int32_t launchResult = 0, answer = 2, questions = 0;
};

PushEntry entry(const std::string& connection, const std::string& suite = "Chat", const std::string& midlet = "Main") {
  return PushEntry{connection, midlet, "*", suite, "Acme"};
}

class PushRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the pattern must be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/push_registry_test.XXXXXX";
    folder_ = std::string(mkdtemp(pattern)) + "/";
    gui_.setProgramFolder(folder_);
    gui_.setProjectAppFolder(folder_);
    PsaiSetGuiServices(&gui_);
    PushSetHostServices(&host_);
    startResults.clear();
    pending.clear();
    started.clear();
    stopped.clear();
    discarded.clear();
  }
  // The registry stops while the host services and the GUI are still installed. The pointers are
  // reset afterwards because host_ and gui_ are members and die with the fixture, and the folder
  // goes last, when nothing should write to it any more.
  void TearDown() override {
    stopRegistry();
    PushSetHostServices(nullptr);
    PsaiSetGuiServices(nullptr);
    fs::remove_all(folder_);
  }
  // The handlers are registered before the start because PushRegistryStart offers the entries
  // stored in "_pushdb" to them. A test that wants a damaged or prepared file must write it before
  // this call.
  void startRegistry(bool sms = true) {
    PushRegisterProtocol(&kSocket);
    if (sms) PushRegisterProtocol(&kSms);
    PushRegistryStart();
    // The alarm table is initialized, finalized and changed under the registry's lock here, so the
    // fixture takes it around those calls. PushEventTick and AlarmEntries are called without it.
    PushRegistryLock();
    AlarmTableInitialize();
    PushRegistryUnlock();
  }
  // TearDown calls this even after a test that stopped the registry itself or did not start it, so
  // stopping must also work with nothing running.
  void stopRegistry() {
    PushRegistryStop();
    PushRegistryLock();
    AlarmTableFinalize();
    PushRegistryUnlock();
  }
  // A file that does not exist reads as an empty string, so a comparison with "" accepts both a
  // missing and an empty file.
  std::string file(const std::string& name) {
    std::ifstream in(folder_ + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void write(const std::string& name, const std::string& bytes) { std::ofstream(folder_ + name, std::ios::binary) << bytes; }
  std::vector<std::string> connections() {
    std::vector<std::string> out;
    for (const PushEntry& e : PushRegistryEntries()) out.push_back(e.connection);
    return out;
  }
  // The previous time is read before AlarmRegister, which replaces it, and both calls run under
  // one lock so that no other change can come between them. The vendor is fixed to "Acme"; the
  // result is 0, or -1 when the alarm cannot be stored.
  std::int32_t alarm(const std::string& suite, const std::string& midlet, std::uint64_t time,
                     std::uint64_t* previous = nullptr) {
    PushRegistryLock();
    PushAlarmEntry a{midlet, suite, "Acme", time};
    if (previous) *previous = AlarmGetPrevious(a);
    std::int32_t r = AlarmRegister(a);
    PushRegistryUnlock();
    return r;
  }

  std::string folder_;
  PsaiHeadlessGui gui_;
  RecordingHost host_;
};

// One length byte and then the text: "Chat" becomes the byte 4 and four letters. One byte counts
// to 255, which is why the tests below treat a text of 256 bytes as too long.
std::string lengthText(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }

TEST_F(PushRegistryTest, PushDbHoldsTheSlotsInOrderAndComesBackAfterARestart) {
  startRegistry();
  ASSERT_EQ(PushRegistryAdd(PushEntry{"socket://:5000", "a.Main", "127.0.0.1", "Chat", "Acme"}), 0);
  ASSERT_EQ(PushRegistryAdd(PushEntry{"sms://:5432", "b.Other", "+81*", "Mail", "Beta"}), 0);
  // Two zero bytes open an entry, followed by connection, midlet, filter, vendor and suite. The
  // vendor comes before the suite here, the reverse of PushEntry, so swapping them in the writer
  // would break existing files.
  std::string expected = std::string(2, '\0') + lengthText("socket://:5000") + lengthText("a.Main") +
                         lengthText("127.0.0.1") + lengthText("Acme") + lengthText("Chat") + std::string(2, '\0') +
                         lengthText("sms://:5432") + lengthText("b.Other") + lengthText("+81*") + lengthText("Beta") +
                         lengthText("Mail");
  EXPECT_EQ(file(kPushDbName), expected);
  // The first slot freed and taken again: the file follows the slot order, not the history.
  ASSERT_EQ(PushRegistryRemove("socket://:5000"), 0);
  EXPECT_EQ(PushRegistryRemove("socket://:5000"), kPushNotRegistered);
  // Port 6000 takes the freed first slot and therefore comes before the sms entry, although it was
  // added later.
  ASSERT_EQ(PushRegistryAdd(PushEntry{"socket://:6000", "a.Main", "*", "Chat", "Acme"}), 0);
  EXPECT_EQ(connections(), (std::vector<std::string>{"socket://:6000", "sms://:5432"}));
  std::string written = file(kPushDbName);

  // A restart offers each stored entry to its handler again; a refused one is dropped.
  stopRegistry();
  // Stopping leaves the stored file as it was; otherwise the restart below would find nothing to
  // offer.
  EXPECT_EQ(file(kPushDbName), written);
  // The refusal is set between stop and start, so it hits the stored sms entry while it is being
  // restored and not its first registration.
  startResults["sms://:5432"] = -100;
  started.clear();
  startRegistry();
  EXPECT_EQ(started, (std::vector<std::string>{"socket://:6000", "sms://:5432"}));
  EXPECT_EQ(connections(), (std::vector<std::string>{"socket://:6000"}));
  PushEntry found;
  ASSERT_TRUE(PushRegistryFind("socket://:6000", &found));
  EXPECT_EQ(found.midlet, "a.Main");
  EXPECT_EQ(found.suite, "Chat");
  EXPECT_EQ(found.vendor, "Acme");
}

TEST_F(PushRegistryTest, DamagedPushDbGivesAnEmptyRegistry) {
  // A well-formed file of one entry. It is loaded at the end of the test to show that the cases
  // fail because of their damage and not because of the layout used here.
  std::string good = std::string(2, '\0') + lengthText("socket://:5000") + lengthText("M") + lengthText("*") +
                     lengthText("Acme") + lengthText("Chat");
  // The cut removes "hat", so the last length byte says 4 with one byte left. 0xF0 announces 240
  // bytes where 6 follow. In the third case the first entry is whole, yet it is dropped too: one
  // bad entry empties the registry instead of leaving part of it.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"cut inside an entry", good.substr(0, good.size() - 3)},
      {"a length past the end", std::string(2, '\0') + "\xF0" + "socket"},
      {"a bad marker after an entry", good + "\x01\x02garbage"},
      {"no marker at all", "garbage"},
  };
  for (const auto& [what, bytes] : cases) {
    write(kPushDbName, bytes);
    startRegistry();
    EXPECT_TRUE(PushRegistryEntries().empty()) << what;
    // Each case needs its own stop, because the next one must load its file through a fresh start.
    PushRegistryStop();
    PushRegistryLock();
    AlarmTableFinalize();
    PushRegistryUnlock();
  }
  write(kPushDbName, good);
  startRegistry();
  EXPECT_EQ(connections(), (std::vector<std::string>{"socket://:5000"}));
}

TEST_F(PushRegistryTest, ResultsOfTheHandlersAndTheSlotsMapToTheJavaCodes) {
  startRegistry();
  struct Case {
    std::int32_t handler;
    std::int32_t registry;
    std::int32_t java;
  };
  // The handler's result passes through two mappings. -1 and -2 stay as they are, -4 becomes -5
  // only in the step to Java, and a code the registry does not know, here -7, turns into -100 and
  // stays so.
  const Case cases[] = {{0, 0, 0}, {-1, -1, -1}, {-2, -2, -2}, {-4, -4, -5}, {-7, -100, -100}, {-100, -100, -100}};
  int port = 7000;
  for (const Case& c : cases) {
    // A new port for each case keeps an entry registered by an earlier case from influencing the
    // result.
    std::string connection = "socket://:" + std::to_string(port++);
    startResults[connection] = c.handler;
    std::int32_t r = PushRegistryAdd(entry(connection));
    EXPECT_EQ(r, c.registry) << c.handler;
    EXPECT_EQ(PushJavaRegisterResult(r), c.java) << c.handler;
  }
  // No handler for the scheme: -3 for Java.
  EXPECT_EQ(PushJavaRegisterResult(PushRegistryAdd(entry("datagram://:7100"))), -3);
  // Texts that "_pushdb" cannot hold are refused before any listening starts.
  started.clear();
  // 256 bytes do not fit the length byte, for the suite as well as for the class; the 255 bytes
  // tried at the end are the longest that do. The empty started log shows that the check comes
  // before the handler is called.
  EXPECT_EQ(PushRegistryAdd(entry("socket://:7200", std::string(256, 's'))), kPushOtherFailure);
  EXPECT_EQ(PushRegistryAdd(entry("socket://:7201", "Chat", std::string(256, 'c'))), kPushOtherFailure);
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(PushRegistryAdd(entry("socket://:7202", std::string(255, 's'))), 0);
}

TEST_F(PushRegistryTest, TheThirteenthRegistrationFailsAndLeavesTheTwelve) {
  startRegistry();
  // Fills the table: kPushSlots is 12, as the size check at the end confirms, so ports 8000 to
  // 8011 are taken.
  for (int i = 0; i < kPushSlots; ++i) ASSERT_EQ(PushRegistryAdd(entry("socket://:" + std::to_string(8000 + i))), 0);
  std::string twelve = file(kPushDbName);
  stopped.clear();
  // The handler starts the listener before the registry finds that no slot is free, so the
  // registry must stop it again or the port would stay in use. Java sees -5, the same code as for
  // a handler's -4.
  std::int32_t r = PushRegistryAdd(entry("socket://:9000"));
  EXPECT_EQ(PushJavaRegisterResult(r), -5);
  EXPECT_EQ(stopped, (std::vector<std::string>{"socket://:9000"}));  // its listener let go again
  EXPECT_EQ(file(kPushDbName), twelve);
  EXPECT_EQ(PushRegistryEntries().size(), 12u);
}

TEST_F(PushRegistryTest, TheSupportedProtocolListLeavesOutUnlistedHandlers) {
  // The list mixes a comment, an empty line and both line endings to test the reader. "sms" counts
  // in spite of its carriage return, while "socketx" must not admit "socket": names are compared
  // whole, not by prefix.
  write(kPushProtocolListName, "# handlers that may register\r\n\nsms\r\nsocketx\n");
  startRegistry();
  EXPECT_EQ(PushJavaRegisterResult(PushRegistryAdd(entry("socket://:5000"))), -3);
  EXPECT_EQ(PushRegistryAdd(entry("sms://:5000")), 0);
  // The permission is found by scheme, so the connection need not be registered. A handler left
  // out of the list gives an empty text.
  EXPECT_EQ(PushHandlerPermission("sms://:1"), "javax.microedition.io.Connector.sms");
  EXPECT_EQ(PushHandlerPermission("socket://:1"), "");
}

TEST_F(PushRegistryTest, ListsOfASuiteFollowTheSlotsAndThePendingInput) {
  startRegistry();
  PushRegistryAdd(entry("socket://:1", "Chat"));
  PushRegistryAdd(entry("socket://:2", "Other"));
  PushRegistryAdd(entry("sms://:3", "Chat"));
  pending["sms://:3"] = true;
  EXPECT_EQ(PushRegistryConnections("Chat", "Acme", false), (std::vector<std::string>{"socket://:1", "sms://:3"}));
  EXPECT_EQ(PushRegistryConnections("Chat", "Acme", true), (std::vector<std::string>{"sms://:3"}));
  EXPECT_TRUE(PushRegistryConnections("Chat", "Other vendor", false).empty());
  // Removal goes by suite and vendor and leaves the other suite's entry in its slot.
  PushRegistryRemoveSuite("Chat", "Acme");
  EXPECT_EQ(connections(), (std::vector<std::string>{"socket://:2"}));
}

TEST_F(PushRegistryTest, ATickLaunchesTheLowerSlotFirstAndAFailedLaunchDiscardsItsInput) {
  startRegistry();
  PushRegistryAdd(entry("socket://:1", "First"));
  PushRegistryAdd(entry("socket://:2", "Second"));
  pending["socket://:1"] = pending["socket://:2"] = true;
  ASSERT_EQ(alarm("Alarmed", "Wake", 100), 0);
  // A tick makes at most one launch. Two inputs and an alarm are due at 1000, but only the lowest
  // slot is served, and 1 reports that a launch was made.
  EXPECT_EQ(PushEventTick(1000), 1);
  EXPECT_EQ(host_.launches, (std::vector<std::string>{"First/Acme/Main@socket://:1"}));
  // The first was taken by its application: the second goes next, then the due alarm.
  pending["socket://:1"] = false;
  host_.launchResult = -1;
  EXPECT_EQ(PushEventTick(1000), -1);
  // The recorder logs the refused launch as well. Its input is then discarded, which clears the
  // pending flag and lets the following tick reach the alarm.
  EXPECT_EQ(host_.launches.back(), "Second/Acme/Main@socket://:2");
  EXPECT_EQ(discarded, (std::vector<std::string>{"socket://:2"}));
  host_.launchResult = 0;
  EXPECT_EQ(PushEventTick(1000), 1);
  EXPECT_EQ(host_.launches.back(), "Alarmed/Acme/Wake@alarm");
  EXPECT_EQ(PushEventTick(1000), 0);
  EXPECT_EQ(host_.launches.size(), 3u);
}

// The manager is still asking about another push: the due alarm is not lost, it fires
// once the manager can take it.
TEST_F(PushRegistryTest, AnAlarmDueWhileTheManagerIsBusyWaitsForALaterTick) {
  startRegistry();
  ASSERT_EQ(alarm("Alarmed", "Wake", 100), 0);
  // Busy differs from a failure such as -1: the alarm must stay in the table and in the file, so
  // that it would also survive a restart while it waits.
  host_.launchResult = kPushLaunchBusy;
  EXPECT_EQ(PushEventTick(1000), kPushLaunchBusy);
  EXPECT_EQ(PushEventTick(1500), kPushLaunchBusy);
  EXPECT_EQ(AlarmEntries().size(), 1u);
  EXPECT_FALSE(file(kAlarmDbName).empty());
  host_.launchResult = 0;
  EXPECT_EQ(PushEventTick(2000), 1);
  // Three entries for one alarm: the two busy attempts at 1000 and 1500 and the accepted one at
  // 2000.
  EXPECT_EQ(host_.launches, (std::vector<std::string>(3, "Alarmed/Acme/Wake@alarm")));
  EXPECT_TRUE(AlarmEntries().empty());
  EXPECT_EQ(file(kAlarmDbName), "");
  EXPECT_EQ(PushEventTick(2500), 0);
}

TEST_F(PushRegistryTest, AlarmDbHoldsFourAlarmsAndTheLatestDueOneFires) {
  startRegistry();
  std::uint64_t previous = 1;
  // Both halves of this time are non-zero, so losing or swapping one would show when it is read
  // back as the previous time. previous starts at 1 to prove that the 0 for a new alarm is really
  // written.
  ASSERT_EQ(alarm("A", "One", 0x0000000100000002ull, &previous), 0);
  EXPECT_EQ(previous, 0u);
  ASSERT_EQ(alarm("A", "Two", 5000), 0);
  ASSERT_EQ(alarm("B", "One", 7000), 0);
  // Time 0 is accepted and takes the fourth slot, but the alarm does not fire: the tick at 6000
  // below clears it away.
  ASSERT_EQ(alarm("C", "One", 0), 0);
  // A fifth (suite, class) has no slot; registering an existing one moves its time.
  EXPECT_EQ(alarm("D", "One", 9000), -1);
  ASSERT_EQ(alarm("A", "One", 3000, &previous), 0);
  EXPECT_EQ(previous, 0x0000000100000002ull);
  // Builds the expected bytes: two zero bytes, the high and then the low half of the time, each
  // with its lowest byte first, then midlet, vendor and suite. A time of 3000, or 0xBB8, gives
  // four zero bytes and then B8 0B 00 00.
  auto record = [](std::uint32_t high, std::uint32_t low, const std::string& midlet, const std::string& suite) {
    std::string r(2, '\0');
    for (std::uint32_t w : {high, low})
      for (int i = 0; i < 4; ++i) r.push_back(static_cast<char>(w >> (8 * i) & 0xFF));
    return r + lengthText(midlet) + lengthText("Acme") + lengthText(suite);
  };
  // The moved alarm keeps its first place with the new time 3000; it was changed in its slot and
  // not added again.
  EXPECT_EQ(file(kAlarmDbName), record(0, 3000, "One", "A") + record(0, 5000, "Two", "A") +
                                    record(0, 7000, "One", "B") + record(0, 0, "One", "C"));
  // Restart: the alarms come back from the file.
  stopRegistry();
  startRegistry();
  EXPECT_EQ(AlarmEntries().size(), 4u);
  // At 6000 two alarms are past: the later one fires, the earlier is gone, so is time 0.
  EXPECT_EQ(PushEventTick(6000), 1);
  EXPECT_EQ(host_.launches, (std::vector<std::string>{"A/Acme/Two@alarm"}));
  std::vector<PushAlarmEntry> left = AlarmEntries();
  // Of the times 3000, 5000, 7000 and 0 only 7000 still lies ahead at 6000, so one alarm is left
  // in the table and in the file.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].suite, "B");
  EXPECT_EQ(file(kAlarmDbName), record(0, 7000, "One", "B"));
  EXPECT_EQ(alarm("E", std::string(256, 'x'), 1), -1);  // "_alarmdb" could not hold it
}

TEST_F(PushRegistryTest, DamagedAlarmDbGivesNoAlarms) {
  // The marker is followed by 3 bytes where the time alone takes 8.
  write(kAlarmDbName, std::string(2, '\0') + "\x01\x02\x03");
  startRegistry();
  EXPECT_TRUE(AlarmEntries().empty());
}

// Attributes of a descriptor for the install-time registration.
PushAttributeLookup lookup(const std::map<std::string, std::string>& values) {
  // The map is captured by value, because callers pass temporaries that may be gone when the
  // function is used. A missing name returns false and leaves *value untouched.
  return [values](const std::string& name, std::string* value) {
    auto it = values.find(name);
    if (it == values.end()) return false;
    *value = it->second;
    return true;
  };
}

TEST_F(PushRegistryTest, InstallTimeRegistrationReplacesTheSuitesEntriesOrPutsThemBack) {
  startRegistry();
  ASSERT_EQ(PushRegistryAdd(entry("socket://:100", "Chat", "Main")), 0);
  ASSERT_EQ(alarm("Chat", "Main", 12345), 0);
  ASSERT_EQ(PushRegistryAdd(entry("socket://:200", "Other", "Main")), 0);
  // A MIDlet attribute holds name, icon and class; push entries must name one of these classes.
  // The icon may be empty, and the spaces around "pkg.Log" are there to be trimmed. The
  // permissions cover sockets but not sms, which the last failing case relies on.
  const std::map<std::string, std::string> base = {
      {"MIDlet-Name", "Chat"}, {"MIDlet-Vendor", "Acme"}, {"MIDlet-1", "Chat, /i.png, Main"},
      {"MIDlet-2", "Log,,  pkg.Log "},
      {"MIDlet-Permissions", "javax.microedition.io.PushRegistry, javax.microedition.io.Connector.serversocket"}};
  struct Case {
    const char* what;
    std::map<std::string, std::string> extra;
    bool trusted;
    std::int32_t result;
  };
  // The results tell the stages apart. A missing handler gives -4 for the trusted suite, where the
  // handler's permission is needed, but -3 for the untrusted one, where the registration itself
  // fails. In that case the first push entry is acceptable and the second is not, so the first
  // must be taken back as well.
  const std::vector<Case> cases = {
      {"a class no MIDlet names", {{"MIDlet-Push-1", "socket://:300, Unknown, *"}}, false, -1},
      {"two fields", {{"MIDlet-Push-1", "socket://:300, Main"}}, false, -1},
      {"no handler for a trusted suite", {{"MIDlet-Push-1", "datagram://:300, Main, *"}}, true, -4},
      {"the registry refuses", {{"MIDlet-Push-1", "socket://:300, Main, *"}, {"MIDlet-Push-2", "http://x, Main, *"}},
       false, -3},
      {"permission not declared", {{"MIDlet-Push-1", "sms://:300, Main, *"}}, true, -2},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> attributes = base;
    attributes.insert(c.extra.begin(), c.extra.end());
    EXPECT_EQ(PushRegisterFromDescriptor(lookup(attributes), c.trusted, nullptr), c.result) << c.what;
    // The suite's earlier entry and alarm are as they were; the other suite's untouched.
    EXPECT_EQ(connections(), (std::vector<std::string>{"socket://:100", "socket://:200"})) << c.what;
    // The alarm is checked together with its time, since putting the suite back must restore both
    // and not only the push entries.
    std::vector<PushAlarmEntry> alarms = AlarmEntries();
    ASSERT_EQ(alarms.size(), 1u) << c.what;
    EXPECT_EQ(alarms[0].time, 12345u) << c.what;
  }
  std::map<std::string, std::string> attributes = base;
  // Spaces and a tab surround the fields; the stored class and filter below must come out without
  // them.
  attributes["MIDlet-Push-1"] = " socket://:300 ,\tpkg.Log , 127.0.0.1 ";
  attributes["MIDlet-Push-2"] = "socket://:301, Main, *";
  ASSERT_EQ(PushRegisterFromDescriptor(lookup(attributes), true, nullptr), 0);
  // The old entry on port 100 is gone and its slot goes to port 300. Port 301 follows in the next
  // free slot, behind the other suite.
  EXPECT_EQ(connections(), (std::vector<std::string>{"socket://:300", "socket://:200", "socket://:301"}));
  PushEntry e;
  ASSERT_TRUE(PushRegistryFind("socket://:300", &e));
  EXPECT_EQ(e.midlet, "pkg.Log");
  EXPECT_EQ(e.filter, "127.0.0.1");
  EXPECT_TRUE(AlarmEntries().empty());  // a new installation starts without the old alarms
}

TEST_F(PushRegistryTest, PermissionStatesDecideOrAsk) {
  struct Case {
    std::uint32_t state;
    std::int32_t answer;
    bool allowed;
    int questions;
    std::uint32_t after;
  };
  // In the blanket rows the bit 0x10 is the remembered yes: with it, 0x211 is allowed without a
  // question, and a yes turns 0x201 into 0x211. The session and oneshot rows leave the state
  // unchanged whatever the answer.
  const Case cases[] = {
      {0x100, 0, true, 0, 0x100},          // allowed
      {0x008, 2, false, 0, 0x008},         // not a user state
      {0x208, 2, false, 0, 0x208},         // denied
      {0x211, 0, true, 0, 0x211},          // blanket, granted
      {0x201, 2, true, 1, 0x211},          // blanket: a yes is remembered
      {0x202, 2, true, 1, 0x202},          // session: asked
      {0x204, 3, false, 1, 0x204},         // oneshot: no
  };
  for (const Case& c : cases) {
    host_.answer = c.answer;
    host_.questions = 0;
    // The function may write the state back, so it works on a copy and the table keeps the
    // starting value for the messages.
    std::uint32_t state = c.state;
    EXPECT_EQ(PushAskUserPermission("Chat", "Acme", &state), c.allowed) << std::hex << c.state;
    EXPECT_EQ(host_.questions, c.questions) << std::hex << c.state;
    EXPECT_EQ(state, c.after) << std::hex << c.state;
  }
  // The install asks once per push entry and fails on a no.
  startRegistry();
  // A oneshot state leads to a question for the entry, and the answer 3 refuses it, which the
  // caller sees as -2.
  std::uint32_t state = 0x204;
  host_.answer = 3;
  EXPECT_EQ(PushRegisterFromDescriptor(lookup({{"MIDlet-Name", "Chat"},
                                               {"MIDlet-Vendor", "Acme"},
                                               {"MIDlet-1", "Chat,,Main"},
                                               {"MIDlet-Push-1", "socket://:1,Main,*"}}),
                                       false, &state),
            -2);
  EXPECT_TRUE(PushRegistryEntries().empty());
}

// What a request function saw. The view and the pairs it points at live only during the
// call, so everything is read there.
struct SeenRequest {
  // versionPresent starts as true so that the later false can only come from the view. The other
  // fields start at neutral values.
  std::uint32_t timeHigh = 0;
  std::string message;
  bool versionPresent = true;
  std::int32_t copyLimits = 0;
};

// The result of the limit check is stored and not returned, so the porting function still reports
// 0 for a request that is too large to copy.
std::int32_t recordView(const SipRequestView& view, void* argument) {
  auto* seen = static_cast<SeenRequest*>(argument);
  seen->timeHigh = view.timeHigh;
  // Index 3 is the message and index 2 the version. A field that the request lacks is a null
  // pointer, so the pointer must be tested before the text is read by its length.
  seen->message = view.headers[3] ? std::string(view.headers[3]->data, view.headers[3]->length) : "";
  seen->versionPresent = view.headers[2] != nullptr;
  seen->copyLimits = SipCheckCopyLimits(view);
  return 0;
}

TEST_F(PushRegistryTest, SipConnectionStringsNameTheirSuite) {
  std::string connection = SipMakeConnection("Chat", "Acme");
  // Both names have 4 bytes, and 4 + 32 is 36, or 0x24. The whole string has 13 + 1 + 4 + 1 + 4 =
  // 23 bytes.
  EXPECT_EQ(connection, std::string("quorsipmsg://") + "\x24" + "Chat" + "\x24" + "Acme");
  EXPECT_EQ(connection.size(), 23u);
  std::string suite, vendor;
  ASSERT_TRUE(SipParseConnection(connection, &suite, &vendor));
  EXPECT_EQ(suite + "/" + vendor, "Chat/Acme");
  EXPECT_FALSE(SipParseConnection(connection + "x", &suite, &vendor));
  // 0x30 announces 48 - 32 = 16 bytes, but 4 follow. The literal is split because the C of "Chat"
  // is a hexadecimal digit and would otherwise become part of the escape.
  EXPECT_FALSE(SipParseConnection("quorsipmsg://\x30" "Chat", &suite, &vendor));
  EXPECT_EQ(SipConnectionIsSip(connection.c_str()), 1);
  EXPECT_EQ(SipConnectionIsSip("socket://:5000"), 0);
  EXPECT_EQ(SipConnectionIsSip(nullptr), 0);
  EXPECT_EQ(SipConnectionNamesSuite(connection.c_str(), "Chat", 4, "Acme", 4), 1);
  // The length takes part in the comparison: "Acm" is a prefix of the vendor and still does not
  // match.
  EXPECT_EQ(SipConnectionNamesSuite(connection.c_str(), "Chat", 4, "Acm", 3), 0);
}

TEST_F(PushRegistryTest, SipPushRegistersTheFirstMidletWithTheStandInHandler) {
  // The SIP handler must be known before the registry starts, like the other two; without it the
  // registration below would find no handler for the scheme.
  PushRegisterProtocol(SipPushHandler());
  startRegistry();
  ASSERT_EQ(PushRegistryAdd(entry("socket://:100", "Chat", "Main")), 0);
  std::map<std::string, std::string> attributes = {{"MIDlet-Name", "Chat"},
                                                   {"MIDlet-Vendor", "Acme"},
                                                   {"MIDlet-1", "Chat, , chat.Main"},
                                                   {"MIDqlet-SIP", "Y"}};
  ASSERT_EQ(SipPushRegisterFromDescriptor(lookup(attributes), false), 0);
  // The suite's other push entry stays beside the SIP one.
  EXPECT_EQ(connections(), (std::vector<std::string>{"socket://:100", SipMakeConnection("Chat", "Acme")}));
  PushEntry e;
  ASSERT_TRUE(PushRegistryFind(SipMakeConnection("Chat", "Acme"), &e));
  EXPECT_EQ(e.midlet, "chat.Main");
  EXPECT_EQ(e.filter, "*");
  // A trusted suite must declare the handler's permission.
  EXPECT_EQ(SipPushRegisterFromDescriptor(lookup(attributes), true), -2);
  // Without the icon field the class is no longer the third one, so the attribute counts as
  // malformed and gives -1.
  attributes["MIDlet-1"] = "Chat, chat.Main";
  EXPECT_EQ(SipPushRegisterFromDescriptor(lookup(attributes), false), -1);
  EXPECT_EQ(connections(), (std::vector<std::string>{"socket://:100", SipMakeConnection("Chat", "Acme")}));
  attributes["MIDqlet-SIP"] = "N";
  // MIDlet-1 is still malformed and the permission still undeclared, yet the result is 0: without
  // a "Y" neither of them is looked at.
  EXPECT_EQ(SipPushRegisterFromDescriptor(lookup(attributes), true), 0);
}

TEST_F(PushRegistryTest, SipRequestsAreCopiedWithinTheirLimits) {
  SipRequestRecord r;
  r.hasNickname = true;
  r.nickname = "nick";
  r.applicationName = "Chat";
  r.vendor = "Acme";
  r.hasMessage = true;
  r.message = "hello";
  r.timeHigh = 1;
  r.timeLow = 2;
  r.hasContentType = true;
  r.contentType = "text/plain";
  r.applicationData = "data";
  // The null argument is deliberate: with nothing stored the call must fail before it reaches
  // recordView, which would write through the pointer.
  EXPECT_EQ(RkNxclSipGetPushRequest(recordView, nullptr), kSipFailure);  // none stored
  SipStoredRequestSet(r);
  SeenRequest seen;
  ASSERT_EQ(RkNxclSipGetPushRequest(recordView, &seen), 0);
  EXPECT_EQ(seen.timeHigh, 1u);
  EXPECT_EQ(seen.message, "hello");
  EXPECT_FALSE(seen.versionPresent);
  EXPECT_EQ(seen.copyLimits, 0);
  struct Case {
    const char* what;
    void (*change)(SipRequestRecord&);
  };
  // Each case breaks one rule. The lambdas capture nothing, so they convert to the plain function
  // pointer in Case.
  const Case cases[] = {
      {"application name of 65 bytes", [](SipRequestRecord& x) { x.applicationName.assign(65, 'a'); }},
      {"empty vendor", [](SipRequestRecord& x) { x.vendor.clear(); }},
      {"no nickname", [](SipRequestRecord& x) { x.hasNickname = false; }},
      {"message of 61 bytes", [](SipRequestRecord& x) { x.message.assign(61, 'm'); }},
      {"data of 20,481 bytes", [](SipRequestRecord& x) { x.applicationData.assign(20481, 'd'); }},
  };
  for (const Case& c : cases) {
    // Starts from the intact request each time, so that one case's damage does not carry over to
    // the next.
    SipRequestRecord broken = r;
    c.change(broken);
    SipStoredRequestSet(broken);
    // An oversized request can still be stored and viewed; the limits apply to the copies made for
    // the running application.
    ASSERT_EQ(RkNxclSipGetPushRequest(recordView, &seen), 0);
    EXPECT_EQ(seen.copyLimits, kSipFailure) << c.what;
  }
  SipStoredRequestFree();
  EXPECT_EQ(RkNxclSipGetPushRequest(recordView, &seen), kSipFailure);
  // Without a SIP event queue (no VM runs) nothing can be posted; bad arguments never are.
  EXPECT_EQ(DmSipNotifyMessage(-1, 3, 0), kSipFailure);
  EXPECT_EQ(DmSipNotifyMessage(2, -1, 5), kSipFailure);
  // State 2 is not a valid state, while state 1 in the next line is and fails only for lack of a
  // queue; both give the same code.
  EXPECT_EQ(DmSipNotifyRegistration(2), kSipFailure);
  EXPECT_EQ(DmSipNotifyRegistration(1), kSipFailure);
  // The service that is not there.
  EXPECT_EQ(RkNxclSipReceiverOpen(), -1);
  EXPECT_EQ(RkNxclSipRegister(), kSipFailure);
  EXPECT_EQ(RkNxclSipGetRegistrationStatus(), 0);
}

TEST_F(PushRegistryTest, TheSipLayerHandsTheNativesCopiesAndDropsOneThatBreaksTheLimits) {
  SipPushInitialize();
  EXPECT_EQ(GetSipLayer().pushRequest(), nullptr);
  SipRequestRecord r;
  r.hasNickname = true;
  r.nickname = "nick";
  r.applicationName = "Chat";
  r.vendor = "Acme";
  r.timeLow = 7;
  SipStoredRequestSet(r);
  // Asking the layer for the request is enough to bring the copy up to date; the test makes no
  // separate collecting call after storing.
  const SipStoredRequest* copy = GetSipLayer().pushRequest();
  ASSERT_NE(copy, nullptr);
  // The texts of the copy are NUL-terminated, unlike the pairs of a view, which carry their
  // lengths. The missing content type stays a null pointer.
  EXPECT_STREQ(copy->applicationName, "Chat");
  EXPECT_STREQ(copy->nickname, "nick");
  EXPECT_EQ(copy->receivedLow, 7u);
  EXPECT_EQ(copy->contentType, nullptr);
  EXPECT_EQ(GetSipLayer().latestRequest(), nullptr);  // no application runs
  // Freed in the host: the copy stays for the running application.
  SipStoredRequestFree();
  ASSERT_NE(GetSipLayer().pushRequest(), nullptr);
  // A request with a 65-byte application name is not copied, and the previous copy goes.
  r.applicationName.assign(65, 'a');
  SipStoredRequestSet(r);
  // The earlier copy must not survive here, or the application would read the old request as if it
  // were the new one.
  EXPECT_EQ(GetSipLayer().pushRequest(), nullptr);
  EXPECT_EQ(GetSipLayer().registerNow(), kSipFailure);
  EXPECT_EQ(GetSipLayer().receiverOpen(), -1);
  SipPushFinalize();
}

// With a SIP server set, the porting functions reach the SIP service: a message from the
// server is pending for the receiver, its view reaches the caller's function, and it
// becomes the latest request of its suite.
TEST_F(PushRegistryTest, TheSipServiceDeliversToTheReceiverAndFillsTheLatestRequests) {
  // This UDP socket plays the SIP server. It is bound to port 0, so the system picks a free port,
  // which getsockname then reads for the option below.
  int server = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t size = sizeof address;
  getsockname(server, reinterpret_cast<sockaddr*>(&address), &size);
  // Limits each receive to 30 seconds, so a service that sends nothing fails the test instead of
  // blocking it.
  timeval limit{30, 0};
  setsockopt(server, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::string port = std::to_string(ntohs(address.sin_port));
  const char* options[] = {"-sip_server_port", port.c_str()};
  SipServiceApplyOptions(2, options);
  ASSERT_EQ(SipServiceStart(), 0);
  SipPushInitialize();
  EXPECT_EQ(RkNxclSipReceiverOpen(), 1);
  EXPECT_EQ(RkNxclSipReceiverOpen(), -1) << "one receiver";
  ASSERT_EQ(RkNxclSipRegister(), 0);
  // The status is 1 at once, before the server has read the datagram; the test sends no answer to
  // it.
  EXPECT_EQ(RkNxclSipGetRegistrationStatus(), 1);
  char buffer[2048];
  sockaddr_in handset{};
  size = sizeof handset;
  // Besides proving that something was sent, this yields the handset's address, which the server
  // needs for its own message.
  ASSERT_GT(recvfrom(server, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&handset), &size), 0);
  std::string message =
      "MESSAGE sip:handset@127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1\r\nFrom: \"Alice\" <sip:a@h>\r\n"
      "To: <sip:handset@h>\r\nCall-ID: 1\r\nCSeq: 1 MESSAGE\r\nX-Push-App-Name: Chat\r\nX-Push-Vendor: Acme\r\n"
      "Content-Type: text/plain\r\nContent-Length: 2\r\n\r\nhi";
  sendto(server, message.data(), message.size(), 0, reinterpret_cast<sockaddr*>(&handset), size);
  // Waiting for the answer also orders the test: the message is read right afterwards without any
  // further wait, so it must be pending by the time the 200 is sent.
  ssize_t n = recvfrom(server, buffer, sizeof buffer, 0, nullptr, nullptr);
  ASSERT_GT(n, 0);
  // rfind with position 0 tests for a prefix, so the headers after the status line do not matter.
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)).rfind("SIP/2.0 200 OK\r\n", 0), 0u);

  std::string seen;
  // Captures nothing, so it can be passed as a SipRequestFunction; the result goes out through the
  // argument. A missing field becomes "-", as the version does here, because the message has no
  // header for it.
  auto read = [](const SipRequestView& view, void* out) -> std::int32_t {
    auto text = [](const SipPair* p) { return p ? std::string(p->data, p->length) : std::string("-"); };
    *static_cast<std::string*>(out) = text(view.nickname) + " " + text(view.headers[0]) + " " + text(view.headers[1]) +
                                      " " + text(view.headers[2]) + " " + text(view.contentType) + " " +
                                      std::string(view.applicationData, view.applicationDataLength);
    return 0;
  };
  // The argument comes before the function here, the other way round from RkNxclSipGetPushRequest.
  EXPECT_EQ(RkNxclSipGetMessage(1, &seen, read), 0);
  EXPECT_EQ(seen, "Alice Chat Acme - text/plain hi");
  EXPECT_EQ(RkNxclSipReleaseMessage(1), 0);
  EXPECT_EQ(RkNxclSipGetMessage(1, &seen, read), kSipFailure) << "none pending";
  EXPECT_EQ(RkNxclSipReleaseMessage(1), kSipFailure);
  // The latest request is kept apart from the pending message, so it is still there after the
  // release. The second removal finds nothing and gives -1.
  EXPECT_EQ(SipLatestRequestRemove("Chat", 4, "Acme", 4), 0);
  EXPECT_EQ(SipLatestRequestRemove("Chat", 4, "Acme", 4), -1);
  EXPECT_EQ(RkNxclSipReceiverClose(1), 0);
  EXPECT_EQ(RkNxclSipReceiverClose(1), kSipFailure);
  SipPushFinalize();
  SipServiceStop();
  // Empty options undo the server port set above, so this test's server does not carry over into
  // later tests that expect no service.
  SipServiceApplyOptions(0, nullptr);
  EXPECT_EQ(RkNxclSipReceiverOpen(), -1) << "no service";
  close(server);
}

}  // namespace
