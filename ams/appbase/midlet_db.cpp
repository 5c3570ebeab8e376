/*
 * Keeps the installed-application records in one flat file of fixed-size records. Each database
 * operation holds dbMutex, reads the whole file into a byte vector and looks records up by
 * decoding them one after another and comparing name and vendor; nothing is cached between calls.
 * A change edits that vector and writes all of it back. A failed read or write leaves its reason
 * in lastFailure, and errno tells a missing file from an unusable one, which appending depends on.
 */
#include "ams/appbase/midlet_db.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "ams/appbase/ams_trace.h"
#include "vm/platform/Psai.h"
#include "vm/platform/whole_files.h"

namespace {

// Held from the read to the write of a change, so that two threads cannot both start from the same
// bytes and lose one of the changes.
std::recursive_mutex dbMutex;

// Lowest byte first whatever the host's byte order: 1480 (0x5C8) becomes C8 05 00 00.
void putU32(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t getU32(const unsigned char* at) {
  // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does not run
  // into the sign of an int.
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

struct Field {
  std::size_t offset, size;
};
// Each text is followed by its four-byte length, so the next one starts at offset + size + 4: the
// JAR name at 0 + 256 + 4 = 260, and the domain after the version at 1300 + 8 + 4 = 1312.
constexpr Field kJad{0, 256}, kJar{260, 256}, kUrl{520, 256}, kName{780, 256}, kVendor{1040, 256}, kVersion{1300, 8};

// Copies the field's full size, padding included, so text must point to an array of at least that
// size.
void putText(unsigned char* out, Field field, const char* text, std::uint32_t length) {
  std::memcpy(out + field.offset, text, field.size);
  putU32(out + field.offset + field.size, length);
}

// A length past its field (a damaged record) is clipped to the field: false then.
bool getText(const unsigned char* in, Field field, char* text, std::uint32_t* length) {
  // A text that fills its field has no terminating zero, so readers must go by the length.
  std::memcpy(text, in + field.offset, field.size);
  *length = getU32(in + field.offset + field.size);
  if (*length <= field.size) return true;
  // A length past its field is damage: the text is what the field holds up to its padding,
  // so that the suite's files can still be found by its name and vendor.
  *length = static_cast<std::uint32_t>(strnlen(text, field.size));
  // For example, a stored length of 5000 over "Snake" and zero padding becomes 5; a field with no
  // zero byte gives its full size.
  return false;
}

// The comparison is byte for byte. Negative lengths are refused before the casts, which would turn
// them into huge values, and the size limits keep both memcmp calls inside the record's arrays.
bool sameApplication(const NAppMidletRecord& r, const char* name, std::int32_t nameLength, const char* vendor,
                     std::int32_t vendorLength) {
  return nameLength >= 0 && vendorLength >= 0 && r.nameLength == static_cast<std::uint32_t>(nameLength) &&
         r.vendorLength == static_cast<std::uint32_t>(vendorLength) && r.nameLength <= kMidletTextSize &&
         r.vendorLength <= kMidletTextSize && std::memcmp(r.name, name, r.nameLength) == 0 &&
         std::memcmp(r.vendor, vendor, r.vendorLength) == 0;
}

// Why the last read or write of the file failed (NAppMidletDbFailure).
std::string lastFailure;

// The whole file; false when it cannot be opened or read or its size is invalid (errno
// ENOENT only for a missing file).
bool readAll(std::vector<unsigned char>* bytes) {
  std::string whole;
  if (!PsaiWholeFileRead(kMidletDbName, PsaiFileKind::kApplicationFile, &whole)) {
    // Saved first because building the message may change errno, and NAppMidletDbAppend still has
    // to see ENOENT.
    const int error = errno;
    lastFailure = "cannot be read: " + PsaiHostFileFailure(error);
    errno = error;
    return false;
  }
  // An empty file passes and holds no records; 3000 bytes fail, being two records and 40 bytes
  // over.
  if (whole.size() % kMidletRecordSize != 0) {
    TracePrintf("Illegal database size !!! (size = %zu)\n", whole.size());
    lastFailure = "is damaged: its " + std::to_string(whole.size()) + " bytes are not whole records of " +
                  std::to_string(kMidletRecordSize) + " bytes (the file is kept as it is)";
    // Any value but ENOENT keeps NAppMidletDbAppend from taking a damaged file for a missing one
    // and replacing it.
    errno = EINVAL;
    return false;
  }
  bytes->assign(whole.begin(), whole.end());
  return true;
}

bool writeAll(const std::vector<unsigned char>& bytes) {
  if (PsaiWholeFileWriteBesideThenRename(kMidletDbName, bytes.data(), bytes.size(), PsaiFileKind::kApplicationFile))
    return true;
  lastFailure = "cannot be written: " + PsaiHostFileFailure(errno);
  return false;
}

// Index of the record of name and vendor in the file's bytes, or -1.
std::int32_t indexOf(const std::vector<unsigned char>& bytes, const NAppMidletRecord& wanted) {
  std::int32_t count = static_cast<std::int32_t>(bytes.size() / kMidletRecordSize);
  for (std::int32_t i = 0; i < count; ++i) {
    NAppMidletRecord r;
    // The result is ignored on purpose of the lookup: a damaged record can still match by its
    // clipped name and vendor.
    NAppMidletRecordDecode(bytes.data() + static_cast<std::size_t>(i) * kMidletRecordSize, &r);
    if (sameApplication(r, wanted.name, static_cast<std::int32_t>(wanted.nameLength), wanted.vendor,
                        static_cast<std::int32_t>(wanted.vendorLength)))
      return i;
  }
  return -1;
}

}  // namespace

void NAppMidletRecordEncode(const NAppMidletRecord& r, unsigned char out[kMidletRecordSize]) {
  std::memset(out, 0, kMidletRecordSize);
  putText(out, kJad, r.jadName, r.jadNameLength);
  putText(out, kJar, r.jarName, r.jarNameLength);
  putText(out, kUrl, r.url, r.urlLength);
  putText(out, kName, r.name, r.nameLength);
  putText(out, kVendor, r.vendor, r.vendorLength);
  putText(out, kVersion, r.version, r.versionLength);
  putU32(out + 1312, r.domain);
  putU32(out + 1316, r.groupCount);
  // All states are written, not just groupCount of them, and they end the record exactly: 1320 + 4
  // * 40 = 1480.
  for (int i = 0; i < kMidletGroupStates; ++i) putU32(out + 1320 + 4 * i, r.groupStates[i]);
}

bool NAppMidletRecordDecode(const unsigned char in[kMidletRecordSize], NAppMidletRecord* r) {
  // The results are joined with &= and not &&, so the fields after a damaged one are still
  // decoded.
  bool sound = getText(in, kJad, r->jadName, &r->jadNameLength);
  sound &= getText(in, kJar, r->jarName, &r->jarNameLength);
  sound &= getText(in, kUrl, r->url, &r->urlLength);
  sound &= getText(in, kName, r->name, &r->nameLength);
  sound &= getText(in, kVendor, r->vendor, &r->vendorLength);
  sound &= getText(in, kVersion, r->version, &r->versionLength);
  r->domain = getU32(in + 1312);
  r->groupCount = getU32(in + 1316);
  if (r->groupCount > kMidletGroupStates) {
    r->groupCount = kMidletGroupStates;
    sound = false;
  }
  for (int i = 0; i < kMidletGroupStates; ++i) r->groupStates[i] = getU32(in + 1320 + 4 * i);
  return sound;
}

// On false the field and its length stay untouched. A text of exactly capacity bytes fits, without
// a terminating zero.
bool NAppMidletRecordSetText(char* field, std::uint32_t* length, std::size_t capacity, const char* text,
                             std::size_t textLength) {
  if (textLength > capacity) return false;
  // Clears the rest of an earlier, longer text; getText also relies on zero padding to recover a
  // damaged length.
  std::memset(field, 0, capacity);
  if (textLength) std::memcpy(field, text, textLength);
  *length = static_cast<std::uint32_t>(textLength);
  return true;
}

// The limit suits the 256-byte fields; for the 8-byte version the caller's length must already be
// at most 8, as decoding leaves it.
std::string NAppMidletRecordText(const char* field, std::uint32_t length) {
  return std::string(field, length > kMidletTextSize ? kMidletTextSize : length);
}

std::int32_t NAppMidletDbCount() {
  std::lock_guard<std::recursive_mutex> lock(dbMutex);
  std::vector<unsigned char> bytes;
  if (!readAll(&bytes)) return -1;
  return static_cast<std::int32_t>(bytes.size() / kMidletRecordSize);
}

std::int32_t NAppMidletDbRead(std::int32_t index, NAppMidletRecord* record) {
  if (!record) return -1;
  std::lock_guard<std::recursive_mutex> lock(dbMutex);
  std::vector<unsigned char> bytes;
  if (!readAll(&bytes) || index < 0 || static_cast<std::size_t>(index) >= bytes.size() / kMidletRecordSize) return -1;
  // A damaged record still counts as read: the caller gets 0 and the clipped contents.
  if (!NAppMidletRecordDecode(bytes.data() + static_cast<std::size_t>(index) * kMidletRecordSize, record))
    NAppConsoleNotice("[AMS] _MIDletDB record %d is damaged: its lengths were clipped to their texts\n", index);
  return 0;
}

std::int32_t NAppMidletDbFind(const char* name, std::int32_t nameLength, const char* vendor, std::int32_t vendorLength,
                              NAppMidletRecord* record) {
  if (!name || !vendor) return -1;
  std::lock_guard<std::recursive_mutex> lock(dbMutex);
  std::vector<unsigned char> bytes;
  if (!readAll(&bytes)) return -1;
  for (std::size_t at = 0; at < bytes.size(); at += kMidletRecordSize) {
    NAppMidletRecord r;
    NAppMidletRecordDecode(bytes.data() + at, &r);
    if (sameApplication(r, name, nameLength, vendor, vendorLength)) {
      if (record) *record = r;
      return 0;
    }
  }
  return -1;
}

// A later success does not clear the text, and a record that is not found does not set it, so it
// has meaning only after a file failure.
const std::string& NAppMidletDbFailure() { return lastFailure; }

// Does not look for an existing record of the same name and vendor. Lookups stop at the first
// match, so a second one would stay hidden behind it.
std::int32_t NAppMidletDbAppend(const NAppMidletRecord* record) {
  if (!record) return -1;
  std::lock_guard<std::recursive_mutex> lock(dbMutex);
  std::vector<unsigned char> bytes;
  if (!readAll(&bytes)) {
    // A missing database starts empty; one that exists but cannot be read stays as it is.
    if (errno != ENOENT) return -1;
    bytes.clear();
  }
  std::size_t at = bytes.size();
  bytes.resize(at + kMidletRecordSize);
  NAppMidletRecordEncode(*record, bytes.data() + at);
  return writeAll(bytes) ? 0 : -1;
}

// The record itself supplies the search key, so this cannot change a name or vendor. Its position
// in the file stays the same.
std::int32_t NAppMidletDbReplace(const NAppMidletRecord* record) {
  if (!record) return -1;
  std::lock_guard<std::recursive_mutex> lock(dbMutex);
  std::vector<unsigned char> bytes;
  if (!readAll(&bytes)) return -1;
  std::int32_t index = indexOf(bytes, *record);
  if (index < 0) return -1;
  NAppMidletRecordEncode(*record, bytes.data() + static_cast<std::size_t>(index) * kMidletRecordSize);
  return writeAll(bytes) ? 0 : -1;
}

std::int32_t NAppMidletDbDelete(NAppMidletRecord* record) {
  if (!record) return -1;
  std::int32_t result = -1;
  {
    std::lock_guard<std::recursive_mutex> lock(dbMutex);
    std::vector<unsigned char> bytes;
    if (readAll(&bytes)) {
      std::int32_t index = indexOf(bytes, *record);
      if (index >= 0) {
        auto from = bytes.begin() + static_cast<std::ptrdiff_t>(index) * kMidletRecordSize;
        // Later records move down by one, so indexes obtained before the deletion no longer fit
        // them.
        bytes.erase(from, from + kMidletRecordSize);
        result = writeAll(bytes) ? 0 : -1;
      }
    }
  }
  // Must come after the lookup, which takes its name and vendor from this same record.
  std::memset(record, 0, sizeof *record);
  return result;
}
