// Base of every settings record: a layout version written before the record's fields.
// Each record (CHandsetSetting, CJavaSetting, CStatusSetting, COptionSetting,
// CChildWindowDef, CProjectData, CCJCLConfig) has one Serialize for both directions, whose
// version gates say which fields a file of each version holds.
#pragma once

#include <cstdint>

#include "archive.h"

class CVersionData {
 public:
  CVersionData() = default;
  explicit CVersionData(int32_t version) : m_version(version) {}
  // Copy construction takes the version along ...
  CVersionData(const CVersionData&) = default;
  // ... assignment does not: a record copied into keeps its own layout version, which is
  // what every record's Copy operation needs.
  CVersionData& operator=(const CVersionData&) { return *this; }
  virtual ~CVersionData() = default;

  virtual void Serialize(CArchive& ar) { ar.Int(m_version); }

  int32_t GetVersion() const { return m_version; }
  void SetVersion(int32_t version) { m_version = version; }

 protected:
  int32_t m_version = 1000;
};
