#include "vm/platform/whole_files.h"

#include <cstdint>
#include <limits>

#include "vm/platform/Psai.h"

namespace {

std::int32_t lengthOf(const std::string& name) { return static_cast<std::int32_t>(name.size()); }

}  // namespace

bool PsaiWholeFileRead(const std::string& name, std::string* bytes) {
  return PsaiWholeFileReadOpened(PsaiFileOpen(name.data(), lengthOf(name), PSAI_FILE_READ), bytes);
}

bool PsaiWholeFileReadOpened(std::int32_t fd, std::string* bytes) {
  if (fd < 0) return false;
  std::int32_t size = PsaiFileGetSize(fd);
  bool ok = size >= 0;
  if (ok) {
    bytes->assign(static_cast<std::size_t>(size), '\0');
    // A short read (the file shrank under us) is a failure, not a shorter file.
    for (std::int32_t done = 0; ok && done < size;) {
      std::int32_t n = PsaiFileRead(fd, bytes->data() + done, size - done);
      ok = n > 0;
      done += ok ? n : 0;
    }
  }
  PsaiFileClose(fd);
  return ok;
}

bool PsaiWholeFileWriteBesideThenRename(const std::string& name, const void* data, std::size_t size) {
  if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
  std::string beside = name + "~";
  std::int32_t fd = PsaiFileOpen(beside.data(), lengthOf(beside), PSAI_FILE_WRITE | PSAI_FILE_CREATE | PSAI_FILE_TRUNCATE);
  if (fd < 0) return false;
  auto length = static_cast<std::int32_t>(size);
  bool ok = length == 0 || PsaiFileWrite(fd, data, length) == length;
  PsaiFileClose(fd);
  ok = ok && PsaiFileRename(beside.data(), lengthOf(beside), name.data(), lengthOf(name)) == PSAI_OK;
  if (!ok) PsaiFileRemove(beside.data(), lengthOf(beside));
  return ok;
}
