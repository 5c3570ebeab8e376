/*
 * Writes ZIP archives byte by byte in memory and supplies a scripted read callback for tests.
 * buildZip emits the local headers with their data while collecting the central directory in a
 * second buffer, then appends that directory and the end record. Overrides in the layout replace
 * central-directory and end-record values, while the local headers keep the computed ones.
 * CallbackSource keeps its state in statics shared by all tests, so call reset first and set its
 * limits afterwards.
 */
#include "archive/tests/zip_builder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace quor::testing {

namespace {

// Low byte first, as ZIP requires; bits above 16 are dropped. put32 builds on this, so 0x04034B50
// comes out as 50 4B 03 04.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void putText(std::vector<std::uint8_t>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace

std::string deflateRaw(const std::string& data) {
  z_stream stream{};
  // Negative window bits make zlib write a raw deflate stream without its header and checksum, the
  // form that ZIP method 8 stores.
  if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  // deflateBound gives the worst-case size, so a single Z_FINISH call can complete; the string is
  // cut to the real size afterwards.
  std::string out(deflateBound(&stream, data.size()) + 16, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string manifestText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::uint8_t> buildZip(const ZipLayout& layout) {
  std::vector<std::uint8_t> out(layout.prefix.begin(), layout.prefix.end());
  std::vector<std::uint8_t> directory;
  // Offsets are counted from the end of the prefix. With a 10-byte prefix the first local header
  // sits at byte 10 but is recorded as 0.
  const std::size_t start = out.size();
  for (const ZipEntryLayout& entry : layout.entries) {
    std::string stored = entry.deflate ? deflateRaw(entry.data) : entry.data;
    std::uint16_t method = entry.deflate ? 8 : 0;
    // The checksum covers the uncompressed data, even for a deflated entry.
    std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size())));
    std::uint32_t localOffset = static_cast<std::uint32_t>(out.size() - start);
    put32(out, 0x04034B50);
    put16(out, 20);
    put16(out, entry.flags);
    put16(out, method);
    put32(out, 0);
    put32(out, crc);
    put32(out, static_cast<std::uint32_t>(stored.size()));
    put32(out, static_cast<std::uint32_t>(entry.data.size()));
    put16(out, static_cast<std::uint32_t>(entry.name.size()));
    put16(out, 0);
    putText(out, entry.name);
    putText(out, stored);

    put32(directory, 0x02014B50);
    put16(directory, 20);
    put16(directory, 20);
    put16(directory, entry.flags);
    // From here value_or lets the layout contradict the local header. An unset override falls back
    // to the true value, so a plain layout gives a consistent archive.
    put16(directory, entry.method.value_or(method));
    put32(directory, 0);
    put32(directory, entry.crc.value_or(crc));
    put32(directory, entry.compressedSize.value_or(static_cast<std::uint32_t>(stored.size())));
    put32(directory, entry.uncompressedSize.value_or(static_cast<std::uint32_t>(entry.data.size())));
    put16(directory, static_cast<std::uint32_t>(entry.name.size()));
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, 0);
    put32(directory, entry.localHeaderOffset.value_or(localOffset));
    putText(directory, entry.name);
  }
  // Taken before the directory is appended, so it points at the directory's first byte. One stored
  // entry "a" holding "b" gives 30 + 1 + 1 = 32.
  std::uint32_t directoryOffset = static_cast<std::uint32_t>(out.size() - start);
  out.insert(out.end(), directory.begin(), directory.end());
  put32(out, 0x06054B50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(layout.entries.size()));
  put16(out, static_cast<std::uint32_t>(layout.entries.size()));
  put32(out, layout.directorySize.value_or(static_cast<std::uint32_t>(directory.size())));
  put32(out, layout.directoryOffset.value_or(directoryOffset));
  put16(out, static_cast<std::uint32_t>(layout.comment.size()));
  putText(out, layout.comment);
  putText(out, layout.trailing);
  return out;
}

std::vector<std::uint8_t> CallbackSource::data;
int CallbackSource::calls = 0;
int CallbackSource::emptyReadsFirst = 0;
bool CallbackSource::alwaysEmpty = false;
int CallbackSource::maxChunk = 1 << 30;

void CallbackSource::reset(std::vector<std::uint8_t> bytes) {
  data = std::move(bytes);
  calls = 0;
  emptyReadsFirst = 0;
  alwaysEmpty = false;
  maxChunk = 1 << 30;
}

// The order of the checks matters: each call is counted, and the empty-read settings answer 0
// before the offset is looked at. An offset at or past the end gives -1.
std::int32_t CallbackSource::read(void* destination, std::int32_t offset, std::int32_t count) {
  ++calls;
  if (alwaysEmpty) return 0;
  if (emptyReadsFirst > 0) {
    --emptyReadsFirst;
    return 0;
  }
  if (offset < 0 || static_cast<std::size_t>(offset) >= data.size()) return -1;
  std::int32_t available = static_cast<std::int32_t>(data.size()) - offset;
  // The smallest limit wins: with 36 bytes of data, offset 35, count 10 and maxChunk 5, one byte
  // is copied.
  std::int32_t n = std::min({count, available, maxChunk});
  std::memcpy(destination, data.data() + offset, static_cast<std::size_t>(n));
  return n;
}

}  // namespace quor::testing
