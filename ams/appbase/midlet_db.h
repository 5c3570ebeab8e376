// "_MIDletDB", the installed-application database: one 1,480-byte record per installed
// application in the project's application folder, little-endian, no header. Every
// operation opens and closes the file; one process-wide lock orders them (the manager,
// the push thread and the GUI use it), and every change writes a new file that is
// renamed over the old one, so a failed save leaves the previous database whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr const char* kMidletDbName = "_MIDletDB";
constexpr std::int32_t kMidletRecordSize = 1480;
constexpr std::int32_t kMidletTextSize = 256;
constexpr std::int32_t kMidletVersionSize = 8;
constexpr std::int32_t kMidletGroupStates = 40;

struct NAppMidletRecord {
  char jadName[kMidletTextSize];
  std::uint32_t jadNameLength;  // 0: installed from a JAR alone
  char jarName[kMidletTextSize];
  std::uint32_t jarNameLength;
  char url[kMidletTextSize];
  std::uint32_t urlLength;
  char name[kMidletTextSize];  // MIDlet-Name, UTF-8
  std::uint32_t nameLength;
  char vendor[kMidletTextSize];
  std::uint32_t vendorLength;
  char version[kMidletVersionSize];
  std::uint32_t versionLength;
  std::uint32_t domain;  // protection domain, also the trusted flag handed to the VM
  std::uint32_t groupCount;
  std::uint32_t groupStates[kMidletGroupStates];
};

// The record as the file holds it, and back. A damaged record (a length past its field, more
// groups than there are states) decodes with those clipped, so it can be shown and removed,
// and the decoding says false.
void NAppMidletRecordEncode(const NAppMidletRecord& record, unsigned char out[kMidletRecordSize]);
bool NAppMidletRecordDecode(const unsigned char in[kMidletRecordSize], NAppMidletRecord* record);
// Copies text into a field and sets its length: false when it does not fit.
bool NAppMidletRecordSetText(char* field, std::uint32_t* length, std::size_t capacity, const char* text,
                             std::size_t textLength);
std::string NAppMidletRecordText(const char* field, std::uint32_t length);

// Number of records; -1 when the file cannot be opened or its size is no multiple of 1,480.
std::int32_t NAppMidletDbCount();
std::int32_t NAppMidletDbRead(std::int32_t index, NAppMidletRecord* record);
// 0 when found (copied when record is given), -1 otherwise.
std::int32_t NAppMidletDbFind(const char* name, std::int32_t nameLength, const char* vendor, std::int32_t vendorLength,
                              NAppMidletRecord* record);
std::int32_t NAppMidletDbAppend(const NAppMidletRecord* record);
// Why the last failed read or write of the database failed, after the file's name:
// "cannot be written: No space left on device", "is damaged: its 3000 bytes are not whole
// records of 1480 bytes (the file is kept as it is)".
const std::string& NAppMidletDbFailure();
// Overwrites the record of the same name and vendor: 0 or -1.
std::int32_t NAppMidletDbReplace(const NAppMidletRecord* record);
// Removes the record of the same name and vendor; the caller's record is zeroed either way.
std::int32_t NAppMidletDbDelete(NAppMidletRecord* record);
