// The window messages through which the handset side and the GUI talk, with the
// values the rest of the system knows them by, and the message-box constants.
#pragma once

#include <cstdint>

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_COMMAND = 0x0111;
constexpr std::uint32_t WM_USER = 0x0400;
constexpr std::uint32_t WM_APP = 0x8000;
constexpr std::uint32_t WM_NATIVE_UI_REQUEST = WM_USER + 0x1000;  // 0x1400
constexpr std::uint32_t WM_VM_NOTIFY = WM_USER + 0x1010;          // 0x1410
static_assert(WM_NATIVE_UI_REQUEST == 0x1400 && WM_VM_NOTIFY == 0x1410);

// wParam of WM_VM_NOTIFY.
enum VmNotifyCode : std::uint32_t {
  kVmNotifyPowerOn = 1,
  kVmNotifyPowerOff = 2,
  kVmNotifyAppStarted = 3,
  kVmNotifyAppStopped = 4,
  kVmNotifyAppSuspended = 5,
  kVmNotifyAppRunning = 6,
  kVmNotifyAppSuspendedTemporarily = 7,
  kVmNotifyShortcut = 8,
  kVmNotifyAmsState = 32,
  kVmNotifyCode33 = 33,
};
// lParam of code 8 that asks for power-on (the -direct option).
constexpr LPARAM kVmNotifyPowerOnRequest = 136;

// Message-box types and answers.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
