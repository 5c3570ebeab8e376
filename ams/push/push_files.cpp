/*
 * Encodes and decodes the byte records of the push databases and hands whole files to the platform
 * layer. The writers append to a string; the reader takes the fields back in the same order, and a
 * read moves the position only when it succeeds.
 */
#include "ams/push/push_files.h"

#include <string>

#include "vm/platform/Psai.h"
#include "vm/platform/whole_files.h"

bool PushFileRead(const char* name, std::string* bytes) {
  return PsaiWholeFileRead(name, PsaiFileKind::kApplicationFile, bytes);
}

bool PushFileWrite(const char* name, const std::string& bytes) {
  return PsaiWholeFileWriteBesideThenRename(name, bytes, PsaiFileKind::kApplicationFile);
}

bool PushRecordReader::marker() {
  // at_ never passes the end, so the subtraction cannot wrap below zero.
  if (bytes_.size() - at_ < 2 || bytes_[at_] != 0 || bytes_[at_ + 1] != 0) return false;
  at_ += 2;
  return true;
}

bool PushRecordReader::text(std::string* out) {
  if (at_ >= bytes_.size()) return false;
  std::size_t n = static_cast<unsigned char>(bytes_[at_]);
  if (bytes_.size() - at_ - 1 < n) return false;
  out->assign(bytes_, at_ + 1, n);
  at_ += 1 + n;
  return true;
}

bool PushRecordReader::u32(std::uint32_t* out) {
  if (bytes_.size() - at_ < 4) return false;
  std::uint32_t v = 0;
  // The lowest byte comes first in the file: 8F 01 00 00 gives 0x18F.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes_[at_ + static_cast<std::size_t>(i)]);
  *out = v;
  at_ += 4;
  return true;
}

void PushRecordMarker(std::string* out) { out->append(2, '\0'); }

bool PushRecordText(std::string* out, const std::string& text) {
  if (text.size() > 255) return false;
  out->push_back(static_cast<char>(text.size()));
  out->append(text);
  return true;
}

void PushRecordU32(std::string* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}
