// KDWP packets and the streams that build and read them. All numbers are big-endian:
//   length (4, header included), id (4), flags (1: 0x80 reply), then for a command its
//   set and command bytes, for a reply a 16-bit error code; then the data.
// A length below 11 or above 1 MiB closes the link; a read past a command's end gives
// zeros and error 113, and handlers stop their loops once the stream has failed, so
// counts that lie cost nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quor {

constexpr std::uint32_t kKdwpHeaderBytes = 11;
constexpr std::uint8_t kKdwpReplyFlag = 0x80;
// Longer packets are refused: a length the peer made up must not make the agent allocate.
constexpr std::uint32_t kKdwpMaxPacketBytes = 1u << 20;

// JDWP error codes the agent and the debugging proxy answer with.
enum KdwpError : std::uint16_t {
  KDWP_NONE = 0,
  KDWP_INVALID_THREAD = 10,
  KDWP_INVALID_THREAD_GROUP = 11,
  KDWP_THREAD_NOT_SUSPENDED = 13,
  KDWP_INVALID_OBJECT = 20,
  KDWP_INVALID_CLASS = 21,
  KDWP_INVALID_METHODID = 23,
  KDWP_INVALID_FIELDID = 25,
  KDWP_INVALID_FRAMEID = 30,
  KDWP_NOT_IMPLEMENTED = 99,
  KDWP_ABSENT_INFORMATION = 101,
  KDWP_INVALID_EVENT_TYPE = 102,
  KDWP_ILLEGAL_ARGUMENT = 103,
  KDWP_VM_DEAD = 112,
  KDWP_INTERNAL = 113,
  KDWP_INVALID_INDEX = 503,
  KDWP_INVALID_STRING = 506,
  KDWP_INVALID_LENGTH = 508,
  KDWP_NATIVE_METHOD = 511,
};

struct KdwpHeader {
  std::uint32_t id = 0;
  std::uint8_t flags = 0;
  std::uint8_t commandSet = 0;
  std::uint8_t command = 0;
  std::uint16_t errorCode = 0;

  bool isReply() const { return flags & kKdwpReplyFlag; }
};

// A received packet being read. Reading past the end sets error 113; every later read
// gives zeros.
class omKdwpInStream {
 public:
  omKdwpInStream() = default;
  omKdwpInStream(const KdwpHeader& header, std::vector<std::uint8_t> data) : header_(header), data_(std::move(data)) {}

  const KdwpHeader& header() const { return header_; }
  std::uint32_t packetId() const { return header_.id; }
  void rewind() { position_ = 0; error_ = KDWP_NONE; }
  std::uint16_t error() const { return error_; }
  bool failed() const { return error_ != KDWP_NONE; }
  std::size_t remaining() const { return failed() ? 0 : data_.size() - position_; }
  // The whole data as received, whatever has been read.
  const std::vector<std::uint8_t>& data() const { return data_; }

  std::uint8_t readByte();
  bool readBoolean() { return readByte() != 0; }
  std::int16_t readShort();
  std::int32_t readInt();
  std::uint32_t readId() { return static_cast<std::uint32_t>(readInt()); }
  std::int64_t readLong();
  std::string readString();

 private:
  bool take(void* out, std::size_t count);

  KdwpHeader header_;
  std::vector<std::uint8_t> data_;
  std::size_t position_ = 0;
  std::uint16_t error_ = KDWP_NONE;
};

// A packet being built. Once an error code is set nothing more is written, and a reply
// with an error goes out without data.
class omKdwpOutStream {
 public:
  // A command of the agent's own, or the reply to the command with id.
  static omKdwpOutStream command(std::uint32_t id, std::uint8_t commandSet, std::uint8_t command);
  static omKdwpOutStream reply(std::uint32_t id);

  void setError(std::uint16_t code) {
    if (!error_) error_ = code;
  }
  std::uint16_t error() const { return error_; }
  bool failed() const { return error_ != KDWP_NONE; }
  const KdwpHeader& header() const { return header_; }
  const std::vector<std::uint8_t>& data() const { return data_; }

  void writeByte(std::uint8_t v);
  void writeBoolean(bool v) { writeByte(v ? 1 : 0); }
  void writeChar(std::uint16_t v) { writeShort(static_cast<std::int16_t>(v)); }
  void writeShort(std::int16_t v);
  void writeInt(std::int32_t v);
  void writeId(std::uint32_t v) { writeInt(static_cast<std::int32_t>(v)); }
  void writeLong(std::int64_t v);
  void writeString(const std::string& text);
  void writeBytes(const void* data, std::size_t count);

  // The whole packet as it goes on the wire.
  std::vector<std::uint8_t> encode() const;

 private:
  KdwpHeader header_;
  std::vector<std::uint8_t> data_;
  std::uint16_t error_ = KDWP_NONE;
};

// Splits one packet off the front of bytes: 1 done (bytes consumed), 0 more bytes
// needed, -1 a header that lies (length below 11 or above the limit).
int kdwpDecodePacket(const std::uint8_t* bytes, std::size_t size, std::size_t* consumed, omKdwpInStream* packet);
// The header's length field and the rest of the header from its 11 bytes; false when
// the length is below 11 or above maxLength.
bool kdwpDecodeHeader(const std::uint8_t* bytes, std::uint32_t* length, KdwpHeader* header,
                      std::uint32_t maxLength = kKdwpMaxPacketBytes);

}  // namespace quor
