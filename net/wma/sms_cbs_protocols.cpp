// The SMS and CBS protocols: protocol slots, GSM 7-bit, UCS-2 and binary payloads,
// segment counts, sends with a 3,000 ms acknowledgement timer (SMS), and the receive
// handlers on the messaging transport (protocol byte 0 for SMS, 1 for CBS).
//
// Each protocol has ten slots; dynamic ports are 16000 to 16999. Whichever of the
// acknowledgement and the timer comes first reports the send; the late one finds nothing.
// A received payload is decoded only up to its PayloadDataLength and cut to the handset's
// buffers (push port 248, sender 249, 456 characters).
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "net/wma/gsm_alphabet.h"
#include "net/wma/wma_internal.h"
#include "net/wma/wma_packet.h"
#include "net/wma/wma_transport.h"
#include "vm/platform/Psai.h"
#include "vm/platform/RkPropertyTable.h"

namespace {

// A handle is the slot index plus one, so valid handles are 1 to 10.
constexpr std::int32_t kSlots = 10;
constexpr std::int32_t kPortFirst = 16000;
constexpr std::int32_t kPortLast = 16999;
constexpr std::uint32_t kAckTimeoutMs = 3000;
// The receive buffers of the handset: push address text, sender address text (after the
// scheme) and decoded characters; longer fields of a received packet are cut to them.
constexpr std::size_t kPushPortTextMax = 248;
constexpr std::size_t kSenderTextMax = 249;
constexpr std::size_t kDecodedCharactersMax = 456;

// The payload types smsSend writes and WmaMessageFromPacket reads. They also set the unit of
// payloadLength: septets for GSM, bytes for binary, 16-bit characters for UCS-2.
constexpr std::uint8_t kPayloadGsm = 0;
constexpr std::uint8_t kPayloadBinary = 4;
constexpr std::uint8_t kPayloadUcs2 = 8;

// One open connection. `connection` is the caller's number, handed back with events; the handle
// that open returns is a different number. The fields are guarded by the mutex of the Protocol.
struct ProtocolSlot {
  bool inUse = false;
  std::int32_t connection = -1;
  bool server = false;
  std::string host;
  std::int32_t port = 0;
  PsaiTimerId timer = -1;
  // -1 means that no send waits. Sequence numbers are 0 to 255, so no acknowledgement can match
  // it.
  std::int32_t pendingSequence = -1;
  std::uint32_t generation = 0;  // tells a stale timer from the current one
};

// The state of one protocol. SMS and CBS share the functions below and differ in the instance
// passed to them; the mutex guards the slots and counters.
struct Protocol {
  Protocol(const char* s, std::uint8_t b) : scheme(s), byte(b) {}
  const char* scheme;
  std::uint8_t byte;
  std::string ownNumber;
  std::int32_t portCounter = kPortFirst;
  // Eight bits wide, so 255 is followed by 0.
  std::uint8_t sequence = 0;
  ProtocolSlot slots[kSlots];
  std::mutex mutex;
};

Protocol sms{"sms", kWmaProtocolGsmSms};
Protocol cbs{"cbs", kWmaProtocolCbs};
WmaProtocolListener listener = nullptr;

// Hands the message over to the listener, which then owns it; with no listener it is deleted here.
// The callers release the protocol mutex first, because a listener that opens, closes or sends
// from the event would otherwise lock it twice.
void report(std::int32_t connection, std::int32_t event, RkWmaMessage* message = nullptr,
            const std::string& pushAddress = std::string()) {
  if (listener) {
    listener(connection, event, 0, message, pushAddress);
  } else {
    delete message;
  }
}

void initialize(Protocol& p, const char* ownNumber, std::int32_t length) {
  std::lock_guard<std::mutex> guard(p.mutex);
  // The length decides, so the number needs no terminating zero. Null or a length of 0 or less
  // gives an empty number.
  p.ownNumber.assign(ownNumber ? ownNumber : "", ownNumber && length > 0 ? static_cast<std::size_t>(length) : 0);
  p.portCounter = kPortFirst;
  p.sequence = 0;
  for (ProtocolSlot& slot : p.slots) slot = ProtocolSlot{};
}

// Takes the first free slot and returns its handle, 1 to 10. With all ten in use the result is the
// cannot-create error.
std::int32_t open(Protocol& p, std::int32_t connection, const std::string& host, std::int32_t port, bool server) {
  std::lock_guard<std::mutex> guard(p.mutex);
  if (server) {
    for (const ProtocolSlot& slot : p.slots) {
      // Two servers cannot share a port, since receiveData picks the connection by port. Port -1
      // asks for a dynamic port and is left out of the comparison.
      if (slot.inUse && slot.server && slot.port == port && port != -1) return RK_WMA_ERROR_CONNECTION_CANT_CREATE;
    }
  } else if (host.empty()) {
    // A client sends to its host, so it cannot do without one.
    return RK_WMA_ERROR_IO_ERROR;
  }
  for (std::int32_t i = 0; i < kSlots; ++i) {
    ProtocolSlot& slot = p.slots[i];
    if (slot.inUse) continue;
    // The first such server gets 16000, the next 16001, and after 16999 the count starts again at
    // 16000. The port is drawn once a free slot is found, so a full table uses none up.
    if (server && port == -1) {
      port = p.portCounter;
      p.portCounter = p.portCounter >= kPortLast ? kPortFirst : p.portCounter + 1;
    }
    // The generation outlives the overwriting of the slot, so that successive openings of a slot
    // differ.
    std::uint32_t generation = slot.generation + 1;
    slot = ProtocolSlot{true, connection, server, host, port, -1, -1, generation};
    return i + 1;
  }
  return RK_WMA_ERROR_CONNECTION_CANT_CREATE;
}

// The caller must hold the mutex, also while it uses the pointer. Null stands for a handle out of
// range or a closed slot.
ProtocolSlot* slotOf(Protocol& p, std::int32_t handle) {
  if (handle < 1 || handle > kSlots || !p.slots[handle - 1].inUse) return nullptr;
  return &p.slots[handle - 1];
}

std::int32_t close(Protocol& p, std::int32_t handle) {
  std::lock_guard<std::mutex> guard(p.mutex);
  ProtocolSlot* slot = slotOf(p, handle);
  if (!slot) return RK_WMA_ERROR_IO_ERROR;
  if (slot->timer >= 0) PsaiTimerStop(slot->timer);
  // Stopping the timer may come too late for a callback that already waits for the mutex. With the
  // generation moved on, that callback finds another number and leaves the slot alone.
  std::uint32_t generation = slot->generation + 1;
  *slot = ProtocolSlot{};
  slot->generation = generation;
  return RK_WMA_OK;
}

// ---- SMS ------------------------------------------------------------------------------

std::int32_t smsOpen(std::int32_t connection, const std::string& host, std::int32_t port, bool server) {
  return open(sms, connection, host, port, server);
}
std::int32_t smsClose(std::int32_t handle) { return close(sms, handle); }

// Gives the number of segments, 1 to 3, whose limit holds the units, or 0 when there are too many
// or fewer than `first`. With the limits 160, 304 and 456, 161 units need 2 segments and 457 give
// 0.
std::int32_t countBy(std::int32_t units, const std::int32_t (&limits)[3], std::int32_t first) {
  if (units < first) return 0;
  for (std::int32_t i = 0; i < 3; ++i) {
    if (units <= limits[i]) return i + 1;
  }
  return 0;
}

// An SMS connection counts 0 segments for a "cbs" address, which makes smsSend refuse it.
bool addressIsCbs(const RkWmaMessage& message) { return WmaParseUrl(message.address).scheme == "cbs"; }

// The handle plays no part: the message's own address decides, and a port in it selects the
// smaller limits.
std::int32_t smsSegments(std::int32_t, const RkWmaMessage& message) {
  if (addressIsCbs(message)) return 0;
  return WmaSmsSegments(message, WmaParseUrl(message.address).hasPort);
}

std::int32_t smsSegmentsByUrl(const std::string&, std::int32_t, bool, const RkWmaMessage& message) {
  return smsSegments(0, message);
}

// Repeats the sequence number of the received packet, by which the sender finds its waiting slot.
void writeAcknowledgement(const Protocol& p, std::uint8_t sequence) {
  WmaPacket ack;
  ack.protocol = p.byte;
  ack.type = kWmaTypeAck;
  ack.sequence = sequence;
  WmaPacketWrite(p.byte, ack);
}

// The acknowledgement timer: the send failed unless an acknowledgement came first.
void acknowledgementTimedOut(std::uintptr_t argument) {
  // Undoes the packing in smsSend: the slot index is in the low 8 bits and the generation above
  // them. Index 2 with generation 5 travels as 1282, where 1282 & 0xFF is 2 and 1282 >> 8 is 5.
  std::int32_t index = static_cast<std::int32_t>(argument & 0xFF);
  std::uint32_t generation = static_cast<std::uint32_t>(argument >> 8);
  std::int32_t connection = -1;
  {
    std::lock_guard<std::mutex> guard(sms.mutex);
    ProtocolSlot& slot = sms.slots[index];
    // An acknowledgement that came first has set the timer to -1; a slot closed or opened anew has
    // another generation.
    if (!slot.inUse || slot.generation != generation || slot.timer < 0) return;
    slot.timer = -1;
    slot.pendingSequence = -1;  // a late acknowledgement finds nothing
    connection = slot.connection;
  }
  report(connection, kWmaEventSendFailed);
}

// Only a view: the string must live until the packet has been written.
WmaBytes bytesOf(const std::string& text) { return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}; }

// Encodes the message, enters it in the slot as waiting and writes the packet. A result of 0 means
// written, not delivered: the outcome follows as a sent or send-failed event.
std::int32_t smsSend(std::int32_t handle, const RkWmaMessage& message) {
  WmaUrlParts url = WmaParseUrl(message.address);
  // Checked before the size, so a reserved port gives the not-permitted error even for a message
  // that is too long.
  if (url.hasPort && !url.portText.empty() && WmaSmsReservedPort(std::atoi(url.portText.c_str()))) {
    return RK_WMA_ERROR_NOT_PERMITTED;
  }
  // 0 stands for a message beyond three segments or one with a "cbs" address.
  if (smsSegments(handle, message) == 0) return RK_WMA_ERROR_IO_ERROR;
  std::vector<std::uint8_t> payload;
  WmaPacket packet;
  packet.type = kWmaTypeData;
  std::vector<std::uint8_t> septets;
  if (message.type == kWmaMessageBinary) {
    payload = message.binary;
    packet.payloadType = kPayloadBinary;
    packet.payloadLength = static_cast<std::uint16_t>(payload.size());
  } else if (WmaTextToSeptets(message.text.data(), message.text.size(), &septets) && !septets.empty()) {
    // The length counts septets, not packed bytes: 160 septets fill 140 bytes, and the receiver
    // needs the count to tell padding from a last character.
    payload = WmaPackSeptets(septets);
    packet.payloadType = kPayloadGsm;
    packet.payloadLength = static_cast<std::uint16_t>(septets.size());
  } else {
    // Text that the GSM alphabet cannot express comes here, and so does empty text, which then has
    // a payload of length 0.
    for (std::uint16_t c : message.text) {
      payload.push_back(static_cast<std::uint8_t>(c & 0xFF));  // low byte first
      payload.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    packet.payloadType = kPayloadUcs2;
    // Counts characters, half the number of payload bytes.
    packet.payloadLength = static_cast<std::uint16_t>(message.text.size());
  }
  std::string srcPort;
  // Encoding needed no shared state, so the lock starts here. It is a unique_lock because it is
  // released before the packet is written.
  std::unique_lock<std::mutex> lock(sms.mutex);
  ProtocolSlot* slot = slotOf(sms, handle);
  if (!slot) return RK_WMA_ERROR_IO_ERROR;
  std::int32_t index = handle - 1;
  packet.sequence = sms.sequence++;
  // A slot follows one send at a time: the new number replaces the last one, whose late
  // acknowledgement then matches nothing.
  slot->pendingSequence = packet.sequence;
  // A client leaves the source port empty, and the receiver then builds a sender address without a
  // port.
  if (slot->server) srcPort = std::to_string(slot->port);
  // A copy, because the packet's view of the number is still read after the mutex is released.
  std::string ownNumber = sms.ownNumber;
  packet.destAddress = bytesOf(url.host);
  packet.destPort = bytesOf(url.portText);
  packet.srcAddress = bytesOf(ownNumber);
  packet.srcPort = bytesOf(srcPort);
  PsaiTimeGetCurrent(&packet.timeStampHigh, &packet.timeStampLow);
  packet.payload = {payload.data(), payload.size()};
  if (slot->timer >= 0) PsaiTimerStop(slot->timer);
  // Started before the write, so that even an immediate acknowledgement finds the timer and the
  // pending number in place.
  slot->timer =
      PsaiTimerStart(acknowledgementTimedOut, kAckTimeoutMs,
                     static_cast<std::uintptr_t>(index) | (static_cast<std::uintptr_t>(slot->generation) << 8));
  lock.unlock();
  std::int32_t written = WmaPacketWrite(sms.byte, packet);
  if (written != 0) {
    std::lock_guard<std::mutex> guard(sms.mutex);
    if (slot->timer >= 0) PsaiTimerStop(slot->timer);
    slot->timer = -1;
    slot->pendingSequence = -1;
  }
  return written;
}

// Accepts digits, '?' and '*', and a '+' in front if something follows it: "+12*" passes, "+" and
// "1+2" do not.
bool smsFilter(const std::string& filter) {
  if (filter.empty()) return false;
  for (std::size_t i = 0; i < filter.size(); ++i) {
    char c = filter[i];
    bool plus = i == 0 && c == '+' && filter.size() > 1;
    if (!plus && !(c >= '0' && c <= '9') && c != '?' && c != '*') return false;
  }
  return true;
}

// ---- CBS ------------------------------------------------------------------------------

std::int32_t cbsOpen(std::int32_t connection, const std::string& host, std::int32_t port, bool server) {
  if (!host.empty() || !server) return RK_WMA_ERROR_IO_ERROR;  // CBS connections only receive
  return open(cbs, connection, host, port, server);
}
std::int32_t cbsClose(std::int32_t handle) { return close(cbs, handle); }
// CBS connections do not send, so the segment counts are 0 and cbsSend fails.
std::int32_t noSegments(std::int32_t, const RkWmaMessage&) { return 0; }
std::int32_t noSegmentsByUrl(const std::string&, std::int32_t, bool, const RkWmaMessage&) { return 0; }
std::int32_t cbsSend(std::int32_t, const RkWmaMessage&) { return RK_WMA_ERROR_IO_ERROR; }
bool anyFilter(const std::string& filter) { return !filter.empty(); }

// ---- Receiving ------------------------------------------------------------------------

bool decimalPort(const WmaBytes& text, std::int32_t* port) {
  // Five digits give at most 99999, which fits the integer; the range check below then refuses
  // values such as 70000.
  if (text.length == 0 || text.length > 5) return false;
  std::int32_t value = 0;
  for (std::size_t i = 0; i < text.length; ++i) {
    if (text.data[i] < '0' || text.data[i] > '9') return false;
    value = value * 10 + (text.data[i] - '0');
  }
  if (value > 65535) return false;
  *port = value;
  return true;
}

// Acknowledges the packet, decodes it and reports it to the server on its destination port, or as
// a push message when there is none. The message belongs to this function until report takes it.
void receiveData(Protocol& p, const WmaPacket& packet) {
  // Sent before any check, so the sender's timer is answered even for a packet that is then
  // dropped.
  writeAcknowledgement(p, packet.sequence);
  if (packet.destPort.length == 0) return;
  auto* message = new RkWmaMessage;
  if (!WmaMessageFromPacket(packet, &p == &sms, p.scheme, message)) {
    delete message;
    return;
  }
  std::int32_t port = -1;
  std::int32_t connection = -1;
  // A port that is not a decimal number cannot match a slot, but the message still goes on as a
  // push message.
  if (decimalPort(packet.destPort, &port)) {
    std::lock_guard<std::mutex> guard(p.mutex);
    for (const ProtocolSlot& slot : p.slots) {
      if (slot.inUse && slot.server && slot.port == port) {
        connection = slot.connection;
        break;
      }
    }
  }
  // Still -1 when no open server has the port.
  if (connection >= 0) {
    report(connection, kWmaEventReceived, message);
    return;
  }
  std::size_t portLength = packet.destPort.length < kPushPortTextMax ? packet.destPort.length : kPushPortTextMax;
  std::string pushAddress =
      std::string(p.scheme) + "://:" + std::string(reinterpret_cast<const char*>(packet.destPort.data), portLength);
  report(-1, kWmaEventReceived, message, pushAddress);
}

// Finds the waiting send by its sequence number alone and takes the first slot that matches.
void receiveAcknowledgement(Protocol& p, std::uint8_t sequence) {
  std::int32_t connection = -1;
  {
    // The timer callback checks and clears the same fields under this mutex, so one of the two
    // reports the send and the other finds it settled.
    std::lock_guard<std::mutex> guard(p.mutex);
    for (ProtocolSlot& slot : p.slots) {
      if (slot.inUse && slot.pendingSequence == sequence) {
        if (slot.timer >= 0) PsaiTimerStop(slot.timer);
        slot.timer = -1;
        slot.pendingSequence = -1;
        connection = slot.connection;
        break;
      }
    }
  }
  // A repeated acknowledgement finds no pending number and causes no event.
  if (connection >= 0) report(connection, kWmaEventSent);
}

void receive(Protocol& p, std::int32_t kind) {
  // The failure cannot be tied to one connection, so all open ones of the protocol are told. Their
  // numbers are collected first because report must run without the mutex.
  if (kind == kWmaShortDatagram) {
    std::vector<std::int32_t> connections;
    {
      std::lock_guard<std::mutex> guard(p.mutex);
      for (const ProtocolSlot& slot : p.slots) {
        if (slot.inUse) connections.push_back(slot.connection);
      }
    }
    for (std::int32_t connection : connections) report(connection, kWmaEventTransportError);
    return;
  }
  WmaPacket packet;
  // A packet that cannot be read, or that carries another protocol's byte, is dropped without an
  // acknowledgement.
  if (WmaPacketRead(p.byte, &packet) != 0 || packet.protocol != p.byte) return;
  if (packet.type == kWmaTypeData) {
    receiveData(p, packet);
  } else if (packet.type == kWmaTypeAck && &p == &sms) {
    // CBS has no sends that could wait, so its acknowledgements are ignored.
    receiveAcknowledgement(p, packet.sequence);
  }
}

void smsListener(std::int32_t kind, std::int32_t) { receive(sms, kind); }
void cbsListener(std::int32_t kind, std::int32_t) { receive(cbs, kind); }

const WmaProtocolOps kSmsOps{"sms", smsOpen, smsClose, smsSegments, smsSegmentsByUrl, smsSend, smsFilter};
const WmaProtocolOps kCbsOps{"cbs", cbsOpen, cbsClose, noSegments, noSegmentsByUrl, cbsSend, anyFilter};

}  // namespace

// Fills the message from the payload and, if `withSender` is set, adds time stamp and sender. An
// unknown payload type returns false and leaves the message unchanged.
bool WmaMessageFromPacket(const WmaPacket& packet, bool withSender, const char* scheme, RkWmaMessage* message) {
  const WmaBytes& payload = packet.payload;
  switch (packet.payloadType) {
    case kPayloadBinary: {
      // The smaller of the stated length and the bytes present, so a length that is too large
      // cannot read past the payload.
      std::size_t count = packet.payloadLength < payload.length ? packet.payloadLength : payload.length;
      message->type = kWmaMessageBinary;
      message->binary.assign(payload.data, payload.data + count);
      break;
    }
    case kPayloadUcs2: {
      // Compared in characters: five bytes hold two, and the odd last byte is ignored.
      std::size_t count = packet.payloadLength < payload.length / 2 ? packet.payloadLength : payload.length / 2;
      if (count > kDecodedCharactersMax) count = kDecodedCharactersMax;
      message->type = kWmaMessageText;
      for (std::size_t i = 0; i < count; ++i) {
        // Low byte first, as smsSend writes it: 0x41 0x04 becomes 0x0441.
        message->text.push_back(static_cast<std::uint16_t>(payload.data[2 * i] | (payload.data[2 * i + 1] << 8)));
      }
      break;
    }
    case kPayloadGsm: {
      std::vector<std::uint16_t> text =
          WmaSeptetsToText(WmaUnpackSeptets(payload.data, payload.length, packet.payloadLength));
      if (text.size() > kDecodedCharactersMax) text.resize(kDecodedCharactersMax);
      message->type = kWmaMessageText;
      message->text = text;
      break;
    }
    default: return false;
  }
  // Set for SMS; a CBS message keeps the address and time stamp it was created with.
  if (withSender) {
    message->timeStampAvailable = true;
    message->timeStampHigh = packet.timeStampHigh;
    message->timeStampLow = packet.timeStampLow;
    if (packet.srcAddress.length > 0) {
      std::string sender(reinterpret_cast<const char*>(packet.srcAddress.data), packet.srcAddress.length);
      if (packet.srcPort.length > 0) {
        sender += ':';
        sender.append(reinterpret_cast<const char*>(packet.srcPort.data), packet.srcPort.length);
      }
      // The limit covers number, colon and port together; the scheme is added afterwards and does
      // not count.
      if (sender.size() > kSenderTextMax) sender.resize(kSenderTextMax);
      message->address = std::string(scheme) + "://" + sender;
    }
  }
  return true;
}

const WmaProtocolOps& WmaSmsProtocol() { return kSmsOps; }
const WmaProtocolOps& WmaCbsProtocol() { return kCbsOps; }
void WmaSetProtocolListener(WmaProtocolListener l) { listener = l; }

// The slots are reset before the listener is registered, so a packet that arrives at once meets
// fresh state. The result is that of the registration.
std::int32_t SmsInitialize(const char* ownNumber, std::int32_t length) {
  initialize(sms, ownNumber, length);
  std::int32_t result = WmaRegisterListener(sms.byte, smsListener);
  SmsRegisterProperties();
  return result;
}

std::int32_t SmsRegisterProperties() {
  static constexpr const char* kSmscName = "wireless.messaging.sms.smsc";
  // A value that is already in the table is kept.
  if (quor::RkPropertyTableLookup(kSmscName)) return 0;
  return quor::RkPropertyPut(kSmscName, "+9876543210");
}

std::int32_t CbsInitialize(const char* ownNumber, std::int32_t length) {
  initialize(cbs, ownNumber, length);
  return WmaRegisterListener(cbs.byte, cbsListener);
}

bool WmaSmsReservedPort(std::int32_t port) {
  static constexpr std::int32_t kReserved[] = {2805, 2923, 2948, 2949, 5502, 5503, 5508,  5511,
                                               5512, 9200, 9201, 9202, 9203, 9207, 49996, 49999};
  for (std::int32_t reserved : kReserved) {
    if (port == reserved) return true;
  }
  return false;
}

// The limits are what one, two and three segments hold in total, first without and then with a
// port in the address. 153 septets fit one segment without a port (160) but need two with one
// (152).
std::int32_t WmaSmsSegments(const RkWmaMessage& message, bool withPort) {
  static constexpr std::int32_t kBinary[2][3] = {{140, 266, 399}, {133, 254, 381}};
  static constexpr std::int32_t kSeptets[2][3] = {{160, 304, 456}, {152, 290, 435}};
  static constexpr std::int32_t kUcs2[2][3] = {{70, 132, 198}, {66, 126, 189}};
  int column = withPort ? 1 : 0;
  if (message.type == kWmaMessageBinary) {
    // Starting at 0 makes an empty binary message one segment.
    return countBy(static_cast<std::int32_t>(message.binary.size()), kBinary[column], 0);
  }
  std::int32_t septets = WmaSeptetCount(message.text.data(), message.text.size());
  // No septets means UCS-2, the same choice smsSend makes. 71 such characters need 2 segments, and
  // empty text counts as 1.
  if (septets > 0) return countBy(septets, kSeptets[column], 1);
  return countBy(static_cast<std::int32_t>(message.text.size()), kUcs2[column], 0);
}

WmaUrlParts WmaParseUrl(const std::string& url) {
  WmaUrlParts parts;
  std::size_t colon = url.find(':');
  if (colon == std::string::npos) return parts;
  parts.scheme = url.substr(0, colon);
  std::size_t start = colon + 1;
  if (url.compare(start, 2, "//") == 0) start += 2;
  std::size_t second = url.find(':', start);
  parts.host = url.substr(start, second == std::string::npos ? std::string::npos : second - start);
  if (second != std::string::npos) {
    parts.hasPort = true;
    // Five characters are enough for any port and keep the number that smsSend reads from them
    // small.
    parts.portText = url.substr(second + 1, 5);
  }
  return parts;
}
