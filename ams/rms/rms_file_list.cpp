// "rms_filelist": repeated {u32 little-endian length 1..256, name}. Entries are
// appended with one write; a list that loses entries is written anew and renamed over
// the old one, so that a reader never meets a half-moved list.
#include <cstring>
#include <vector>

#include "ams/rms/rk_file.h"
#include "ams/rms/rms_internal.h"
#include "vm/platform/Psai.h"
#include "vm/platform/log/emu_log.h"
#include "vm/platform/whole_files.h"

namespace {


struct ListEntry {
  std::string name;
  std::size_t start;  // offset of the length word
};

struct ParsedList {
  std::vector<ListEntry> entries;
  std::size_t completeEnd = 0;  // end of the last complete entry
  bool damaged = false;         // a length outside 1..256 stopped the reading
};

std::int32_t openApplicationFile(const std::string& name, std::int32_t mode) {
  return PsaiFileOpen(name.c_str(), static_cast<std::int32_t>(name.size()), mode | PSAI_FILE_DEFER_SYNC,
                      PsaiFileKind::kRecordStore);
}

bool readWholeFile(std::int32_t fd, std::vector<std::uint8_t>& bytes) {
  std::int32_t size = PsaiFileGetSize(fd);
  if (size < 0 || PsaiFileSeek(fd, 0, 0) != 0) return false;
  bytes.resize(static_cast<std::size_t>(size));
  std::int32_t done = 0;
  while (done < size) {
    std::int32_t n = PsaiFileRead(fd, bytes.data() + done, size - done);
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

ParsedList parseList(const std::vector<std::uint8_t>& bytes) {
  ParsedList list;
  std::size_t at = 0;
  while (at + 4 <= bytes.size()) {
    std::uint32_t length = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t(bytes[at + 3]) << 24;
    if (length < 1 || length > static_cast<std::uint32_t>(kRkFileListedNameMax)) {
      list.damaged = true;
      break;
    }
    if (at + 4 + length > bytes.size()) break;  // a short name: an append that never finished
    list.entries.push_back({std::string(reinterpret_cast<const char*>(&bytes[at + 4]), length), at});
    at += 4 + length;
    list.completeEnd = at;
  }
  return list;
}

void appendEntry(std::vector<std::uint8_t>& out, const std::string& name) {
  std::uint32_t length = static_cast<std::uint32_t>(name.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
  out.insert(out.end(), name.begin(), name.end());
}

bool writeListAnew(const std::vector<std::uint8_t>& bytes) {
  return PsaiWholeFileWriteBesideThenRename(rms::kFileListName, bytes.data(), bytes.size(), PsaiFileKind::kRecordStore);
}

// The size of a file that is not open in the layer, or -1 when it does not exist.
std::int32_t closedFileSize(const std::string& name) {
  std::int32_t fd = openApplicationFile(name, PSAI_FILE_READ);
  if (fd < 0) return -1;
  std::int32_t size = PsaiFileGetSize(fd);
  PsaiFileClose(fd);
  return size < 0 ? 0 : size;
}

}  // namespace

namespace rms {

std::int32_t countUsedSize(OpenFileSize openSize) {
  std::int32_t fd = openApplicationFile(kFileListName, PSAI_FILE_READ_WRITE);
  if (fd < 0) return -1;
  std::vector<std::uint8_t> bytes;
  bool read = readWholeFile(fd, bytes);
  PsaiFileClose(fd);
  if (!read) return -1;
  ParsedList list = parseList(bytes);
  if (list.damaged) return -1;
  std::int64_t used = 0;
  std::vector<std::uint8_t> kept;
  bool dropped = false;
  for (const ListEntry& entry : list.entries) {
    std::int32_t size = openSize(entry.name);
    if (size < 0) size = closedFileSize(entry.name);
    if (size < 0) {
      dropped = true;
      continue;
    }
    used += size;
    appendEntry(kept, entry.name);
  }
  if (dropped) writeListAnew(kept);  // a failure only leaves the vanished names for the next count
  return used > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(used);
}

std::vector<std::string> listedSuites() {
  std::vector<std::string> suites;
  std::int32_t fd = openApplicationFile(kFileListName, PSAI_FILE_READ);
  if (fd < 0) return suites;
  std::vector<std::uint8_t> bytes;
  bool read = readWholeFile(fd, bytes);
  PsaiFileClose(fd);
  if (!read) return suites;
  for (const ListEntry& entry : parseList(bytes).entries) {
    std::string prefix;
    std::int32_t type;
    if (splitSuiteFileName(entry.name, prefix, type) && type == 0) suites.push_back(prefix);
  }
  return suites;
}

Listing ensureListed(const std::string& name) {
  std::int32_t fd = openApplicationFile(kFileListName, PSAI_FILE_READ_WRITE | PSAI_FILE_CREATE);
  if (fd < 0) return Listing::kFailed;
  std::vector<std::uint8_t> bytes;
  bool ok = readWholeFile(fd, bytes);
  bool damaged = false;
  if (ok) {
    ParsedList list = parseList(bytes);
    bool listed = false;
    for (const ListEntry& entry : list.entries) listed = listed || entry.name == name;
    if (!listed && list.damaged) {
      ok = false;
      damaged = true;
    } else if (!listed) {
      // An unfinished append at the end is cut off first, so the new entry stays readable.
      if (list.completeEnd != bytes.size())
        ok = PsaiFileTruncate(fd, static_cast<std::int32_t>(list.completeEnd)) == PSAI_OK;
      std::vector<std::uint8_t> entry;
      appendEntry(entry, name);
      ok = ok && PsaiFileSeek(fd, 0, 2) >= 0 &&
           PsaiFileWrite(fd, entry.data(), static_cast<std::int32_t>(entry.size())) ==
               static_cast<std::int32_t>(entry.size());
    }
  }
  PsaiFileClose(fd);
  if (damaged) EmuLogError(__FILE__, __LINE__, "%s is damaged: an entry's length is not 1 to 256", kFileListName);
  return ok ? Listing::kListed : damaged ? Listing::kDamaged : Listing::kFailed;
}

}  // namespace rms
