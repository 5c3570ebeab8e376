// Internal pieces of the record-store file layer shared by its source files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ams/rms/rk_file.h"

namespace rms {

// The suite file name of RkFileGetFileNameBySuite; false for a null key or a length below 1.
bool buildSuiteFileName(const char16_t* keyA, std::int32_t lengthA, const char16_t* keyB, std::int32_t lengthB,
                        std::uint8_t type, std::u16string& name);
// A record-store file name as the platform's file name: printable ASCII, 1 to 256
// characters, no path separator, drive colon or "..", none of the layer's own files.
// False for any other name, so that no application name reaches outside the folder.
bool toPlatformName(const char16_t* name, std::int32_t length, std::string& out);
// The part of a suite file name before its two-digit type, and the type (0 to 2), or
// false when the name does not end in a suite type.
bool splitSuiteFileName(const std::string& name, std::string& prefix, std::int32_t& type);
// The prefix of the suite's file names, or "" when the keys give no file name.
std::string suitePrefix(const char16_t* keyA, std::int32_t lengthA, const char16_t* keyB, std::int32_t lengthB);
// The file of the suite of that prefix and type (0 to 2).
std::string suiteFileName(const std::string& prefix, std::int32_t type);
// RkFileOpen of a platform name (ASCII).
RkFileHandleId openFile(const std::string& name, std::uint8_t mode);
// The size of a file open in the layer, or -1 when it is not open.
std::int32_t openFileSize(const std::string& name);

constexpr const char* kFileListName = "rms_filelist";

// The sum of the listed files' sizes, dropping vanished files from the list; -1 when
// the list cannot be read or is damaged. openSize gives the size of a file open in the
// layer (-1: not open).
using OpenFileSize = std::int32_t (*)(const std::string& name);
std::int32_t countUsedSize(OpenFileSize openSize);
// Lists name when it is not listed: kListed, or kFailed when the list cannot be read or
// written, kDamaged when it is damaged ahead of the name.
enum class Listing : std::uint8_t { kListed, kFailed, kDamaged };
Listing ensureListed(const std::string& name);
// The prefixes of the suites whose store table the list names, in list order.
std::vector<std::string> listedSuites();

// A suite's commit, the suite named by its prefix (RkFileBeginCommit and its siblings).
void beginCommitOf(const std::string& prefix);
void endCommitOf(const std::string& prefix);
bool abortCommitOf(const std::string& prefix);
// True while one of the suite's files is open in the layer or inside a commit.
bool suiteInUse(const std::string& prefix);

// The suite files' entries: 94 bytes in the store table (after its 8-byte header), 16 in
// the index; their numbers are big-endian words.
constexpr std::int32_t kStoreEntrySize = 94;
constexpr std::int32_t kIndexEntrySize = 16;
inline std::int32_t getBigWord(const std::uint8_t* at) {
  return static_cast<std::int32_t>(std::uint32_t(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3]);
}
// Reads exactly count bytes at offset of an open file.
bool readExactlyAt(RkFileHandleId file, std::int32_t offset, std::uint8_t* into, std::int32_t count);
// What is wrong with the suite's store table and index, checked against each other and
// the data file; "" when nothing is (or the files cannot be read: their open says so).
std::string suiteDamage(const std::string& prefix);

// The suite's garbage count (word 1 of its store table), -1 when it cannot be read; and
// its compaction in the work buffer, with the results of RmsCompactFiles.
std::int32_t suiteGarbage(const std::string& prefix);
std::int32_t compactSuite(const std::string& prefix, std::uint8_t* buffer, std::int32_t size);

// Undo journal of a suite's commit (file "<prefix>~j"). protect* record what a write or
// truncation is about to change, before it changes it; finish ends the commit (the new
// state is then the kept one), first syncing the file system when syncFirst; rollBack puts the old state back and ends the commit.
bool journalProtectWrite(const std::string& prefix, std::int32_t type, std::int32_t fd, std::int32_t offset,
                         std::int32_t count);
bool journalProtectTruncate(const std::string& prefix, std::int32_t type, std::int32_t fd, std::int32_t length);
bool journalActive(const std::string& prefix);
void journalBegin(const std::string& prefix);
bool journalFinish(const std::string& prefix, bool syncFirst);
bool journalRollBack(const std::string& prefix);
// A journal left by a process that ended inside a commit: the suite's files are put
// back. True when there was none or the roll-back succeeded. The Unless-clean form skips
// the look when this process found or left the suite without a journal since.
bool journalRecoverLeftover(const std::string& prefix);
bool journalRecoverUnlessClean(const std::string& prefix);

}  // namespace rms
