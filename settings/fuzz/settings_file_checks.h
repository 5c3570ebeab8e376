// The properties that the settings file readers must keep for any input, shared by the
// fuzzer and the test that replays its findings. The first byte chooses the reader; the
// rest is the input. False means a property broke.
#pragma once

#include <cstdint>
#include <string>

#include "input_streams.h"
#include "private_profile.h"
#include "project_data.h"
#include "startup_config.h"

namespace settings_checks {

// Whatever a record reader accepts is written back and read again to the same bytes.
template <class Record>
bool ArchiveRecordIsStable(const std::string& bytes) {
  Record record;
  try {
    CArchive in(bytes);
    record.Serialize(in);
  } catch (const CArchiveException&) {
    return true;
  }
  CArchive out;
  record.Serialize(out);
  Record again;
  CArchive reread(out.Bytes());
  try {
    again.Serialize(reread);
  } catch (const CArchiveException&) {
    return false;
  }
  CArchive out2;
  again.Serialize(out2);
  return out2.Bytes() == out.Bytes() && reread.Remaining() == 0;
}

// Reading fields one after another reaches the end of the input.
inline bool CsvReachesTheEnd(const std::string& bytes) {
  CMemoryInputStream in = CMemoryInputStream::FromString(bytes);
  for (size_t fields = 0; fields <= bytes.size() && in.Tell() < in.GetSize(); ++fields) {
    bool endOfRecord = false;
    in.ReadCsvField(&endOfRecord);
  }
  return in.Tell() >= in.GetSize();
}

inline bool IniValuesFitTheBuffer(const std::string& bytes) {
  const CPrivateProfile ini = CPrivateProfile::FromText(bytes);
  ini.GetInt("TV", "SetTimeState", 1);
  return ini.GetString("SDK", "ExecutionMode", "Universal").size() < 255;
}

inline bool CheckInput(const uint8_t* data, size_t size) {
  if (size == 0) return true;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: return ArchiveRecordIsStable<CProjectData>(bytes);
    case 1: return ArchiveRecordIsStable<CCJCLConfig>(bytes);
    case 2: return CsvReachesTheEnd(bytes);
    default: return IniValuesFitTheBuffer(bytes);
  }
}

}  // namespace settings_checks
