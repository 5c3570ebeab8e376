/*
 * Fills a BenchMessage from a description file. BenchLoadTestFile reads the whole file,
 * BenchParseTestText cuts it into lines, and parseLine passes the text after a known label to that
 * field's setter. The setters share the message's presence bits to let the first accepted value
 * stand; the data length has no bit and counts as set once it is not zero. A failed line ends the
 * load, while unknown labels are passed over. PayloadDataLength has to come before Payload,
 * because it says how many bytes to read.
 */
#include "tools/smsbench/test_file.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <optional>

namespace {

enum class LineResult { ok, failed };

bool startsWithNoCase(std::string_view line, std::string_view label) {
  if (line.size() < label.size()) return false;
  for (size_t i = 0; i < label.size(); ++i) {
    // tolower is undefined for negative values, which a plain char above 0x7F can have, hence the
    // casts.
    if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(label[i]))) {
      return false;
    }
  }
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Pairs of hex digits, high digit first; other characters are skipped. At most
// count bytes are taken; the result is short when the line holds fewer.
std::vector<uint8_t> readHexBytes(std::string_view value, size_t count) {
  std::vector<uint8_t> bytes;
  // -1 means that the next digit starts a byte. "12 3G 4" gives 0x12 and 0x34, since the blank and
  // the G are skipped; a lone digit at the end is dropped.
  int high = -1;
  for (char c : value) {
    if (bytes.size() == count) break;
    int digit = hexValue(c);
    if (digit < 0) continue;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
      high = -1;
    }
  }
  return bytes;
}

// As a "%d" scan: leading blanks, an optional sign, digits. Saturates at the int range.
std::optional<long long> scanDecimal(std::string_view value) {
  size_t i = 0;
  while (i < value.size() && std::isspace(static_cast<unsigned char>(value[i]))) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  if (i >= value.size() || !std::isdigit(static_cast<unsigned char>(value[i]))) return std::nullopt;
  long long number = 0;
  for (; i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])); ++i) {
    number = number * 10 + (value[i] - '0');
    // Holding the value at INT_MAX + 1 prevents overflow however many digits follow, and still
    // lets the lowest int through: "-2147483648" reaches 2147483648 here and becomes INT_MIN when
    // negated.
    if (number > INT_MAX) number = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) number = -number;
  if (number > INT_MAX) number = INT_MAX;
  if (number < INT_MIN) number = INT_MIN;
  return number;
}

bool alreadySet(const BenchMessage& message, uint8_t field) { return (message.presence & field) != 0; }

// Text fields go out with a 16-bit length, so a longer value cannot be sent.
LineResult setText(BenchMessage& message, uint8_t field, std::optional<std::string>& slot, std::string_view value) {
  if (alreadySet(message, field)) return LineResult::ok;
  if (value.size() > kWmaFieldMax) return LineResult::failed;
  // The value is kept as it stands after the colon, so "DestPort: 50" stores a leading blank. An
  // empty value also counts as set and blocks later lines for the field.
  slot = std::string(value);
  message.presence |= field;
  return LineResult::ok;
}

LineResult setTimeStamp(BenchMessage& message, std::string_view value) {
  if (alreadySet(message, kBenchTimeStamp)) return LineResult::ok;
  // Takes sixteen hex digits, with or without separators. Digits after them are ignored; fewer end
  // the load with the time stamp untouched.
  std::vector<uint8_t> bytes = readHexBytes(value, 8);
  if (bytes.size() != 8) return LineResult::failed;
  std::copy(bytes.begin(), bytes.end(), message.timeStamp);
  message.presence |= kBenchTimeStamp;
  return LineResult::ok;
}

LineResult setPayloadType(BenchMessage& message, std::string_view value) {
  if (alreadySet(message, kBenchPayloadType)) return LineResult::ok;
  // Text without a number gives 1. A number keeps only its low byte, so -1 becomes 255.
  message.payloadType = static_cast<uint8_t>(scanDecimal(value).value_or(1));
  message.presence |= kBenchPayloadType;
  return LineResult::ok;
}

LineResult setPayloadLength(BenchMessage& message, std::string_view value) {
  if (alreadySet(message, kBenchPayloadLength)) return LineResult::ok;
  std::optional<long long> number = scanDecimal(value);
  // Zero, a negative number or no number leaves the field unset without failing, so a later line
  // can still set it.
  if (!number || *number <= 0) return LineResult::ok;
  if (*number > 0xFFFF) return LineResult::failed;
  message.payloadLength = static_cast<uint16_t>(*number);
  message.presence |= kBenchPayloadLength;
  return LineResult::ok;
}

LineResult setPayloadDataLength(BenchMessage& message, std::string_view value) {
  if (message.payloadDataLength != 0) return LineResult::ok;
  std::optional<long long> number = scanDecimal(value);
  if (!number || *number <= 0) return LineResult::ok;
  if (*number > static_cast<long long>(kWmaFieldMax)) return LineResult::failed;
  message.payloadDataLength = static_cast<uint16_t>(*number);
  // Until a Payload line is accepted the message carries this many zero bytes with kBenchPayload
  // clear. This keeps payload.size() equal to payloadDataLength even if that line is absent or
  // fails.
  message.payload.assign(message.payloadDataLength, 0);
  return LineResult::ok;
}

LineResult setPayload(BenchMessage& message, std::string_view value) {
  // A Payload line ahead of the data length is passed over, not failed, and its bytes are not
  // remembered.
  if (alreadySet(message, kBenchPayload) || message.payloadDataLength == 0) return LineResult::ok;
  // With a data length of 3, "01020304" gives 01 02 03 and is accepted, while "0102" gives two
  // bytes and fails.
  std::vector<uint8_t> bytes = readHexBytes(value, message.payloadDataLength);
  if (bytes.size() != message.payloadDataLength) return LineResult::failed;
  message.payload = std::move(bytes);
  message.presence |= kBenchPayload;
  return LineResult::ok;
}

LineResult parseLine(BenchMessage& message, std::string_view line) {
  struct Label {
    std::string_view name;
    LineResult (*apply)(BenchMessage&, std::string_view);
  };
  // Tested in this order; a line sets at most one field.
  static const Label labels[] = {
      {"DestAddress:",
       [](BenchMessage& m, std::string_view v) { return setText(m, kBenchDestAddress, m.destAddress, v); }},
      {"DestPort:", [](BenchMessage& m, std::string_view v) { return setText(m, kBenchDestPort, m.destPort, v); }},
      {"SrcAddress:",
       [](BenchMessage& m, std::string_view v) { return setText(m, kBenchSrcAddress, m.srcAddress, v); }},
      {"SrcPort:", [](BenchMessage& m, std::string_view v) { return setText(m, kBenchSrcPort, m.srcPort, v); }},
      {"TimeStamp:", setTimeStamp},
      {"PayloadType:", setPayloadType},
      {"PayloadLength:", setPayloadLength},
      {"PayloadDataLength:", setPayloadDataLength},
      {"Payload:", setPayload},
  };
  // The colon is part of each name, so "Payload:" does not match a "PayloadType:" line and no
  // label hides another.
  for (const Label& label : labels) {
    if (startsWithNoCase(line, label.name)) return label.apply(message, line.substr(label.name.size()));
  }
  return LineResult::ok;
}

}  // namespace

bool BenchParseTestText(std::string_view text, BenchMessage& message) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Without this, files with CRLF line ends would carry a carriage return into the text fields.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (parseLine(message, line) == LineResult::failed) return false;
  }
  return true;
}

// An empty file counts as loaded, with no field set. After failed, message still holds the fields
// set before the bad line.
BenchLoadResult BenchLoadTestFile(const std::string& path, BenchMessage& message) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return BenchLoadResult::cannotOpen;
  std::string text;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  // A path that opens but cannot be read (a directory) is as good as missing.
  bool unreadable = std::ferror(file) != 0;
  std::fclose(file);
  if (unreadable) return BenchLoadResult::cannotOpen;
  return BenchParseTestText(text, message) ? BenchLoadResult::loaded : BenchLoadResult::failed;
}
