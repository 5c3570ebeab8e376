/*
 * Carries dialog requests to the GUI thread and brings the answer back. SendNativeUiRequest queues
 * a call that passes through the registered window's HandleMessage to DispatchNativeUiRequest,
 * which serves alerts and file dialogs itself and looks other codes up in g_handlers. The
 * registered window also acts as the switch: without one, requests are refused at once. The
 * remembered JAD folder is separate state under its own mutex.
 */
#include "native_ui_request.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "file_functions.h"
#include "project_data.h"
#include "ui_responders.h"
#include "vm/platform/RkPorting.h"

namespace {

constexpr unsigned kFileDialogNoChangeDir = 0x8;

std::atomic<CMessageTarget*> g_nativeUiWindow{nullptr};
std::mutex g_jadMutex;
std::string g_jadFolder;
std::mutex g_handlerMutex;
std::map<std::uint32_t, NativeUiHandler> g_handlers;

// Returns a copy, so the handler runs after the lock is released and an open dialog does not block
// SetNativeUiHandler.
NativeUiHandler HandlerOf(std::uint32_t code) {
  std::lock_guard<std::mutex> lock(g_handlerMutex);
  auto it = g_handlers.find(code);
  return it == g_handlers.end() ? NativeUiHandler() : it->second;
}

// Cuts to size - 1 bytes plus the terminator: "abcdef" into 4 bytes becomes "abc".
void CopyCut(const std::string& text, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return;
  std::size_t count = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
}

// Answers 0 without a record, 1 when a file was chosen and 2 when the dialog gave none; on 2 the
// record's file text is unchanged.
int RunGetFile(NativeFileDialogRecord* record) {
  if (!record) return 0;
  FileDialogCall call;
  call.open = true;
  call.filter = record->filter ? record->filter : "";
  call.title = record->title ? record->title : "";
  call.flags = record->flags;
  call.defaultExtension = record->defaultExtension ? record->defaultExtension : "";
  call.initialPath = record->file ? record->file : "";
  std::string chosen;
  if (!RunFileDialog(call, &chosen)) return 2;
  CopyCut(chosen, record->file, record->fileSize);  // cut to the caller's buffer, terminated
  // Without the no-change-folder flag the dialog leaves the chosen file's folder current;
  // the manager's Install compares that folder with the application folder.
  std::string folder = std::filesystem::path(chosen).parent_path().string();
  // The error_code overloads do not throw, so a folder that cannot be entered still gives the
  // answer 1.
  std::error_code error;
  if (!(record->flags & kFileDialogNoChangeDir) && !folder.empty() && std::filesystem::is_directory(folder, error))
    std::filesystem::current_path(folder, error);
  return 1;
}

}  // namespace

void SetNativeUiHandler(std::uint32_t code, NativeUiHandler handler) {
  std::lock_guard<std::mutex> lock(g_handlerMutex);
  g_handlers[code] = std::move(handler);
}

LRESULT DispatchNativeUiRequest(CMessageTarget* parent, std::uint32_t code, LPARAM record) {
  switch (code) {
    case kNativeUiAlert:
      AfxMessageBox(record ? reinterpret_cast<const char*>(record) : "", MB_OK);
      return 0;
    case kNativeUiGetFile: return RunGetFile(reinterpret_cast<NativeFileDialogRecord*>(record));
    default:
      if (NativeUiHandler handler = HandlerOf(code)) return handler(record, parent);
      return 0;
  }
}

// The window is stored before calls are accepted, so an accepted call finds it.
void SetNativeUiWindow(CMessageTarget* window) {
  g_nativeUiWindow = window;
  setNativeUiTargetWindow(window);  // the device layer's senders look for it there
  if (window) AcceptCancellableCalls();
}

// The order matters: clearing the window first turns new requests away with -4, then those already
// queued are released with -1.
void CloseNativeUiRequests() {
  SetNativeUiWindow(nullptr);
  CancelQueuedCalls(-1);
}
CMessageTarget* GetNativeUiWindow() { return g_nativeUiWindow.load(); }

LRESULT SendNativeUiRequest(std::uint32_t code, LPARAM record) {
  if (!g_nativeUiWindow.load()) return -4;
  // The window is looked up again when the GUI thread takes the request: it may have
  // closed while the request waited.
  return CallOnGuiThreadCancellable([code, record]() -> LRESULT {
    CMessageTarget* window = g_nativeUiWindow.load();
    return window ? window->HandleMessage(WM_NATIVE_UI_REQUEST, code, record) : -1;
  });
}

void ShowNativeAlert(const char* text) { SendNativeUiRequest(kNativeUiAlert, reinterpret_cast<LPARAM>(text)); }

// The result mixes two sources: 0, 1 or 2 from RunGetFile, and the negative codes of
// SendNativeUiRequest when no dialog was run.
int RequestNativeFileDialog(NativeFileDialogRecord* record) {
  return static_cast<int>(SendNativeUiRequest(kNativeUiGetFile, reinterpret_cast<LPARAM>(record)));
}

void GetMidletFolderPath(char* buffer, std::size_t size) {
  if (CProjectData* project = GetCurrentProject()) CopyCut(project->GetPath(kPathInstalledApplications) + "/", buffer, size);
  else CopyCut(GetProgramFilePath(""), buffer, size);
}

void GetJadDialogInitialPath(char* buffer, std::size_t size) {
  std::string folder = GetRememberedJadFolder();
  CopyCut(folder.empty() ? GetProgramFilePath("*.jad") : folder + "*.jad", buffer, size);
}

// Keeps the path up to and including the last slash of either kind: "/apps/game.jad" leaves
// "/apps/". A bare file name clears the folder, and the dialog starts at the program folder again.
void RememberJadFolder(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  std::lock_guard<std::mutex> lock(g_jadMutex);
  g_jadFolder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string GetRememberedJadFolder() {
  std::lock_guard<std::mutex> lock(g_jadMutex);
  return g_jadFolder;
}
