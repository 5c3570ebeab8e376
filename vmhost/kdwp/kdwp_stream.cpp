// KDWP packets and streams (see kdwp_stream.h).
#include "vmhost/kdwp/kdwp_stream.h"

#include <cstring>

namespace quor {

namespace {

// Turns KDWP packets into bytes and back, high byte first. Received bytes go through
// kdwpDecodeHeader, and kdwpDecodePacket copies the data behind them into an in-stream whose reads
// advance one bounds-checked position. Outgoing values are appended to a buffer, which encode puts
// behind a freshly built header. Both streams hold an error code that stops further reads or
// writes once set, so a caller can make a run of calls and test for failure afterwards.
std::uint32_t be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

void putBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace

bool omKdwpInStream::take(void* out, std::size_t count) {
  // position_ never passes the data's size, so this subtraction cannot wrap. A short read takes
  // nothing: asking for 4 bytes with 3 left gives four zeros, not a partial number.
  if (failed() || data_.size() - position_ < count) {
    error_ = KDWP_INTERNAL;
    std::memset(out, 0, count);
    return false;
  }
  std::memcpy(out, data_.data() + position_, count);
  position_ += count;
  return true;
}

std::uint8_t omKdwpInStream::readByte() {
  std::uint8_t v;
  take(&v, 1);
  return v;
}

std::int16_t omKdwpInStream::readShort() {
  std::uint8_t b[2];
  take(b, 2);
  return static_cast<std::int16_t>((b[0] << 8) | b[1]);
}

std::int32_t omKdwpInStream::readInt() {
  std::uint8_t b[4];
  take(b, 4);
  return static_cast<std::int32_t>(be32(b));
}

std::int64_t omKdwpInStream::readLong() {
  // Each half is made unsigned before it is widened, or a negative low half would spread ones over
  // the high one. Words 1 and 0xFFFFFFFF give 0x1FFFFFFFF.
  std::uint64_t high = static_cast<std::uint32_t>(readInt());
  std::uint64_t low = static_cast<std::uint32_t>(readInt());
  return static_cast<std::int64_t>((high << 32) | low);
}

std::string omKdwpInStream::readString() {
  auto length = static_cast<std::uint32_t>(readInt());
  if (failed()) return {};
  // A negative length has become a huge unsigned one here and is refused before any string is
  // allocated.
  if (length > data_.size() - position_) {
    error_ = KDWP_INTERNAL;
    return {};
  }
  std::string text(reinterpret_cast<const char*>(data_.data() + position_), length);
  position_ += length;
  return text;
}

omKdwpOutStream omKdwpOutStream::command(std::uint32_t id, std::uint8_t commandSet, std::uint8_t command) {
  omKdwpOutStream s;
  s.header_.id = id;
  s.header_.commandSet = commandSet;
  s.header_.command = command;
  s.data_.reserve(256);
  return s;
}

omKdwpOutStream omKdwpOutStream::reply(std::uint32_t id) {
  omKdwpOutStream s;
  s.header_.id = id;
  s.header_.flags = kKdwpReplyFlag;
  s.data_.reserve(256);
  return s;
}

void omKdwpOutStream::writeBytes(const void* data, std::size_t count) {
  if (failed()) return;
  const auto* p = static_cast<const std::uint8_t*>(data);
  data_.insert(data_.end(), p, p + count);
}

void omKdwpOutStream::writeByte(std::uint8_t v) { writeBytes(&v, 1); }

void omKdwpOutStream::writeShort(std::int16_t v) {
  std::uint8_t b[2] = {static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8), static_cast<std::uint8_t>(v)};
  writeBytes(b, 2);
}

void omKdwpOutStream::writeInt(std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  std::uint8_t b[4] = {static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16),
                       static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)};
  writeBytes(b, 4);
}

void omKdwpOutStream::writeLong(std::int64_t v) {
  writeInt(static_cast<std::int32_t>(static_cast<std::uint64_t>(v) >> 32));
  writeInt(static_cast<std::int32_t>(v));
}

void omKdwpOutStream::writeString(const std::string& text) {
  writeInt(static_cast<std::int32_t>(text.size()));
  writeBytes(text.data(), text.size());
}

std::vector<std::uint8_t> omKdwpOutStream::encode() const {
  // Only a reply has room for the error code in its header, and it then shrinks to the 11 header
  // bytes. A command with an error set still carries its data.
  bool withData = !(header_.isReply() && error_);
  std::vector<std::uint8_t> out;
  out.reserve(kKdwpHeaderBytes + (withData ? data_.size() : 0));
  putBe32(out, static_cast<std::uint32_t>(kKdwpHeaderBytes + (withData ? data_.size() : 0)));
  putBe32(out, header_.id);
  out.push_back(header_.flags);
  if (header_.isReply()) {
    out.push_back(static_cast<std::uint8_t>(error_ >> 8));
    out.push_back(static_cast<std::uint8_t>(error_));
  } else {
    out.push_back(header_.commandSet);
    out.push_back(header_.command);
  }
  if (withData) out.insert(out.end(), data_.begin(), data_.end());
  return out;
}

// The caller must supply 11 readable bytes. Bytes 9 and 10 are decoded both ways, so isReply()
// decides which view counts: 0 and 113 are command 113 of set 0, or error 113.
bool kdwpDecodeHeader(const std::uint8_t* bytes, std::uint32_t* length, KdwpHeader* header, std::uint32_t maxLength) {
  *length = be32(bytes);
  header->id = be32(bytes + 4);
  header->flags = bytes[8];
  header->commandSet = bytes[9];
  header->command = bytes[10];
  header->errorCode = static_cast<std::uint16_t>((bytes[9] << 8) | bytes[10]);
  return *length >= kKdwpHeaderBytes && *length <= maxLength;
}

int kdwpDecodePacket(const std::uint8_t* bytes, std::size_t size, std::size_t* consumed, omKdwpInStream* packet) {
  if (size < kKdwpHeaderBytes) return 0;
  std::uint32_t length = 0;
  KdwpHeader header;
  // The length is judged before waiting for the rest, so a bad one gives -1 at once. The outputs
  // are written only when a whole packet is there.
  if (!kdwpDecodeHeader(bytes, &length, &header)) return -1;
  if (size < length) return 0;
  *packet = omKdwpInStream(header, std::vector<std::uint8_t>(bytes + kKdwpHeaderBytes, bytes + length));
  *consumed = length;
  return 1;
}

}  // namespace quor
