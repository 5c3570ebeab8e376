// The device layer's only road to the emulator window's dialogs: one sender per request
// code, each a synchronous send of the code and its record (or plain value) to the main
// frame; the answer is what the dialog produced. Any thread may send; the send blocks it
// while the GUI runs the dialog. Record layouts are 32-bit words (pointers are VM words,
// so the texts they point at lie in low memory).
#pragma once

#include <cstdint>

namespace quor {

// Four characters, the first in the most significant byte.
constexpr std::uint32_t DevUiCode(const char (&text)[5]) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

// The GUI shell's synchronous send to the main frame (code, record or value) and its answer.
using DevUiSendFunction = std::intptr_t (*)(std::uint32_t code, std::intptr_t value);
// The main frame registers itself and the send once it exists; without both every sender
// answers -4 and nothing is shown.
void DevUiSetMainWindow(void* window);
void* DevUiGetMainWindow();
bool DevUiHasMainWindow();
void DevUiSetSender(DevUiSendFunction send);

struct BarcodeRequest {
  std::int32_t mode, option;
  std::int32_t status;    // 1 when a code was read
  std::int32_t dataType;  // 1 when the mode was 1, else 2
  std::int32_t length;
  char data[255];
};

struct CameraRequest {
  std::int32_t cameraKind;
  std::int32_t quality;  // 1 normal, 2 fine, 3 superfine
  std::int32_t format;   // 1 JPEG, 2 PNG
  std::uint32_t fileName;  // out: Shift_JIS path of the picture
  std::int32_t bufferSize;
  std::uint32_t caption;  // Shift_JIS or 0
};

struct VideoRequest {
  std::uint32_t fileName;
  std::int32_t bufferSize;
  std::uint32_t input;  // two words: camera kind, video parameter
};

struct FileViewRequest {
  std::int32_t kind;  // 1 data-folder file, 2 saved attachment, 3 type and size only
  std::uint32_t text;
  std::int32_t size;  // kind 3: bytes; otherwise -1
};

struct SavePermissionRequest {
  std::uint32_t fileName;
  std::int32_t value;
};

struct DevicePositionRequest {
  std::int32_t status, latitude, longitude;
  char text[256];
  std::int32_t last;
};

// DMLR: the remainder to fetch; DMLS: the mail's subject and To list (Shift_JIS).
struct MailRemainderRequest {
  std::int32_t listId, elementId;
};

struct MailSendRequest {
  std::uint32_t subject, destination;
};

struct OrientationRequest {
  std::int32_t words[4];
};

struct LocationRequest {
  std::int32_t words[8];
};

std::int32_t DevUiRequestBarcode(BarcodeRequest* request);
std::int32_t DevUiRequestCamera(CameraRequest* request);
std::int32_t DevUiRequestVideoCamera(VideoRequest* request);
// kind 1: PEVT with a UTF-8 URL; any other kind: DBRW with a Shift_JIS URL.
std::int32_t DevUiRequestBrowser(std::int32_t kind, const char* url);
std::int32_t DevUiRequestVoiceCall(const char* number);
std::int32_t DevUiRequestFileView(FileViewRequest* request);
std::int32_t DevUiRequestImport();
std::int32_t DevUiRequestRemoteControl(void* record);
std::int32_t DevUiRequestRemoteControlAbort();
// 1 F menu, 2 web-service menu, 3 mail menu, 4 web screen; -1 for any other number.
std::int32_t DevUiRequestFunctionMenu(std::int32_t menu);
std::int32_t DevUiRequestMailReceive(void* record);
std::int32_t DevUiRequestMailSend(void* record);
std::int32_t DevUiRequestMemoryCard(std::int32_t state);
// The answer is also stored through out unless it is -1 or no window exists.
std::int32_t DevUiRequestDataUpdate(std::int32_t value, std::int32_t* out);
std::int32_t DevUiRequestNewArrival(std::int32_t flags, std::int32_t* out);
std::int32_t DevUiRequestSavePermission(SavePermissionRequest* request);
std::int32_t DevUiRequestSpeakerSwitch(std::int32_t state);
std::int32_t DevUiRequestDeviceLocation(DevicePositionRequest* request);
std::int32_t DevUiRequestOrientation(OrientationRequest* request);
std::int32_t DevUiRequestLocation(LocationRequest* request);
std::int32_t DevUiRequestSecurityConfirm();

// The four orientation words of the 179O request into out, 0; -2 when the handset has no
// compass or the request fails.
std::int32_t DevOrientationQuery(std::int32_t* out);
// The StorageInfo size setting of the data-folder area (0) or the memory card (1).
std::int32_t DevStorageGetSizeSetting(std::int32_t kind);

}  // namespace quor
