// The execution mode and build switches read once at start from quor_emulator.ini.
#pragma once

#include <cstdint>

struct CEmulatorModeSettings {
  int32_t m_executionMode = 0;  // 0 Universal, 1 ContentsProvider, 2 OperatorDomain
  int32_t m_sipDisabled = 1;
  int32_t m_tvSetTimeState = 1;
  int32_t m_felicaEnabled = 0;
};

// Reads quor_emulator.ini from the program's folder; values not given take the defaults.
void ReadEmulatorIni();
// Replaces what the ini file said (tests of the mode-dependent forms).
void SetEmulatorModeSettings(const CEmulatorModeSettings& settings);

int GetExecutionMode();
bool IsSipDisabled();
int GetTvSetTimeState();
bool IsFelicaEnabled();
