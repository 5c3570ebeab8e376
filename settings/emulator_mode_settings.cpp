/*
 * Turns quor_emulator.ini into one process-wide record that the getters below read without a lock.
 * ReadEmulatorIni fills a local record first and then assigns it whole; until it has run, the
 * getters answer with the struct's defaults.
 */
#include "emulator_mode_settings.h"

#include <string>

#include "file_functions.h"
#include "private_profile.h"

namespace {

CEmulatorModeSettings g_modeSettings;

}  // namespace

void ReadEmulatorIni() {
  const CPrivateProfile ini(GetProgramFilePath("quor_emulator.ini"));
  CEmulatorModeSettings settings;
  const std::string mode = ini.GetString("SDK", "ExecutionMode", "Universal");
  // The comparison is exact, so a misspelt or differently cased name ends as 0, Universal.
  settings.m_executionMode = mode == "OperatorDomain" ? 2 : mode == "ContentsProvider" ? 1 : 0;
  settings.m_sipDisabled = ini.GetString("SDK", "SipMode", "NO_QUOR_SIP") == "QUOR_SIP" ? 0 : 1;
  settings.m_tvSetTimeState = ini.GetInt("TV", "SetTimeState", 1);
  // In modes 0 and 1 FelicaAPI is not looked up and the default 0 stands, even if the file says
  // TRUE.
  if (settings.m_executionMode == 2) {
    settings.m_felicaEnabled = ini.GetString("SDK", "FelicaAPI", "FALSE") == "TRUE" ? 1 : 0;
  }
  g_modeSettings = settings;
}

void SetEmulatorModeSettings(const CEmulatorModeSettings& settings) { g_modeSettings = settings; }

int GetExecutionMode() { return g_modeSettings.m_executionMode; }
bool IsSipDisabled() { return g_modeSettings.m_sipDisabled != 0; }
int GetTvSetTimeState() { return g_modeSettings.m_tvSetTimeState; }
bool IsFelicaEnabled() { return g_modeSettings.m_felicaEnabled != 0; }
