// The emulator's own options for a project: console log file, HTTP log, install domain.
#pragma once

#include <string>

#include "version_data.h"

class COptionSetting : public CVersionData {
 public:
  static constexpr int32_t kCurrentVersion = 1001;

  COptionSetting() : CVersionData(kCurrentVersion) {}
  void Serialize(CArchive& ar) override;
  // All nine fields; the version stays.
  virtual void Copy(const COptionSetting& other) { *this = other; }

  int32_t m_consoleToLogFile = 0;
  std::string m_logFile = ".\\log.txt";
  // 0 ask, 1 Untrusted, 2 Trusted (3rd Party Domain), 3 Trusted (Operator Domain)
  int32_t m_installDomainChoice = 0;
  int32_t m_httpLog = 0;
  int32_t m_reserved1 = 0;
  std::string m_reservedText;
  int32_t m_reserved2 = 8000;
  int32_t m_reserved3 = 2800;
  int32_t m_reserved4 = 0;
};
