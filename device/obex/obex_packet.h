// OBEX packets as the emulated infrared link carries them: byte 0 the opcode or response
// code (bit 7 the final bit), bytes 1-2 the big-endian packet length including these
// three bytes, then headers. A header's id says its form in its top two bits: text and
// byte sequences (0x00, 0x40) are id, big-endian length including its three bytes, data;
// one-byte (0x80) and four-byte (0xC0) quantities are the id and the value alone.
// The session keeps five headers each way (Name, Type, Time, Length, Body); this file
// builds packets from the out headers and parses received packets into the in headers.
// Every length from the peer is checked against the bytes received before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quor {

constexpr std::uint8_t kObexName = 0x01, kObexType = 0x42, kObexTime = 0x44, kObexLength = 0xC3,
                       kObexBody = 0x48, kObexEndOfBody = 0x49;
// The Length header's value: the object's size, four bytes big-endian.
constexpr std::size_t kObexLengthBytes = 4;
constexpr std::uint8_t kObexConnect = 0x80, kObexDisconnect = 0x81, kObexPut = 0x82, kObexGet = 0x83,
                       kObexContinue = 0x90, kObexSuccess = 0xA0, kObexBadRequest = 0xC0,
                       kObexInternalError = 0xD0, kObexAbort = 0xFF;
constexpr std::uint8_t kObexFinal = 0x80;
constexpr std::uint16_t kObexPacketSize = 20480;
constexpr std::uint16_t kObexVersion = 0x12;
// The received headers' limits: all of them with their 3-byte heads (and the packet
// head), and the Name, Type and Time each. The total is the largest object the handset
// announces ("quor.supports.maxobexsize").
constexpr std::size_t kObexInTotalLimit = 524288, kObexInNameLimit = 512, kObexInTypeLimit = 129,
                      kObexInTimeLimit = 16;

// Name, Type, Time and Length go into packets whole and in this order, then the Body.
enum ObexSlot { kSlotName, kSlotType, kSlotTime, kSlotLength, kSlotBody, kObexSlotCount };

struct ObexHeaderSlot {
  // Out: a view of the application's pinned array; in: the slot's own copy (owned).
  const std::uint8_t* data = nullptr;
  std::vector<std::uint8_t> owned;
  std::size_t length = 0;
  std::size_t position = 0;  // out: bytes already put into packets
  std::size_t total = 0;     // in: the lengths of every occurrence received
  std::uint8_t id = 0;
  bool present = false;
  bool bodyEnded = false;  // in, Body only: the last body header was End-of-Body
};

using ObexHeaders = ObexHeaderSlot[kObexSlotCount];

// The slot of a header id (End-of-Body shares the Body slot); -1 for the others.
int ObexSlotOf(std::uint8_t id);
void ObexHeadersInit(ObexHeaders& headers);
void ObexHeadersClear(ObexHeaders& headers);

// A received packet is complete when its three head bytes arrived and its length field
// is at least 3 and no more than the bytes received.
bool ObexPacketComplete(const std::uint8_t* packet, std::size_t received);
std::uint16_t ObexPacketLengthField(const std::uint8_t* packet);

// Builds the packet for a code into `packet` (room for maxPacketLength bytes): CONNECT
// with its version, flags and maximum packet length; 0x81, 0x90, 0xC0 and 0xFF bare;
// every other code carries as much of the out headers as fits, the final bit set only
// when nothing is left. False when an out header can never fit in one packet.
bool ObexBuildPacket(std::uint8_t code, ObexHeaders& out, std::uint16_t maxPacketLength, std::uint8_t flags,
                     std::uint8_t* packet, std::uint16_t* packetLength);

enum class ObexParseResult { kOk, kMalformed, kNoMemory };
// Parses the headers of a complete packet into the in headers (Name, Type, Time and
// Length replace, Body and End-of-Body append until an End-of-Body, other ids are skipped).
// The packet's code without the final bit and the final bit are the caller's to read.
ObexParseResult ObexParsePacket(const std::uint8_t* packet, std::size_t received, ObexHeaders& in);
// Whether the in headers stay inside the limits above.
bool ObexInHeadersWithinLimits(const ObexHeaders& in);
// Whether a received Length header tells the truth once the exchange is whole: within
// the total limit, and the Body's size when a Body came.
bool ObexInLengthAgrees(const ObexHeaders& in);

}  // namespace quor
