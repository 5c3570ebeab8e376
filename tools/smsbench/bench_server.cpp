/*
 * Exchanges WMA datagrams with one client address over UDP. start() opens the socket and runs a
 * receive thread, which checks each datagram, hands it to the current mode as an event and, for
 * data, sends the acknowledgement or echo the handler asks for. Messages can be sent from other
 * threads at the same time, so transmitLock_ guards the transmit buffer, the sequence number and
 * the sends. The mode is an atomic pointer that may change between events.
 */
#include "tools/smsbench/bench_server.h"

#include "net/wma/wma_packet.h"
#include "tools/smsbench/bench_output.h"
#include "tools/smsbench/test_file.h"

#include <chrono>
#include <climits>

namespace {

// The header and the largest body the transmit buffer takes.
constexpr size_t kTransmitBufferSize = 65792;
constexpr size_t kReceiveBufferSize = 65536;
constexpr auto kReceivePause = std::chrono::milliseconds(100);

}  // namespace

BenchServer::BenchServer(BenchIpv4 clientAddress, uint16_t clientPort)
    : clientAddress_(clientAddress),
      clientPort_(clientPort),
      transmitBuffer_(kTransmitBufferSize),
      receiveBuffer_(kReceiveBufferSize) {}

// The thread must be joined before the members go, since destroying a running std::thread ends the
// program.
BenchServer::~BenchServer() { stop(); }

bool BenchServer::start(BenchIpv4 bindAddress, uint16_t serverPort) {
  if (!socket_.open(bindAddress, serverPort)) return false;
  receiver_ = std::thread([this] { receiveLoop(); });
  return true;
}

// The order matters: interrupt() ends the wait in receiveLoop, join() waits for the thread, and
// only then is the socket closed under nobody. The joinable() test allows a second call, or one
// without a successful start().
void BenchServer::stop() {
  socket_.interrupt();
  if (receiver_.joinable()) receiver_.join();
  socket_.close();
}

// The handler is not owned and must outlive its use; null selects the receive handler.
void BenchServer::setMode(BenchHandler* handler) { mode_.store(handler); }

BenchHandler& BenchServer::mode() const {
  BenchHandler* handler = mode_.load();
  return handler != nullptr ? *handler : BenchReceiveHandler();
}

bool BenchServer::sendDatagram(const uint8_t* data, size_t length) {
  return socket_.sendTo(data, length, clientAddress_, clientPort_);
}

bool BenchServer::sendMessage(const BenchMessage& message, uint8_t protocol) {
  std::lock_guard<std::mutex> guard(transmitLock_);
  // Only the low byte goes on the wire, so message 256 is sent as 0.
  WmaPacket packet = BenchMessageToPacket(message, protocol, static_cast<uint8_t>(sequence_));
  // A message too large for the transmit buffer is refused, not cut.
  size_t length = WmaPacketEncode(packet, transmitBuffer_.data(), transmitBuffer_.size());
  if (length == 0 || !sendDatagram(transmitBuffer_.data(), length)) {
    BenchPrintErr(":Packet send failed\n");
    return false;
  }
  // Advances only after a successful send, so a failed one does not use up a number. INT_MAX ends
  // in byte 255, so going back to 0 keeps the byte sequence unbroken.
  sequence_ = sequence_ == INT_MAX ? 0 : sequence_ + 1;
  return true;
}

void BenchServer::sendFile(const std::string& path, uint8_t protocol) {
  BenchMessage message;
  if (BenchLoadTestFile(path, message) == BenchLoadResult::cannotOpen) {
    BenchPrintErr(BenchFormat("Cannot open %s\n", path.c_str()));
  }
  sendMessage(message, protocol);
}

void BenchServer::receiveLoop() {
  for (;;) {
    size_t length = 0;
    // Any result other than a datagram, such as the interrupt from stop(), ends the thread.
    if (socket_.receive(receiveBuffer_.data(), receiveBuffer_.size(), &length) != UdpSocket::Wait::datagram) {
      return;
    }
    std::this_thread::sleep_for(kReceivePause);
    // The reported length can exceed the buffer; passing it on would let the decoder read past the
    // end.
    if (length > receiveBuffer_.size()) {
      BenchPrintErr(BenchFormat("[Recv] Bad message length(%zu)\n", length));
      continue;
    }
    handleDatagram(receiveBuffer_.data(), length);
  }
}

void BenchServer::handleDatagram(const uint8_t* data, size_t length) {
  // Must come before the three header bytes are read.
  if (length < kWmaHeaderSize) {
    BenchPrintErr(BenchFormat("[Recv] Bad message length(%zu)\n", length));
    return;
  }
  uint8_t protocol = data[0];
  uint8_t type = data[1];
  int sequence = data[2];
  bool isData = type == kWmaTypeData;
  bool isAck = type == kWmaTypeAck;
  switch (protocol) {
    case kWmaProtocolGsmSms:
    case kWmaProtocolCdmaSms: {
      bool gsm = protocol == kWmaProtocolGsmSms;
      // Returning here means that only a wrong type for a known protocol reaches the last line.
      if (isData) return handleData(data, length, gsm ? kBenchGsmData : kBenchCdmaData);
      if (isAck) return handleAck(length, gsm ? kBenchGsmAck : kBenchCdmaAck, sequence);
      break;
    }
    case kWmaProtocolCbs:
      // The emulator never sends CBS messages; only their acknowledgements are expected.
      if (isAck) return handleAck(length, kBenchCbsAck, sequence);
      break;
    default: BenchPrintErr(BenchFormat("[Recv] Bad protocol(%d)\n", protocol)); return;
  }
  BenchPrintErr(BenchFormat("[Recv] Bad message Type(%d,%d)\n", protocol, type));
}

void BenchServer::handleData(const uint8_t* data, size_t length, int event) {
  WmaPacket packet;
  if (WmaPacketDecode(data, length, &packet) != WmaDecodeResult::ok) {
    BenchPrintErr(BenchFormat("[Recv] Bad message length(%zu)\n", length));
    return;
  }
  BenchMessage message = BenchMessageFromPacket(packet);
  // The handler runs before the acknowledgement goes out, so its dump appears above ":sent ACK.".
  int answer = mode().onEvent(event, &message, packet.sequence);
  if (answer < 0) return;

  // Repeats the protocol and sequence of the message; header bytes not listed are zero.
  const uint8_t ack[kWmaHeaderSize] = {packet.protocol, kWmaTypeAck, packet.sequence};
  bool acked;
  {
    std::lock_guard<std::mutex> guard(transmitLock_);
    acked = sendDatagram(ack, sizeof ack);
  }
  BenchPrintErr(acked ? ":sent ACK.\n" : ":failed to send ACK.\n");
  if (answer != kBenchAckAndEcho) return;
  bool echoed;
  {
    std::lock_guard<std::mutex> guard(transmitLock_);
    // Sends the received bytes unchanged, sequence number included. They are still intact because
    // the next receive starts only after this returns.
    echoed = sendDatagram(data, length);
  }
  BenchPrintErr(echoed ? ":loopback.\n" : ":failed to loopback.\n");
}

void BenchServer::handleAck(size_t length, int event, int sequence) {
  if (length != kWmaHeaderSize) {
    BenchPrintErr(BenchFormat("[Recv] Bad message length(%zu)\n", length));
    return;
  }
  // Called without transmitLock_, because AutoTest sends its next message from inside onEvent and
  // that takes the lock. The answer is dropped: an acknowledgement is not itself acknowledged.
  mode().onEvent(event, nullptr, sequence);
}
