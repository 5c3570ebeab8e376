#include "option_setting.h"

void COptionSetting::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Int(m_consoleToLogFile);
  ar.Text(m_logFile);
  ar.Int(m_installDomainChoice);
  if (m_version >= 1001) {
    ar.Int(m_httpLog);
    ar.Int(m_reserved1);
    ar.Text(m_reservedText);
    ar.Int(m_reserved2);
    ar.Int(m_reserved3);
    ar.Int(m_reserved4);
  }
  if (ar.IsLoading()) m_version = kCurrentVersion;
}
