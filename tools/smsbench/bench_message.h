// BenchMessage: smsbench's in-memory form of one SMS/CBS message, as a
// description file sets it or as a received datagram carries it.
#pragma once

#include "net/wma/wma_packet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Which fields a description file set; only those take part in a comparison.
enum BenchField : uint8_t {
  kBenchDestAddress = 0x01,
  kBenchDestPort = 0x02,
  kBenchSrcAddress = 0x04,
  kBenchSrcPort = 0x08,
  kBenchTimeStamp = 0x10,
  kBenchPayloadType = 0x20,
  kBenchPayloadLength = 0x40,
  kBenchPayload = 0x80,
};

struct BenchMessage {
  uint8_t presence = 0;
  // No value: the field has no text (a received field of length 0, or one no file set).
  std::optional<std::string> destAddress;
  std::optional<std::string> destPort;
  std::optional<std::string> srcAddress;
  std::optional<std::string> srcPort;
  uint8_t timeStamp[8] = {};
  uint8_t payloadType = 0;
  uint16_t payloadLength = 0;
  uint16_t payloadDataLength = 0;
  std::vector<uint8_t> payload;  // payloadDataLength bytes, or empty when there is none
};

// A data packet of the given protocol and sequence over the message's bytes;
// the packet points into message and is valid while message lives.
WmaPacket BenchMessageToPacket(const BenchMessage& message, uint8_t protocol, uint8_t sequence);

// Copies the fields of a decoded data packet.
BenchMessage BenchMessageFromPacket(const WmaPacket& packet);

// The message dump printed for received and compared messages.
std::string BenchDumpMessage(const BenchMessage& message);

// True when every field that expected's presence flags name equals received's.
bool BenchMessageMatches(const BenchMessage& expected, const BenchMessage& received);
