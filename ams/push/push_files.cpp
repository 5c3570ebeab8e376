#include "ams/push/push_files.h"

#include <string>

#include "vm/platform/Psai.h"

bool PushFileRead(const char* name, std::string* bytes) {
  std::string n(name);
  std::int32_t fd = PsaiFileOpen(n.data(), static_cast<std::int32_t>(n.size()), PSAI_FILE_READ);
  if (fd < 0) return false;
  std::int32_t size = PsaiFileGetSize(fd);
  bool ok = size >= 0;
  if (ok) {
    bytes->assign(static_cast<std::size_t>(size), '\0');
    ok = size == 0 || PsaiFileRead(fd, bytes->data(), size) == size;
  }
  PsaiFileClose(fd);
  return ok;
}

bool PushFileWrite(const char* name, const std::string& bytes) {
  std::string target(name), temporary = target + "~";
  std::int32_t fd = PsaiFileOpen(temporary.data(), static_cast<std::int32_t>(temporary.size()),
                                 PSAI_FILE_WRITE | PSAI_FILE_CREATE | PSAI_FILE_TRUNCATE);
  if (fd < 0) return false;
  bool ok = bytes.empty() ||
            PsaiFileWrite(fd, bytes.data(), static_cast<std::int32_t>(bytes.size())) == static_cast<std::int32_t>(bytes.size());
  PsaiFileClose(fd);
  if (ok)
    ok = PsaiFileRename(temporary.data(), static_cast<std::int32_t>(temporary.size()), target.data(),
                        static_cast<std::int32_t>(target.size())) == PSAI_OK;
  if (!ok) PsaiFileRemove(temporary.data(), static_cast<std::int32_t>(temporary.size()));
  return ok;
}

bool PushRecordReader::marker() {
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
