// The data sockets of Bluetooth connections and the connection table: the port rule,
// L2CAP framing and its checks on what the peer sends, the RFCOMM stream, and the slot
// operations, with a socket pair standing in for the peer.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/bluetooth/bt_connection.h"
#include "net/bluetooth/bt_data_socket.h"
#include "net/bluetooth/bt_dispatcher.h"
#include "net/bluetooth/fuzz/bt_frame_fuzz_target.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A data socket block whose peer is the other end of a socket pair.
class SocketPair {
 public:
  // EXPECT is used because gtest's ASSERT macros return from the function, which a constructor
  // does not allow. One end becomes the block's socket, the other stays with the test as the peer.
  SocketPair() {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    block.socket = fds[0];
    peer_ = fds[1];
  }
  // closePeer leaves -1 behind, so the descriptor is not closed a second time here, when its
  // number might already belong to another socket.
  ~SocketPair() {
    if (peer_ >= 0) close(peer_);
  }
  // ASSERT_EQ needs a function returning void, and a failure here leaves only this helper, not the
  // test that called it.
  void send(const Bytes& bytes) { ASSERT_EQ(::send(peer_, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size())); }
  // Builds a whole L2CAP frame: the payload length as four bytes, lowest first, then that many
  // fill bytes. A length of 300 (0x12C) goes out as 2C 01 00 00.
  void frame(std::uint32_t length, std::uint8_t fill) {
    Bytes bytes = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                   static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
    // resize keeps the four header bytes already there and gives the fill value only to the added
    // payload.
    bytes.resize(4 + length, fill);
    send(bytes);
  }
  // Collects exactly count bytes, since one recv on a stream may return fewer. It blocks while
  // bytes are still owed and the other end is open; on a close or an error it returns the shorter
  // part, which then fails the caller's comparison.
  Bytes received(std::size_t count) {
    Bytes bytes(count);
    std::size_t got = 0;
    while (got < count) {
      ssize_t n = recv(peer_, bytes.data() + got, count - got, 0);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
  }
  void closePeer() {
    close(peer_);
    peer_ = -1;
  }
  BtDataSocket block;

 private:
  int peer_;
};

// The expected ports fit base + 100 * last byte + channel, with the last byte taken as signed and
// 20000 as the default base. So 0x05 and 4097 give 20000 + 500 + 4097 = 24597, while 0xFF counts
// as -1 and gives 20000 - 100 + 3 = 19903. With 0x7F and 0xFFFF the sum is 98235, above the
// highest port 65535, so the answer is -1.
TEST(BtDataPort, FollowsTheAddressesLastByteAndTheChannel) {
  struct Case {
    std::uint8_t last;
    std::int32_t channel, port;
  } cases[] = {{0x05, 4097, 24597}, {0xFF, 3, 19903}, {0x01, 1, 20101}, {0x80, 1, 7201}, {0x7F, 0xFFFF, -1}};
  for (const Case& c : cases) {
    std::uint8_t address[6] = {0x0B, 0x0D, 0x5E, 0, 0, c.last};
    // The byte is cast to int for the failure message, as a uint8_t would be printed as a
    // character.
    EXPECT_EQ(BtDataPort(address, c.channel), c.port) << int(c.last) << " " << c.channel;
  }
  // Another simulator's base moves every port alike.
  std::uint8_t second[6] = {0x0B, 0x0D, 0x5E, 0, 0, 0x01};
  EXPECT_EQ(BtDataPort(second, 1, 26000), 26101);
  // The range check applies to the sum with any base: 2000 + 100 + 65535 = 67635 is too large for
  // a port.
  EXPECT_EQ(BtDataPort(second, 0xFFFF, 2000), -1);
}

TEST(BtTexts, AddressesAndUuidsAreUpperCaseHex) {
  std::uint8_t address[6] = {0x0b, 0x0d, 0x5e, 0xa0, 0x00, 0xff};
  EXPECT_EQ(BtAddressText(address), "0B0D5EA000FF");
  // The twelve bytes not listed are zero by aggregate initialisation, hence the 24 zero digits at
  // the end of the text.
  std::uint8_t uuid[16] = {0xb0, 0xe1, 0xc0, 0xde};
  EXPECT_EQ(BtUuidText(uuid), "B0E1C0DE000000000000000000000000");
}

TEST(BtL2capFrames, ASentPacketIsItsLengthThenThePayload) {
  SocketPair pair;
  std::uint8_t payload[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // The result counts the payload only: 10, although 14 bytes go on the wire.
  EXPECT_EQ(BtDataSocketSendPacket(pair.block, payload, 10), 10);
  Bytes wire = pair.received(14);
  EXPECT_EQ(wire, (Bytes{0x0A, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // An empty packet is still a packet. Its header of four zero bytes must be sent, or the peer
  // would never learn of it.
  EXPECT_EQ(BtDataSocketSendPacket(pair.block, payload, 0), 0);
  EXPECT_EQ(pair.received(4), (Bytes{0, 0, 0, 0}));
}

TEST(BtL2capFrames, ALongPacketIsCutToTheBufferAndTheNextStaysWhole) {
  SocketPair pair;
  pair.frame(300, 0x11);
  pair.frame(5, 0x22);
  std::uint8_t buffer[100];
  // The 200 bytes that do not fit must be read off the stream and dropped; left there, the next
  // read would take four of them for a header.
  EXPECT_EQ(BtDataSocketReceivePacket(pair.block, buffer, 100), 100);
  EXPECT_EQ(buffer[99], 0x11);
  std::uint8_t next[16] = {};
  EXPECT_EQ(BtDataSocketReceivePacket(pair.block, next, 16), 5);
  EXPECT_EQ(next[4], 0x22);
  // The byte after the payload keeps its initial zero, so the read wrote no more than the packet's
  // five bytes.
  EXPECT_EQ(next[5], 0);
}

TEST(BtL2capFrames, PacketReadyWaitsForTheWholePacket) {
  SocketPair pair;
  // Three of the four header bytes. The ready check must leave them in the socket, since the block
  // has no state for half a header.
  pair.send({3, 0, 0});
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(BtDataSocketPacketReady(pair.block), 0);
  EXPECT_EQ(pair.block.pendingLength, kBtFrameNoHeader);  // nothing read yet
  pair.send({0, 'a', 'b'});
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(BtDataSocketPacketReady(pair.block), 0);  // header read, one byte missing
  // The header has now been consumed, so its length has to be kept in the block; the later receive
  // starts from this 3 and reads only the payload.
  EXPECT_EQ(pair.block.pendingLength, 3);
  pair.send({'c'});
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(BtDataSocketPacketReady(pair.block), 1);
  std::uint8_t buffer[8];
  EXPECT_EQ(BtDataSocketReceivePacket(pair.block, buffer, 8), 3);
  EXPECT_EQ(std::memcmp(buffer, "abc", 3), 0);
}

// A frame read in pieces, as a stream may deliver it, is read whole.
TEST(BtL2capFrames, AFrameArrivingInPiecesIsReadWhole) {
  SocketPair pair;
  // The peer needs its own thread because the receive below blocks until the whole frame is in.
  // The header itself is split: 00 10 and then 00 00 make 0x1000, or 4096, and the payload follows
  // in four pieces of 1000 bytes and one of 96.
  std::thread slowPeer([&] {
    pair.send({0x00, 0x10});
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pair.send({0, 0});
    Bytes payload(0x1000, 0x33);
    for (std::size_t at = 0; at < payload.size(); at += 1000) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      pair.send(Bytes(payload.begin() + static_cast<long>(at),
                      payload.begin() + static_cast<long>(std::min(payload.size(), at + 1000))));
    }
  });
  Bytes buffer(0x1000);
  EXPECT_EQ(BtDataSocketReceivePacket(pair.block, buffer.data(), 0x1000), 0x1000);
  EXPECT_EQ(buffer.back(), 0x33);
  // The thread uses pair by reference, so it must end before pair is destroyed.
  slowPeer.join();
}

// What a peer may not send: each read fails clearly, and the socket stays failed.
TEST(BtL2capFrames, LengthsThePeerMayNotSendFailTheRead) {
  struct Case {
    const char* what;
    Bytes wire;
    bool closeAfter;
  } cases[] = {
      {"longer than the receive MTU", {0x01, 0x02, 0, 0, 1, 2, 3}, false},
      {"negative", {0xFF, 0xFF, 0xFF, 0xFF}, false},
      {"huge", {0xFF, 0xFF, 0xFF, 0x7F}, false},
      {"cut short by the peer", {0x10, 0, 0, 0, 1, 2, 3}, true},
      {"a header cut short", {0x10, 0}, true},
  };
  for (const Case& c : cases) {
    SocketPair pair;
    // With a limit of 512 the first case, whose header says 513, is just one byte too long.
    pair.block.largestFrame = 512;
    pair.send(c.wire);
    if (c.closeAfter) pair.closePeer();
    std::uint8_t buffer[64];
    EXPECT_EQ(BtDataSocketReceivePacket(pair.block, buffer, 64), -1) << c.what;
    // After a bad header the frame borders are lost, so the failure is kept in pendingLength: the
    // ready check then answers 0 and a second receive gives -1 again.
    EXPECT_EQ(pair.block.pendingLength, kBtFrameFailed) << c.what;
    EXPECT_EQ(BtDataSocketPacketReady(pair.block), 0) << c.what;
    EXPECT_EQ(BtDataSocketReceivePacket(pair.block, buffer, 64), -1) << c.what;
  }
}

// The ready check applies the same limit as the receive: 49 against a largest frame of 48 fails
// the socket, even though the whole packet has arrived.
TEST(BtL2capFrames, PacketReadyRefusesAnOverlongHeader) {
  SocketPair pair;
  pair.block.largestFrame = 48;
  pair.frame(49, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(BtDataSocketPacketReady(pair.block), 0);
  EXPECT_EQ(pair.block.pendingLength, kBtFrameFailed);
}

TEST(BtRfcommStream, BytesPassUnframed) {
  SocketPair pair;
  std::uint8_t data[3] = {'x', 'y', 'z'};
  EXPECT_EQ(BtDataSocketWrite(pair.block, data, 3), 3);
  EXPECT_EQ(pair.received(3), (Bytes{'x', 'y', 'z'}));
  pair.send({'1', '2'});
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(BtDataSocketAvailable(pair.block), 2);
  std::uint8_t buffer[8];
  // A read returns what is there, 2 bytes of the 8 asked for, and does not wait to fill the
  // buffer.
  EXPECT_EQ(BtDataSocketRead(pair.block, buffer, 8), 2);
  pair.closePeer();
  // The two endings differ: 0 is the end of the stream after the peer closed, -1 is a read on a
  // socket closed on this side.
  EXPECT_EQ(BtDataSocketRead(pair.block, buffer, 8), 0);
  BtDataSocketClose(pair.block);
  EXPECT_EQ(BtDataSocketRead(pair.block, buffer, 8), -1);
}

// There is nothing to compare here: the test passes when the fuzz target returns for every seed
// and for every shorter prefix of it.
TEST(BtFrameFuzzSeeds, ReadCleanly) {
  const std::vector<Bytes> seeds = {
      {},
      {25, 4, 0, 3, 10, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
      {1, 0, 8, 0, 200, 0, 0, 0},
      {2, 0, 8, 15, 0xFF, 0xFF, 0xFF, 0xFF},
      {0, 255, 255, 7, 0, 0, 0, 0, 4, 0, 0, 0, 'a', 'b'},
      {255, 255, 255, 0, 0, 1, 0, 0},
  };
  for (const Bytes& seed : seeds) {
    fuzzBtFrames(seed.data(), seed.size());
    // Every cut of a seed too.
    for (std::size_t n = 0; n < seed.size(); ++n) fuzzBtFrames(seed.data(), n);
  }
}

// ---- the connection table -------------------------------------------------------------

std::mutex postedLock;
// Signalled after each post, so that completionOf wakes as soon as its record may be there.
std::condition_variable postedChanged;
std::vector<std::vector<std::int32_t>> posted;

// Stands in for the VM's event queue. The upper half of the second word is the record's length in
// words, so a type of 0x30021 means three. The words are copied because the record belongs to the
// caller.
std::int32_t recordPost(const std::int32_t* words) {
  std::int32_t count = static_cast<std::int32_t>(static_cast<std::uint32_t>(words[1]) >> 16);
  {
    std::lock_guard<std::mutex> guard(postedLock);
    posted.emplace_back(words, words + count);
  }
  postedChanged.notify_all();
  return 0;
}

// Waits up to ten seconds for the completion with this caller id and returns it, or an empty
// vector when none came. Nothing clears the posted list between the tests of this file, so each
// request that is waited for needs an id of its own.
std::vector<std::int32_t> completionOf(std::int32_t callerId) {
  std::unique_lock<std::mutex> guard(postedLock);
  std::vector<std::int32_t> found;
  postedChanged.wait_for(guard, std::chrono::seconds(10), [&] {
    for (const auto& w : posted)
      if (w[0] == callerId) found = w;
    return !found.empty();
  });
  return found;
}

class BtConnectionTable : public ::testing::Test {
 protected:
  // The poster is set before the dispatcher starts, so that no worker can finish a request without
  // a place to post to.
  void SetUp() override {
    BtSetEventPoster(&recordPost);
    BtStartDispatcher();
  }
  // The table outlives a test, so its slots are freed here; otherwise the sixteen taken by one
  // test would leave none for the next. The poster goes last, because workers may post until the
  // dispatcher has stopped.
  void TearDown() override {
    BtConnectionCloseAll();
    BtStopDispatcher();
    BtSetEventPoster(nullptr);
  }
};

TEST_F(BtConnectionTable, SixteenSlotsTheLowestFreeFirst) {
  std::vector<std::int32_t> ids;
  for (int i = 0; i < kBtConnectionSlots; ++i) {
    std::int32_t id = -1;
    // Kinds 0 and 1 alternate, yet the ids run on without a gap: both kinds share one table, and
    // the id is the slot's index.
    ASSERT_EQ(RkBluetoothSocketCreate(&id, i % 2), 0);
    EXPECT_EQ(id, i);
  }
  std::int32_t id = -1;
  EXPECT_EQ(RkBluetoothSocketCreate(&id, kBtKindRfcomm), -1);
  EXPECT_EQ(RkBluetoothSocketCreate(&id, 2), -1);
  // A slot that never got a simulator object is freed and reports -1.
  EXPECT_EQ(BtConnectionRelease(5), -1);
  EXPECT_EQ(RkBluetoothSocketCreate(&id, kBtKindL2cap), 0);
  EXPECT_EQ(id, 5);
}

TEST_F(BtConnectionTable, RequestsOnASlotOfTheOtherKindAreRefused) {
  std::int32_t l2cap = -1, rfcomm = -1;
  ASSERT_EQ(RkBluetoothSocketCreate(&l2cap, kBtKindL2cap), 0);
  ASSERT_EQ(RkBluetoothSocketCreate(&rfcomm, kBtKindRfcomm), 0);
  std::uint8_t address[6] = {}, buffer[4] = {};
  // These are refused by the call itself with -1, whereas an accepted request returns 0 and
  // reports its outcome later through a posted event.
  EXPECT_EQ(BtRfcommConnect(1, l2cap, address, 1, 0), -1);
  EXPECT_EQ(BtL2capConnect(2, rfcomm, address, 0x1001, 672, 672, 0), -1);
  EXPECT_EQ(BtRfcommRead(3, l2cap, buffer, 4), -1);
  EXPECT_EQ(BtL2capSend(4, rfcomm, buffer, 4), -1);
  EXPECT_EQ(BtL2capAccept(5, rfcomm), -1);
  // The ready question has only yes or no as answers, so the wrong kind reads as 0 here and not as
  // -1.
  EXPECT_EQ(BtL2capIsReady(rfcomm), 0);
  EXPECT_EQ(BtRfcommAvailable(l2cap), -1);
  // Slot 15 lies within the table but is not in use; 16 is one past its end.
  EXPECT_EQ(BtConnectionClose(6, 15), -1);
  EXPECT_EQ(BtConnectionClose(7, 16), -1);
}

TEST_F(BtConnectionTable, FindByKeyComparesAddressKindAndChannel) {
  std::int32_t id = -1;
  ASSERT_EQ(RkBluetoothSocketCreate(&id, kBtKindRfcomm), 0);
  std::shared_ptr<BtConnection> record = BtConnectionAt(id);
  std::uint8_t address[6] = {0x0B, 0x0D, 0x5E, 0, 0, 2};
  // Only the address and the channel are filled in by hand: the create call has already put the
  // kind into the record's key.
  std::memcpy(record->key.address, address, 6);
  record->key.psmOrChannel = 3;
  BtConnectionKey key{};
  std::memcpy(key.address, address, 6);
  key.kind = kBtKindRfcomm;
  key.psmOrChannel = 3;
  key.unused[0] = 0x77;  // never compared
  EXPECT_EQ(BtConnectionFindByKey(key), id);
  EXPECT_EQ(BtConnectionIsAuthorized(key), 0);
  EXPECT_TRUE(BtConnectionSetAuthorized(key));
  EXPECT_EQ(BtConnectionIsAuthorized(key), 1);
  key.psmOrChannel = 4;
  EXPECT_EQ(BtConnectionFindByKey(key), -1);
  EXPECT_EQ(BtConnectionIsAuthorized(key), 0);
}

// A read that waits on a slot ends with -1 (an IOException for Java) when the slot is
// freed, instead of waiting for ever or reading as the end of the stream.
TEST_F(BtConnectionTable, FreeingASlotWakesItsWaitingRead) {
  std::int32_t id = -1;
  ASSERT_EQ(RkBluetoothSocketCreate(&id, kBtKindRfcomm), 0);
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  // The socket is placed straight into the slot, so no simulator is needed. The test keeps fds[1]
  // open until the end; a close of it would end the read with 0 and hide what is tested.
  BtConnectionAt(id)->dataSocket.socket = fds[0];
  std::uint8_t buffer[16];
  ASSERT_EQ(BtRfcommRead(41, id, buffer, 16), 0);
  // Gives the worker time to enter the blocking read, so that the release has a waiting read to
  // wake.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  BtConnectionRelease(id);
  std::vector<std::int32_t> read = completionOf(41);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[1], kBtEventRfcommRead);
  EXPECT_EQ(read[2], -1);
  close(fds[1]);
}

TEST_F(BtConnectionTable, AnL2capReceiveWaitingOnAFreedSlotFails) {
  std::int32_t id = -1;
  ASSERT_EQ(RkBluetoothSocketCreate(&id, kBtKindL2cap), 0);
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  BtConnectionAt(id)->dataSocket.socket = fds[0];
  std::uint8_t buffer[16];
  ASSERT_EQ(BtL2capReceive(42, id, buffer, 16), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(BtConnectionClose(43, id), 0);
  EXPECT_EQ(completionOf(42), (std::vector<std::int32_t>{42, kBtEventL2capReceived, -1}));
  // The close has a completion of its own beside that of the receive it ended. It carries -1, as
  // this slot never got a simulator object.
  EXPECT_EQ(completionOf(43), (std::vector<std::int32_t>{43, kBtEventSocketClosed, -1}));
  close(fds[1]);
}

}  // namespace
