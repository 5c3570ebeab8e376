// Discovery, the service database, the link manager, the device manager and connections
// against the real btsim: one handset's stack in this process, the other devices
// scripted in the simulator, and connections made to this handset's own services.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/bluetooth/bt_connection.h"
#include "net/bluetooth/bt_device_manager.h"
#include "net/bluetooth/bt_discovery.h"
#include "net/bluetooth/bt_dispatcher.h"
#include "net/bluetooth/bt_local_device.h"
#include "net/bluetooth/bt_service_db.h"
#include "net/bluetooth/bt_sim_link.h"
#include "net/bluetooth/tests/btsim_process.h"
#include "vm/support/vm_printf.h"

namespace {

using Words = std::vector<std::int32_t>;

// Shared between the threads that post events and the test thread, and common to all tests of the
// binary: postedLock guards posted, and each change is announced through postedChanged.
std::mutex postedLock;
std::condition_variable postedChanged;
std::vector<Words> posted;

// The event poster given to the stack. It copies the event's words into posted, where eventsUntil
// looks for them by caller id and code.
std::int32_t recordPost(const std::int32_t* words) {
  // The upper 16 bits of the code are the event's length in words, with the caller id and the code
  // itself counted: 0x30021 gives 3, as in {20, 0x30021, 3}, and 0x60020 gives 6. The unsigned
  // cast keeps the shift from spreading a sign bit.
  std::int32_t count = static_cast<std::int32_t>(static_cast<std::uint32_t>(words[1]) >> 16);
  {
    std::lock_guard<std::mutex> guard(postedLock);
    posted.emplace_back(words, words + count);
  }
  // Notified after the lock is released, so a woken waiter does not run straight into a lock that
  // is still held.
  postedChanged.notify_all();
  return 0;
}

int quietConsole(int) { return 0; }

// Every event of the caller id up to and including the first with code `last`.
std::vector<Words> eventsUntil(std::int32_t callerId, std::int32_t last) {
  std::unique_lock<std::mutex> guard(postedLock);
  std::vector<Words> found;
  // Gives up after 30 seconds. The result then holds whatever the caller id received, without
  // `last` at its end, so a caller must check the last event or the size.
  postedChanged.wait_for(guard, std::chrono::seconds(30), [&] {
    // The predicate runs again at each wake and scans posted from the start, so the previous
    // attempt's events must go or they would be doubled. Events are never taken out of posted: a
    // second wait for the same id and code returns the same first match, which is why each request
    // in a test uses its own caller id.
    found.clear();
    for (const Words& w : posted) {
      if (w[0] != callerId) continue;
      found.push_back(w);
      if (w[1] == last) return true;
    }
    return false;
  });
  return found;
}

// The event that ends a request, or empty Words when it did not come in time. A comparison with
// the expected words then simply fails instead of reading a missing event.
Words completionOf(std::int32_t callerId, std::int32_t code) {
  std::vector<Words> events = eventsUntil(callerId, code);
  return events.empty() || events.back()[1] != code ? Words() : events.back();
}

// The order, the classes and the last address bytes 1 to 3 are what the inquiry test expects. The
// third name is exactly 30 characters long, which the friendly name test relies on when it offers
// room for 20.
const char kDevices[] =
    "device 0B0D5E100001 0x040680 Office Printer\n"
    "device 0B0D5E100002 0x000104 Desk Computer\n"
    "device 0B0D5E100003 0x200404 A Headset Whose Name Is Thirty\n";

// A record as the Java side serializes it: the handle, one service class UUID, RFCOMM
// channel 1 and a name.
std::vector<std::uint8_t> sppRecord(std::uint8_t uuidFirst) {
  // One type byte and the sixteen bytes of the UUID, so the length put in front of it below is 17.
  // Only the first UUID byte differs between services; searches pass the same sixteen bytes
  // without the 0x1C.
  std::vector<std::uint8_t> uuid = {0x1C, uuidFirst, 0xE1, 0xC0, 0xDE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  std::vector<std::uint8_t> body = {0x09, 0x00, 0x00, 0x0A, 0, 0, 0, 0, 0x09, 0x00, 0x01, 0x35,
                                    static_cast<std::uint8_t>(uuid.size())};
  body.insert(body.end(), uuid.begin(), uuid.end());
  std::vector<std::uint8_t> protocols = {0x09, 0x00, 0x04, 0x35, 0x0C, 0x35, 0x03, 0x19, 0x01, 0x00,
                                         0x35, 0x05, 0x19, 0x00, 0x03, 0x08, 0x01};
  body.insert(body.end(), protocols.begin(), protocols.end());
  std::vector<std::uint8_t> name = {0x09, 0x01, 0x00, 0x25, 0x04, 'E', 'c', 'h', 'o'};
  body.insert(body.end(), name.begin(), name.end());
  // The length has a single byte, so the body must stay under 256 bytes. Here it is 13 + 17 + 17 +
  // 9 = 56, and the whole record 58.
  std::vector<std::uint8_t> record = {0x35, static_cast<std::uint8_t>(body.size())};
  record.insert(record.end(), body.begin(), body.end());
  return record;
}

// Each test gets a fresh simulator process and initialises the stack against it. The simulator is
// a member, so it starts before SetUp and is killed only after TearDown has shut the link down.
class BtServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installed before anything is requested, because the initialisation below already reports its
    // end through an event.
    BtSetEventPoster(&recordPost);
    vmPrintfSetConsoleOutput(&quietConsole);
    {
      // Tests in one process share posted; an event left by an earlier test under the same caller
      // id would satisfy a wait at once.
      std::lock_guard<std::mutex> guard(postedLock);
      posted.clear();
    }
    // The port stays 0 when the simulator never announced one; its error output then tells why.
    ASSERT_GT(simulator_.port(), 0) << simulator_.process().err();
    // The port differs for each simulator, so the variable is set anew before the stack is
    // initialised.
    setenv("SIM_HOST", simulator_.simHost().c_str(), 1);
    setenv("SIM_FRIENDLY_NAME", "Tester", 1);
    ASSERT_EQ(BtLocalDeviceInitialize(1), 0);
    ASSERT_EQ(completionOf(1, 0x30001), Words({1, 0x30001, 0}));
    // Asked only after the initialisation has completed. The tests use this address to reach the
    // handset's own services.
    ASSERT_TRUE(BtGetLocalAddress(self_) == 0);
  }
  // The link is shut down while the poster is still in place and the simulator still runs; the
  // hooks and variables are reset afterwards so that nothing carries over to the next test.
  void TearDown() override {
    BtSimShutdown();
    BtSimSetLink(nullptr);
    BtSetEventPoster(nullptr);
    vmPrintfSetConsoleOutput(nullptr);
    unsetenv("SIM_HOST");
    unsetenv("SIM_FRIENDLY_NAME");
  }
  // Registers an sppRecord and returns the handle from the fourth word of its completion, or 0
  // when that did not come. It uses EXPECT because the ASSERT macros can only leave functions that
  // return void.
  std::int32_t registerRecord(std::int32_t callerId, std::uint8_t uuidFirst) {
    std::vector<std::uint8_t> record = sppRecord(uuidFirst);
    EXPECT_EQ(BtRegisterRecord(callerId, record.data(), static_cast<std::int32_t>(record.size())), 0);
    Words registered = completionOf(callerId, 0x40010);
    EXPECT_EQ(registered.size(), 4u);
    return registered.size() == 4 ? registered[3] : 0;
  }

  BtsimProcess simulator_{kDevices, true};
  std::uint8_t self_[6] = {};
};

TEST_F(BtServicesTest, AnInquiryPostsEachDeviceThenTheirCount) {
  ASSERT_EQ(BtStartInquiry(20, 0x9E8B33), 0);
  std::vector<Words> events = eventsUntil(20, 0x30021);
  // Three device events of six words each and the closing event, whose third word is the number of
  // devices.
  ASSERT_EQ(events.size(), 4u);
  const std::int32_t classes[] = {0x040680, 0x000104, 0x200404};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(events[i].size(), 6u);
    EXPECT_EQ(events[i][1], 0x60020);
    EXPECT_EQ(events[i][3], classes[i]);
    std::uint8_t expected[6] = {0x0B, 0x0D, 0x5E, 0x10, 0x00, static_cast<std::uint8_t>(i + 1)};
    // The address lies in memory order across words 4 and 5: six of their eight bytes are
    // compared. The size check above keeps this read inside the event.
    EXPECT_EQ(std::memcmp(&events[i][4], expected, 6), 0) << i;
  }
  EXPECT_EQ(events[3], Words({20, 0x30021, 3}));
}

TEST_F(BtServicesTest, ACancelledInquiryPostsWhatCameBeforeThenTerminated) {
  ASSERT_EQ(BtStartInquiry(21, 0x9E8B33), 0);
  // Waiting for the first device makes sure that the inquiry is running, so the second start below
  // meets it and the cancel has something to end.
  std::vector<Words> first = eventsUntil(21, 0x60020);
  ASSERT_FALSE(first.empty());
  // A second inquiry while one runs fails at once.
  ASSERT_EQ(BtStartInquiry(22, 0x9E8B33), 0);
  EXPECT_EQ(completionOf(22, 0x30021), Words({22, 0x30021, -1}));
  BtCancelInquiry();
  std::vector<Words> events = eventsUntil(21, 0x30021);
  ASSERT_GE(events.size(), 2u);
  // A full run would give four events, three devices and the end. Two or three mean that at least
  // one device came and at least one was cut off.
  EXPECT_LT(events.size(), 4u);
  EXPECT_EQ(events.back(), Words({21, 0x30021, -258}));
}

TEST_F(BtServicesTest, ARegisteredRecordIsFoundAndItsDataTakenOnce) {
  std::int32_t handle = registerRecord(30, 0xB0);
  EXPECT_GT(handle, 0);
  std::uint8_t uuid[16] = {0xB0, 0xE1, 0xC0, 0xDE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  // The attributes to return: the handle (0x0000) and the name (0x0100), both present in
  // sppRecord.
  std::uint16_t ids[] = {0x0000, 0x0100};
  ASSERT_EQ(BtSearchServices(31, self_, ids, 2, uuid, 1), 0);
  std::vector<Words> events = eventsUntil(31, 0x30031);
  // One event for the record found, then the closing event with the number of records.
  ASSERT_EQ(events.size(), 2u);
  ASSERT_EQ(events[0].size(), 5u);
  EXPECT_EQ(events[0][1], 0x50030);
  EXPECT_EQ(events[1], Words({31, 0x30031, 1}));
  std::vector<std::uint8_t> data;
  // Too small a room drops the record: it cannot be had afterwards.
  std::vector<std::uint8_t> again;
  ASSERT_GT(events[0][4], 10);
  // Words 3 and 4 of the event are the number under which the record's data is kept and its length
  // in bytes. A successful take also removes the data, so the same call fails two lines further
  // on.
  EXPECT_TRUE(BtTakeRecordData(events[0][3], events[0][4], &data));
  EXPECT_EQ(static_cast<std::int32_t>(data.size()), events[0][4]);
  EXPECT_FALSE(BtTakeRecordData(events[0][3], events[0][4], &again));
  EXPECT_EQ(data[0], 0x35);
  // The handle and the name, as asked.
  const std::uint8_t name[] = {0x09, 0x01, 0x00, 0x25, 0x04, 'E', 'c', 'h', 'o'};
  EXPECT_NE(std::search(data.begin(), data.end(), name, name + sizeof name), data.end());
  // Retrieving one attribute later.
  std::uint16_t one[] = {0x0004};
  ASSERT_EQ(BtRetrieveAttributes(32, self_, handle, one, 1), 0);
  Words retrieved = completionOf(32, 0x50032);
  ASSERT_EQ(retrieved.size(), 5u);
  EXPECT_EQ(retrieved[2], 0);
  // The attribute event carries its data number and length in the same two words. One byte less
  // room than the length is enough for the take to fail.
  EXPECT_FALSE(BtTakeRecordData(retrieved[3], retrieved[4] - 1, &again));
  // Removing it: a search finds nothing.
  ASSERT_EQ(BtRemoveRecord(33, handle), 0);
  EXPECT_EQ(completionOf(33, 0x30012), Words({33, 0x30012, 0}));
  ASSERT_EQ(BtSearchServices(34, self_, ids, 2, uuid, 1), 0);
  // A search without a match ends with the negative result -261, not with a count of 0.
  EXPECT_EQ(completionOf(34, 0x30031), Words({34, 0x30031, -261}));
}

TEST_F(BtServicesTest, SearchesEndByTheSimulatorsAnswer) {
  registerRecord(40, 0xB0);
  // Two UUIDs back to back, sixteen bytes each. The count passed with them decides how many are
  // used: 2 takes both, 1 only the first, which is the one registered above.
  std::uint8_t uuids[32] = {0xB0, 0xE1, 0xC0, 0xDE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
                            0xB1, 0xE1, 0xC0, 0xDE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  std::uint16_t ids[] = {0x0000};
  // A record must hold every UUID asked for.
  ASSERT_EQ(BtSearchServices(41, self_, ids, 1, uuids, 2), 0);
  EXPECT_EQ(completionOf(41, 0x30031), Words({41, 0x30031, -261}));
  // An address that neither kDevices nor this handset has. It ends with -260, apart from the -261
  // of a device that answers but has no matching record.
  std::uint8_t nobody[6] = {0x0B, 0x0D, 0x5E, 0x77, 0x77, 0x77};
  ASSERT_EQ(BtSearchServices(42, nobody, ids, 1, uuids, 1), 0);
  EXPECT_EQ(completionOf(42, 0x30031), Words({42, 0x30031, -260}));
  ASSERT_EQ(BtSearchServices(43, self_, ids, 1, uuids, 1), 0);
  // Without the cancel this search would match the record registered above and end with 1.
  BtCancelServiceSearch();
  EXPECT_EQ(completionOf(43, 0x30031), Words({43, 0x30031, -258}));
}

TEST_F(BtServicesTest, TheLinkManagerAndTheDeviceManagerAnswer) {
  std::uint8_t printer[6] = {0x0B, 0x0D, 0x5E, 0x10, 0x00, 0x01};
  std::uint8_t headset[6] = {0x0B, 0x0D, 0x5E, 0x10, 0x00, 0x03};
  // The same query is made before and after the authentication, so the change from 0 to 1 comes
  // from BtAuthenticate. Each completion is awaited before the next request, which keeps the steps
  // in order.
  ASSERT_EQ(BtGetLinkState(50, printer, 1), 0);
  EXPECT_EQ(completionOf(50, 0x30063), Words({50, 0x30063, 0}));
  ASSERT_EQ(BtAuthenticate(51, printer), 0);
  EXPECT_EQ(completionOf(51, 0x30061), Words({51, 0x30061, 1}));
  ASSERT_EQ(BtGetLinkState(52, printer, 1), 0);
  EXPECT_EQ(completionOf(52, 0x30063), Words({52, 0x30063, 1}));
  ASSERT_EQ(BtSetEncryption(53, printer, 1), 0);
  EXPECT_EQ(completionOf(53, 0x30062), Words({53, 0x30062, 1}));
  std::uint8_t nobody[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(BtAuthenticate(54, nobody), 0);
  EXPECT_EQ(completionOf(54, 0x30061), Words({54, 0x30061, -1}));
  // A 30-byte name into 20 bytes: 20 copied, no terminator, the whole length.
  std::uint8_t name[24];
  // The buffer is four bytes longer than the room passed in; the fill value shows at name[20]
  // whether anything was written past the 20 bytes allowed.
  std::memset(name, 0x7E, sizeof name);
  ASSERT_EQ(BtGetRemoteFriendlyName(55, headset, false, name, 20), 0);
  // The name is filled in while the request runs, so the buffer may be read only after this
  // completion.
  EXPECT_EQ(completionOf(55, 0x30040), Words({55, 0x30040, 30}));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name), 20), "A Headset Whose Name");
  EXPECT_EQ(name[20], 0x7E);
  ASSERT_EQ(BtGetRemoteFriendlyName(56, nobody, true, name, 20), 0);
  EXPECT_EQ(completionOf(56, 0x30040), Words({56, 0x30040, -260}));
  // The other fields of the key stay zero; only the address names the printer.
  BtConnectionKey key{};
  std::memcpy(key.address, printer, 6);
  ASSERT_EQ(BtIsAuthorized(57, key), 0);
  EXPECT_EQ(completionOf(57, 0x30051), Words({57, 0x30051, 0}));
  ASSERT_EQ(BtGetPreknownDeviceCount(58), 0);
  EXPECT_EQ(completionOf(58, 0x30053), Words({58, 0x30053, 0}));
  EXPECT_EQ(BtGetSecurityMode(), 0);
  EXPECT_GT(BtCreateRecord(), 0);
  // The Java side asks both through requests, on a dispatcher thread.
  ASSERT_EQ(BtRequestSecurityMode(59), 0);
  EXPECT_EQ(completionOf(59, 0x30055), Words({59, 0x30055, 0}));
  ASSERT_EQ(BtRequestCreateRecord(67), 0);
  Words created = completionOf(67, 0x30013);
  ASSERT_EQ(created.size(), 3u);
  EXPECT_GT(created[2], 0);
}

// This handset's own services: a connect is paired with the accept, the accepting side
// answers 1 and the payload goes over the data ports.
TEST_F(BtServicesTest, ConnectionsToOwnServicesCarryData) {
  std::int32_t notifier = -1, client = -1;
  ASSERT_EQ(RkBluetoothSocketCreate(&notifier, kBtKindRfcomm), 0);
  ASSERT_EQ(BtRfcommListen(68, notifier, 0), 0);
  // The channel is the third word of the listen's completion. Should that not arrive, at() throws
  // on the empty Words and the test fails there.
  std::int32_t channel = completionOf(68, 0x30094).at(2);
  ASSERT_EQ(channel, 1);
  // The accept stays pending until the client below connects, so its completion is read only after
  // the connect's.
  ASSERT_EQ(BtRfcommAccept(60, notifier), 0);
  ASSERT_EQ(RkBluetoothSocketCreate(&client, kBtKindRfcomm), 0);
  ASSERT_EQ(BtRfcommConnect(61, client, self_, channel, 0), 0);
  EXPECT_EQ(completionOf(61, 0x30090), Words({61, 0x30090, 0}));
  Words accepted = completionOf(60, 0x40093);
  ASSERT_EQ(accepted.size(), 4u);
  EXPECT_EQ(accepted[2], 0);
  // An accept's completion has the result in word 2 and the new connection in word 3. The notifier
  // itself stays open and accepts again further down.
  std::int32_t server = accepted[3];
  std::uint8_t peer[6];
  ASSERT_EQ(BtRfcommGetPeerAddress(server, peer), 0);
  // Both ends are on this handset, so the peer's address is its own.
  EXPECT_EQ(std::memcmp(peer, self_, 6), 0);
  std::uint8_t hello[5] = {'h', 'e', 'l', 'l', 'o'}, got[8] = {};
  ASSERT_EQ(BtRfcommWrite(62, client, hello, 5), 0);
  EXPECT_EQ(completionOf(62, 0x30091), Words({62, 0x30091, 5}));
  // Room for eight bytes while five were sent: the read completes with the five and does not wait
  // for more.
  ASSERT_EQ(BtRfcommRead(63, server, got, 8), 0);
  EXPECT_EQ(completionOf(63, 0x30092), Words({63, 0x30092, 5}));
  EXPECT_EQ(std::memcmp(got, hello, 5), 0);
  // Connecting to a channel nobody listens on: the unknown-PSM result.
  std::int32_t stray = -1;
  ASSERT_EQ(RkBluetoothSocketCreate(&stray, kBtKindRfcomm), 0);
  ASSERT_EQ(BtRfcommConnect(64, stray, self_, 9, 0), 0);
  EXPECT_EQ(completionOf(64, 0x30090), Words({64, 0x30090, -3}));
  // Closing the notifier while an accept waits in the simulator ends it as terminated.
  ASSERT_EQ(BtRfcommAccept(65, notifier), 0);
  // Requests run on the dispatcher's workers, so a close issued at once could overtake the accept.
  // The pause lets the accept reach the simulator first.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(BtConnectionClose(66, notifier), 0);
  EXPECT_EQ(completionOf(66, 0x30070), Words({66, 0x30070, 0}));
  Words ended = completionOf(65, 0x40093);
  ASSERT_EQ(ended.size(), 4u);
  EXPECT_EQ(ended[2], -258);
}

TEST_F(BtServicesTest, L2capConnectionsKeepPacketsAndTheirMtus) {
  std::int32_t notifier = -1, client = -1;
  ASSERT_EQ(RkBluetoothSocketCreate(&notifier, kBtKindL2cap), 0);
  // The receive MTU comes first, then the transmit MTU: this side takes packets of up to 1024
  // bytes and sends up to 512.
  ASSERT_EQ(BtL2capListen(69, notifier, 1024, 512, 0), 0);
  std::int32_t psm = completionOf(69, 0x30084).at(2);
  ASSERT_EQ(psm, 0x1001);
  ASSERT_EQ(BtL2capAccept(70, notifier), 0);
  ASSERT_EQ(RkBluetoothSocketCreate(&client, kBtKindL2cap), 0);
  // The client receives up to 672 bytes and passes -1 as its transmit MTU, which leaves the value
  // to the other side's receive MTU.
  ASSERT_EQ(BtL2capConnect(71, client, self_, psm, 672, -1, 0), 0);
  EXPECT_EQ(completionOf(71, 0x30080), Words({71, 0x30080, 0}));
  Words accepted = completionOf(70, 0x40083);
  ASSERT_EQ(accepted.size(), 4u);
  std::int32_t server = accepted[3];
  // Each direction ends at what both sides allow. The client sends up to the server's 1024, as it
  // set no limit of its own; the server sends up to 512, the smaller of its 512 and the client's
  // 672.
  EXPECT_EQ(BtL2capGetTransmitMtu(client), 1024);
  EXPECT_EQ(BtL2capGetReceiveMtu(client), 672);
  EXPECT_EQ(BtL2capGetTransmitMtu(server), 512);
  EXPECT_EQ(BtL2capGetReceiveMtu(server), 1024);
  ASSERT_EQ(BtL2capRequestTransmitMtu(175, client), 0);
  EXPECT_EQ(completionOf(175, 0x30085), Words({175, 0x30085, 1024}));
  ASSERT_EQ(BtL2capRequestReceiveMtu(176, server), 0);
  EXPECT_EQ(completionOf(176, 0x30086), Words({176, 0x30086, 1024}));
  // No connection has this number, so the request is refused by its return value and no event is
  // awaited.
  EXPECT_EQ(BtL2capRequestTransmitMtu(177, notifier + 100), -1);
  std::vector<std::uint8_t> packet(1000, 0x5A), got(2000);
  // One send after the other, as a Java thread's blocking sends come: requests run on
  // the dispatcher's workers, so two in flight together keep no order.
  ASSERT_EQ(BtL2capSend(72, client, packet.data(), 1000), 0);
  EXPECT_EQ(completionOf(72, 0x30081), Words({72, 0x30081, 1000}));
  ASSERT_EQ(BtL2capSend(73, client, packet.data(), 10), 0);
  ASSERT_EQ(BtL2capReceive(74, server, got.data(), 2000), 0);
  // The room of 2000 would hold both packets, yet each receive gives exactly one: first the 1000
  // bytes, then the 10.
  EXPECT_EQ(completionOf(74, 0x30082), Words({74, 0x30082, 1000}));
  ASSERT_EQ(BtL2capReceive(75, server, got.data(), 2000), 0);
  EXPECT_EQ(completionOf(75, 0x30082), Words({75, 0x30082, 10}));
  // A frame longer than the server's receive MTU fails the receive.
  std::vector<std::uint8_t> big(1025, 1);
  ASSERT_EQ(BtL2capSend(76, client, big.data(), 1025), 0);
  ASSERT_EQ(BtL2capReceive(77, server, got.data(), 2000), 0);
  // The frame is one byte over the 1024 the server receives. The failure is checked at the
  // receiving end; the send's own completion is not looked at.
  EXPECT_EQ(completionOf(77, 0x30082), Words({77, 0x30082, -1}));
}

}  // namespace
