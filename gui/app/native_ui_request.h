// WM_NATIVE_UI_REQUEST: how threads of the handset side ask the GUI for a native-device
// dialog. The requester sends the message to the main frame and waits for the answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "gui_thread.h"

// Four characters, the first in the most significant byte (as 'ALRT' is formed).
constexpr std::uint32_t NativeUiCode(const char (&text)[5]) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

constexpr std::uint32_t kNativeUiAlert = NativeUiCode("ALRT");
constexpr std::uint32_t kNativeUiGetFile = NativeUiCode("GTFL");

// The GTFL record: what a file-open dialog needs (host UTF-8 texts).
struct NativeFileDialogRecord {
  const char* filter = nullptr;  // "Name (*.x)|*.x||"
  char* file = nullptr;          // initial name in, chosen path out
  std::uint32_t fileSize = 0;
  const char* title = nullptr;
  std::uint32_t flags = 0;
  const char* defaultExtension = nullptr;
};

// A request handler: runs on the GUI thread with the record and the owner window.
using NativeUiHandler = std::function<LRESULT(LPARAM record, CMessageTarget* owner)>;
// Installs the handler of a code (the device dialogs install theirs at start-up).
void SetNativeUiHandler(std::uint32_t code, NativeUiHandler handler);

// Runs the handler of a request code on the GUI thread; 0 for codes without one.
LRESULT DispatchNativeUiRequest(CMessageTarget* parent, std::uint32_t code, LPARAM record);

// The window the requests go to (the main frame), null when none.
void SetNativeUiWindow(CMessageTarget* window);
CMessageTarget* GetNativeUiWindow();
// Sends a request to that window; -4 while none is set. A request from another thread
// waits for the GUI thread; one still waiting when the window closes gets -1.
LRESULT SendNativeUiRequest(std::uint32_t code, LPARAM record);
// The window is closing: no window, waiting requests answered -1, new ones -4 until a
// window is set again.
void CloseNativeUiRequests();

void ShowNativeAlert(const char* text);
int RequestNativeFileDialog(NativeFileDialogRecord* record);

void GetMidletFolderPath(char* buffer, std::size_t size);
void GetJadDialogInitialPath(char* buffer, std::size_t size);
void RememberJadFolder(const std::string& path);
std::string GetRememberedJadFolder();
