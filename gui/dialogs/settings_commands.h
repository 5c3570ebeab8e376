// The main frame's settings and About commands, the new-project and save-as dialogs of
// the project commands, the device-request handlers and the views: everything this
// component adds to the emulator window, installed once at start-up.
#pragma once

#include <functional>

class CHandsetSettingSheet;
class CJavaSettingSheet;
class COptionSettingSheet;
class CProjectData;
class CStatusSettingSheet;

void InstallEmulatorDialogs();

// What the commands do with a sheet closed with OK.
void ApplyHandsetSettingSheet(CHandsetSettingSheet& sheet, CProjectData& project);
void ApplyJavaSettingSheet(CJavaSettingSheet& sheet, CProjectData& project);
void ApplyOptionSettingSheet(COptionSettingSheet& sheet, CProjectData& project);
void ApplyStatusSettingSheet(CStatusSettingSheet& sheet, CProjectData& project);

// The handset side's answers the commands need; stand-ins until the device emulation
// installs its own.
struct SettingsDeviceServices {
  std::function<int()> loaded3dGeneration = [] { return 0; };  // 0: no engine loaded
  std::function<void(int battery, int signal)> setBatteryAndSignal = [](int, int) {};
};
SettingsDeviceServices& GetSettingsDeviceServices();
