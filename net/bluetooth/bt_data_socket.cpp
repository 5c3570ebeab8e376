/*
 * Carries Bluetooth payload over TCP streams on the local host, either as length-prefixed packets
 * or as raw bytes. A block is filled by listen, accept or connect, and the transfer calls then
 * work on the descriptor it holds. The packet calls share pendingLength: the readiness check may
 * consume a header and leave the length there for the receive that follows. A failed frame leaves
 * that state failed until accept or connect sets it anew. Closing may come from another thread, so
 * most calls load the descriptor once into a local and keep to it.
 */
#include "net/bluetooth/bt_data_socket.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;  // 127.0.0.1, host order
constexpr std::int32_t kBacklog = 3;
constexpr std::int32_t kScratch = 256;
constexpr std::int32_t kPsaiShutdownBoth = 2;

// The context is the caller's local copy of the descriptor, not the block, so a close in mid-frame
// does not turn it into -1 between two receives.
std::int32_t receiveFrom(void* context, std::uint8_t* buffer, std::int32_t size) {
  return PsaiSocketRecv(*static_cast<std::int32_t*>(context), buffer, size);
}

// Reads exactly `size` bytes (a stream may hand a frame over in pieces): false when the
// source ends or fails first.
bool readFully(BtByteSource source, void* context, std::uint8_t* buffer, std::int32_t size) {
  while (size > 0) {
    std::int32_t n = source(context, buffer, size);
    // A count above the request would move the pointer past the buffer and make `size` negative,
    // so it counts as a failure too.
    if (n <= 0 || n > size) return false;
    buffer += n;
    size -= n;
  }
  return true;
}

// One send may take just part of the data, so the rest is offered again: of 10 bytes with 6 taken,
// the next call sends 4. On false some bytes may already be out.
bool sendFully(std::int32_t socket, const std::uint8_t* data, std::int32_t length) {
  while (length > 0) {
    std::int32_t n = PsaiSocketSend(socket, data, length);
    if (n <= 0) return false;
    data += n;
    length -= n;
  }
  return true;
}

// Bytes 2C 01 00 00 give 44 + 256 = 300. A top byte of 80 or more gives a negative number, which
// both callers refuse. The casts come before the shifts so that the top byte is not shifted into
// the sign of an int.
std::int32_t frameLength(const std::uint8_t* header) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(header[0]) | static_cast<std::uint32_t>(header[1]) << 8 |
                                   static_cast<std::uint32_t>(header[2]) << 16 |
                                   static_cast<std::uint32_t>(header[3]) << 24);
}

std::int32_t newStreamSocket() { return PsaiSocketOpen(AF_INET, SOCK_STREAM, 0); }

std::string hexText(const std::uint8_t* bytes, int count) {
  std::string text;
  char pair[3];
  for (int i = 0; i < count; ++i) {
    std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
    text += pair;
  }
  return text;
}

}  // namespace

BtDataSocket::~BtDataSocket() {
  // Close moves a live descriptor into `retired`; after an earlier close it does nothing and
  // `retired` still holds the old one. Either way the next line releases it.
  BtDataSocketClose(*this);
  if (retired >= 0) PsaiSocketClose(retired);
}

std::int32_t BtDataPort(const std::uint8_t* address, std::int32_t psmOrChannel, std::int32_t base) {
  // With base 20000 and channel 3, a last byte of 05 gives 20503 and FE, which is -2, gives 19803.
  // The 64-bit sum cannot overflow before the range test.
  std::int64_t port = static_cast<std::int64_t>(base) + 100 * static_cast<std::int64_t>(static_cast<std::int8_t>(address[5])) + psmOrChannel;
  return port >= 1 && port <= 65535 ? static_cast<std::int32_t>(port) : -1;
}

std::string BtAddressText(const std::uint8_t* address) { return hexText(address, 6); }
std::string BtUuidText(const std::uint8_t* uuid) { return hexText(uuid, 16); }

std::int32_t BtDataSocketListen(BtDataSocket& block, const std::uint8_t* localAddress, std::int32_t psmOrChannel,
                                std::int32_t base) {
  std::int32_t port = BtDataPort(localAddress, psmOrChannel, base);
  std::int32_t s = newStreamSocket();
  if (s < 0) return -1;
  block.socket = s;
  block.listening = 1;
  block.address = {kLoopback, static_cast<std::uint16_t>(port)};
  PsaiSocketAllowAddressReuse(s);
  // The port is tested first: -1 has become 65535 in the address and must not reach the bind.
  if (port < 0 || PsaiSocketBind(s, &block.address, sizeof block.address) != PSAI_OK ||
      PsaiSocketListen(s, kBacklog) != PSAI_OK)
    return -1;
  return 0;
}

// `into` should hold no open socket, as its descriptor is simply overwritten. Its largestFrame is
// left as the caller set it.
std::int32_t BtDataSocketAccept(BtDataSocket& listening, BtDataSocket& into) {
  std::int32_t s = listening.socket;
  if (s < 0) return -1;
  PsaiSocketAddress peer{};
  std::int32_t length = sizeof peer;
  std::int32_t accepted = PsaiSocketAccept(s, &peer, &length);
  if (accepted < 0) return -1;
  into.socket = accepted;
  into.listening = 0;
  into.pendingLength = kBtFrameNoHeader;
  into.accepted = 0;
  into.address = peer;
  return 0;
}

std::int32_t BtDataSocketConnect(BtDataSocket& block, const std::uint8_t* remoteAddress, std::int32_t psmOrChannel,
                                 std::int32_t base) {
  BtDataSocketClose(block);
  block.listening = 0;
  block.pendingLength = kBtFrameNoHeader;
  std::int32_t port = BtDataPort(remoteAddress, psmOrChannel, base);
  std::uint32_t host = 0;
  if (port < 0 || PsaiSocketGetHostByName("localhost", &host) != PSAI_OK) return -1;
  std::int32_t s = newStreamSocket();
  if (s < 0) return -1;
  block.address = {host, static_cast<std::uint16_t>(port)};
  if (PsaiSocketConnect(s, &block.address, sizeof block.address) != PSAI_OK) {
    // The descriptor has not been in the block yet, so no other thread can be using it and it is
    // closed at once.
    PsaiSocketClose(s);
    return -1;
  }
  block.socket = s;
  return 0;
}

// Header and payload leave in separate sends, so two senders on one block must not overlap. An
// empty packet is a header of four zero bytes.
std::int32_t BtDataSocketSendPacket(BtDataSocket& block, const std::uint8_t* data, std::int32_t length) {
  std::int32_t s = block.socket;
  if (s < 0) return -1;
  std::uint8_t header[4];
  std::uint32_t value = static_cast<std::uint32_t>(length);
  for (int i = 0; i < 4; ++i) header[i] = static_cast<std::uint8_t>(value >> (8 * i));
  if (!sendFully(s, header, 4)) return -1;
  if (length > 0 && !sendFully(s, data, length)) return -1;
  return length;
}

std::int32_t BtReadFrame(BtByteSource source, void* context, std::int32_t* pending, std::uint8_t* buffer,
                         std::int32_t size, std::int32_t largestFrame) {
  std::int32_t length = *pending;
  *pending = kBtFrameBusy;
  // After a failure the stream may no longer stand at the start of a header, so the state stays
  // failed and later calls are refused.
  auto fail = [pending] {
    *pending = kBtFrameFailed;
    return -1;
  };
  if (length == kBtFrameNoHeader) {
    std::uint8_t header[4];
    if (!readFully(source, context, header, 4)) return fail();
    length = frameLength(header);
  }
  // A failure, a receive under way, or a length no peer may send.
  if (length < 0 || length > largestFrame) return fail();
  std::int32_t n = std::min(length, std::max(size, 0));
  if (n > 0 && !readFully(source, context, buffer, n)) return fail();
  std::uint8_t scratch[kScratch];
  // The rest is read away so that the next call starts at a header. For a 600-byte frame and a
  // 100-byte buffer, 500 bytes go in steps of 256 and 244, and 100 is returned.
  for (std::int32_t rest = length - n; rest > 0;) {
    std::int32_t step = std::min(rest, kScratch);
    if (!readFully(source, context, scratch, step)) return fail();
    rest -= step;
  }
  *pending = kBtFrameNoHeader;
  return n;
}

std::int32_t BtDataSocketPacketReady(BtDataSocket& block) {
  std::int32_t s = block.socket;
  if (s < 0) return 0;
  if (block.pendingLength == kBtFrameNoHeader) {
    // With fewer than four bytes nothing is consumed, so the header read below does not have to
    // wait for the peer.
    if (PsaiSocketAvailable(s) < 4) return 0;
    std::uint8_t header[4];
    block.pendingLength = kBtFrameBusy;
    // Reads the header only: the frame length is checked with it.
    if (!readFully(receiveFrom, &s, header, 4)) {
      block.pendingLength = kBtFrameFailed;
      return 0;
    }
    std::int32_t length = frameLength(header);
    block.pendingLength = length < 0 || length > block.largestFrame ? kBtFrameFailed : length;
  }
  if (block.pendingLength < 0) return 0;
  // A frame of length 0 is ready as soon as its header has been read.
  return PsaiSocketAvailable(s) >= block.pendingLength ? 1 : 0;
}

std::int32_t BtDataSocketReceivePacket(BtDataSocket& block, std::uint8_t* buffer, std::int32_t size) {
  std::int32_t s = block.socket;
  if (s < 0) return -1;
  return BtReadFrame(receiveFrom, &s, &block.pendingLength, buffer, size, block.largestFrame);
}

// A single send: the count may be less than `length`, and the caller has to offer the rest.
std::int32_t BtDataSocketWrite(BtDataSocket& block, const std::uint8_t* data, std::int32_t length) {
  std::int32_t s = block.socket;
  if (s < 0) return -1;
  return PsaiSocketSend(s, data, length);
}

std::int32_t BtDataSocketAvailable(BtDataSocket& block) {
  std::int32_t s = block.socket;
  return s < 0 ? -1 : PsaiSocketAvailable(s);
}

std::int32_t BtDataSocketWaitReadable(BtDataSocket& block, std::chrono::milliseconds limit) {
  return PsaiSocketWaitReadable(block.socket, static_cast<std::int32_t>(limit.count()));
}

std::int32_t BtDataSocketRead(BtDataSocket& block, std::uint8_t* buffer, std::int32_t size) {
  std::int32_t s = block.socket;
  if (s < 0) return -1;
  return PsaiSocketRecv(s, buffer, size);
}

// The exchange lets one of several closers do the work; the others see -1. There is one retired
// slot, so closing a second socket of the same block releases the first one's descriptor.
void BtDataSocketClose(BtDataSocket& block) {
  std::int32_t s = block.socket.exchange(-1);
  if (s < 0) return;
  PsaiSocketShutdown(s, kPsaiShutdownBoth);
  if (block.retired >= 0) PsaiSocketClose(block.retired);
  block.retired = s;
}
