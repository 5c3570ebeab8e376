// The records that handset-side threads send with WM_NATIVE_UI_REQUEST for the native
// device functions. Every field is a 32-bit word (pointers too: VM addresses below 2 GB);
// texts are NUL-terminated Shift_JIS. Records belong to the sender.
#pragma once

#include <cstdint>

#include "device/handset/native_ui_requests.h"
#include "native_ui_request.h"

constexpr std::uint32_t kNativeUiBarcode = NativeUiCode("DBCD");
constexpr std::uint32_t kNativeUiBrowser = NativeUiCode("DBRW");
constexpr std::uint32_t kNativeUiPlatformRequest = NativeUiCode("PEVT");
constexpr std::uint32_t kNativeUiCamera = NativeUiCode("DCMR");
constexpr std::uint32_t kNativeUiVideoCamera = NativeUiCode("DVTR");
constexpr std::uint32_t kNativeUiVoiceCall = NativeUiCode("DPHN");
constexpr std::uint32_t kNativeUiFileView = NativeUiCode("DFVW");
constexpr std::uint32_t kNativeUiImport = NativeUiCode("DIMP");
constexpr std::uint32_t kNativeUiRemoteControl = NativeUiCode("DRMC");
constexpr std::uint32_t kNativeUiRemoteControlAbort = NativeUiCode("DRMA");
constexpr std::uint32_t kNativeUiTransition = NativeUiCode("DTRM");
constexpr std::uint32_t kNativeUiMailRemainder = NativeUiCode("DMLR");
constexpr std::uint32_t kNativeUiMailSend = NativeUiCode("DMLS");
constexpr std::uint32_t kNativeUiMemoryCard = NativeUiCode("DMST");
constexpr std::uint32_t kNativeUiDataUpdate = NativeUiCode("DDST");
constexpr std::uint32_t kNativeUiNewArrival = NativeUiCode("DNAR");
constexpr std::uint32_t kNativeUiTextInput = NativeUiCode("DFEP");
constexpr std::uint32_t kNativeUiTvLaunch = NativeUiCode("DOTV");
constexpr std::uint32_t kNativeUiTvState = NativeUiCode("TVST");
constexpr std::uint32_t kNativeUiSpeaker = NativeUiCode("SPSW");
constexpr std::uint32_t kNativeUiDevicePosition = NativeUiCode("LCID");
constexpr std::uint32_t kNativeUiOrientation = NativeUiCode("179O");
constexpr std::uint32_t kNativeUiLocation = NativeUiCode("179L");
constexpr std::uint32_t kNativeUiFileSave = NativeUiCode("PRST");
constexpr std::uint32_t kNativeUiSecurity = NativeUiCode("SEQR");
constexpr std::uint32_t kNativeUiSample = NativeUiCode("DSMP");
constexpr std::uint32_t kNativeUiVoiceRecognition = NativeUiCode("DRCS");

// All bits set: a float the handset was not given.
constexpr std::uint32_t kNotGivenBits = 0xFFFFFFFFu;

// The barcode, camera and video records are the device layer's own.
using BarcodeRecord = quor::BarcodeRequest;
using CameraRecord = quor::CameraRequest;
using VideoRecord = quor::VideoRequest;

struct FileViewRecord {
  std::int32_t mode;  // 1 path, 2 attachment path, 3 data in memory
  std::uint32_t fileName;
  std::int32_t dataSize;
};

struct InfraredEntry {
  std::int32_t startHigh, startLow, stopHigh;
  std::int32_t logic0, logic0High, logic0Low, logic1High, logic1Low;
  std::int32_t carrierHigh, carrierLow;
  std::int32_t dataBits;
  std::uint32_t data;
  std::int32_t repeatInterval, repeatCount;
};

struct InfraredRecord {
  std::uint32_t entries;
  std::int32_t count;
};

struct MailRemainderRecord {
  std::int32_t resourceId;
  std::int32_t elementId;
};

struct MailSendRecord {
  std::uint32_t subject;
  std::uint32_t destination;
};

struct TextInputRecord {
  std::int32_t style;  // bit 0 masked, bit 1 line breaks allowed, bit 2 multi-line
  std::int32_t mode;
  std::int32_t unused;
  std::int32_t maxLength;
  std::int32_t descriptionMask;
  std::uint32_t initialText;
  std::uint32_t output;
  std::int32_t outputSize;
};

struct TvLaunchRecord {
  std::int32_t channelKind;
  std::int32_t channel;
};

struct DevicePositionRecord {
  std::int32_t unused;
  std::int32_t latitude;
  std::int32_t longitude;
  char text[256];
  std::int32_t reportDelay;
};

struct OrientationRecord {
  std::int32_t kind;
  float azimuth, pitch, roll;
};

// 32 bytes with the doubles on 4-byte boundaries, as the device layer lays the record out;
// natural alignment would put the latitude at offset 8 and write past the sender's record.
#pragma pack(push, 4)
struct PositionRecord {
  std::int32_t unused;
  double latitude, longitude;
  float altitude, horizontalAccuracy, verticalAccuracy;
};
#pragma pack(pop)
static_assert(sizeof(PositionRecord) == 32);

struct FileSaveRecord {
  std::uint32_t path;
  std::int32_t size;
};

struct SampleRecord {
  std::uint32_t input;   // three ints
  std::uint32_t output;  // three ints
};

// Installs the handlers of every code above on the native-UI dispatcher.
void InstallNativeDeviceHandlers();
// Runs a code's handler as the main frame would (tests; GUI thread).
LRESULT HandleNativeDeviceRequest(std::uint32_t code, LPARAM record);
