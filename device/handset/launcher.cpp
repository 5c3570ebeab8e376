// The native-application launcher and platform requests (see launcher.h).
#include "device/handset/launcher.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "device/datafolder/data_folder_entry.h"
#include "settings/data_folder_map.h"
#include "device/handset/device_control.h"
#include "device/handset/device_properties.h"
#include "device/handset/handset_state.h"
#include "device/handset/native_ui_requests.h"
#include "interp/charset/string_conversion.h"
#include "settings/project_data.h"
#include "settings/tv_reservations.h"
#include "vm/native/vm_hooks.h"
#include "vm/platform/Psai.h"
#include "vm/platform/vm_word.h"
#include "vmhost/vm_modules.h"

namespace quor {

namespace {

std::atomic<const DevLaunchHooks*> launchHooks{nullptr};

// The device barcode buffer: the last data read.
struct BarcodeBuffer {
  std::mutex mutex;
  char data[256] = {};
  std::int32_t length = 0;
  std::int32_t dataType = 0;
};
BarcodeBuffer barcode;

// A text in low memory, so that records can carry it as a VM word.
class LowText {
 public:
  explicit LowText(std::size_t bytes) : bytes_(static_cast<char*>(PsaiMemoryAlloc(bytes))), size_(bytes) {
    if (bytes_) std::memset(bytes_, 0, bytes);
  }
  ~LowText() {
    if (bytes_) PsaiMemoryFree(bytes_);
  }
  LowText(const LowText&) = delete;
  LowText& operator=(const LowText&) = delete;
  char* data() const { return bytes_; }
  std::size_t size() const { return size_; }
  std::uint32_t word() const { return bytes_ ? toVmWord(bytes_) : 0; }

 private:
  char* bytes_;
  std::size_t size_;
};

// UTF-16 to NUL-terminated Shift_JIS; false when nothing could be converted.
bool toShiftJis(const std::uint16_t* text, std::int32_t length, LowText& out) {
  if (!text || length < 0 || !out.data()) return false;
  int written = 0;
  int result = utf16ToSjis(text, length, reinterpret_cast<std::uint8_t*>(out.data()), static_cast<int>(out.size()) - 1,
                           &written, nullptr, 0);
  if (result < 0) return false;
  out.data()[written] = 0;
  return true;
}

std::int32_t utf16Length(const std::uint16_t* text) {
  std::int32_t n = 0;
  while (text && text[n]) ++n;
  return n;
}

// Kinds 1 and 3: a UTF-16 text converted to Shift_JIS and sent.
std::int32_t launchText(const std::uint16_t* text, std::int32_t length, std::int32_t (*send)(const char*)) {
  LowText sjis(static_cast<std::size_t>(std::max(length, 0)) * 2 + 1);
  if (!toShiftJis(text, length, sjis)) return -4;
  return send(sjis.data());
}

std::int32_t sendBrowser(const char* url) { return DevUiRequestBrowser(0, url); }

std::int32_t launchCapture(const CaptureRequest* request, CaptureResult* result) {
  if (!request || !result || !result->fileName || result->capacity < 1) return -4;
  LowText name(static_cast<std::size_t>(result->capacity) * 2);
  if (!name.data()) return -4;
  std::int32_t answer;
  if (request->captureKind == 2) {
    auto* input = static_cast<std::int32_t*>(PsaiMemoryAlloc(2 * sizeof(std::int32_t)));
    if (!input) return -4;
    input[0] = request->cameraKind;
    input[1] = request->videoParameter;
    VideoRequest video{name.word(), static_cast<std::int32_t>(name.size()), toVmWord(input)};
    answer = DevUiRequestVideoCamera(&video);
    PsaiMemoryFree(input);
    result->videoFormat = answer == 0 ? DevVideoFormatSetting() : 0;
  } else {
    std::int32_t captionLength = request->caption ? request->captionLength : 0;
    LowText caption(static_cast<std::size_t>(std::max(captionLength, 0)) * 2 + 1);
    if (request->caption && !toShiftJis(request->caption, captionLength, caption)) return -4;
    CameraRequest camera{request->cameraKind, request->quality, request->format, name.word(),
                         static_cast<std::int32_t>(name.size()), request->caption ? caption.word() : 0};
    answer = DevUiRequestCamera(&camera);
  }
  if (answer == 0) {
    int written = 0;
    name.data()[name.size() - 1] = 0;
    sjisToUtf16(reinterpret_cast<const std::uint8_t*>(name.data()), static_cast<int>(std::strlen(name.data())),
                result->fileName, result->capacity, &written, nullptr, nullptr, 0);
    if (written < result->capacity) result->fileName[written] = 0;
  }
  return answer;
}

std::int32_t launchBarcode(const BarcodeLaunchRequest* request, BarcodeLaunchResult* result) {
  if (!request || !result) return -4;
  std::int32_t mode = request->mode;
  const char* supported = DevPropGetSupportsBarcode();
  if (mode == 4 && (supported[0] == '1' || supported[0] == '2')) mode = supported[0] - '0';
  BarcodeRequest read{};
  read.mode = mode;
  read.option = request->option;
  std::int32_t answer = DevUiRequestBarcode(&read);
  if (answer != 0) return answer;
  result->dataType = read.dataType;
  result->status = read.status + (request->option == 1 ? 1 : 0);
  std::lock_guard<std::mutex> lock(barcode.mutex);
  barcode.length = std::clamp(read.length, 0, 255);
  std::memcpy(barcode.data, read.data, static_cast<std::size_t>(barcode.length));
  barcode.dataType = read.dataType;
  return 0;
}

const char* contentTypeText(std::int32_t type) {
  switch (type) {
    case 16: return " .3gp";
    case 18: return " .mp4";
    case 20: return " .svg";
    case 21: return " .swf";
    case 22: return " .amr";
    case 23: return " .mp3";
    case 26: return " .pdf";
    case 27: return " .doc";
    case 28: return " .xls";
    case 29: return " .ppt";
    default: return nullptr;
  }
}

std::int32_t viewFile(std::int32_t kind, const char* text, std::int32_t size) {
  LowText copy(std::strlen(text) + 1);
  if (!copy.data()) return -4;
  std::memcpy(copy.data(), text, copy.size());
  FileViewRequest view{kind, copy.word(), size};
  return DevUiRequestFileView(&view);
}

// The entry of a handset path must exist before the viewer is shown: -101 when it does
// not (or is a folder or hidden), -4 for a path that is not one of the data folders'.
std::int32_t checkEntry(const std::uint16_t* path, std::int32_t length, const char* sjisPath) {
  char host[kDataFolderHostPathBytes];
  if (DataFolderMapPath(sjisPath, host) != 0) return -4;
  DataFolderEntryInfo info{};
  std::int32_t result = RkNxclStorageGetEntryInfo(path, length, &info);
  if (result == -12) return -101;
  return result == 0 ? 0 : -4;
}

std::int32_t viewDataFolderFile(const std::uint16_t* path) {
  std::int32_t length = utf16Length(path);
  LowText sjis(static_cast<std::size_t>(length) * 2 + 1);
  if (!toShiftJis(path, length, sjis)) return -4;
  if (std::int32_t checked = checkEntry(path, length, sjis.data())) return checked;
  return viewFile(1, sjis.data(), -1);
}

// The attachment is saved into the handset storage first; the viewer shows that file.
std::int32_t viewMailAttachment(const MailAttachmentSource* source) {
  const DevLaunchHooks* hooks = launchHooks;
  if ((source->box != 0 && source->box != 1) || !hooks || !hooks->saveMailAttachment) return -101;
  constexpr std::int32_t kPathBytes = 260;
  char path[kPathBytes + 1] = {};
  if (hooks->saveMailAttachment(source->box, source->mail, source->attachment, path, kPathBytes) != 0 || !path[0])
    return -101;
  std::uint16_t units[kPathBytes + 1] = {};
  int written = 0;
  if (sjisToUtf16(reinterpret_cast<const std::uint8_t*>(path), static_cast<int>(std::strlen(path)), units, kPathBytes,
                  &written, nullptr, nullptr, 0) < 0)
    return -4;
  if (std::int32_t checked = checkEntry(units, written, path)) return checked;
  return viewFile(2, path, -1);
}

std::int32_t launchContent(const ContentLaunchRequest* request) {
  if (!request || !request->pointer) return -4;
  switch (request->source) {
    case 1: return viewDataFolderFile(static_cast<const std::uint16_t*>(request->pointer));
    case 2: return viewMailAttachment(static_cast<const MailAttachmentSource*>(request->pointer));
    case 3: {
      const auto* data = static_cast<const ContentSourceData*>(request->pointer);
      if (!data->present || data->size < 1) return -4;
      const char* type = contentTypeText(data->contentType);
      if (!type) return -102;
      return viewFile(3, type, data->size);
    }
    default: return -4;
  }
}

}  // namespace

void DevSetLaunchHooks(const DevLaunchHooks* hooks) { launchHooks = hooks; }

std::int32_t launchNativeAppBlocking(std::int32_t kind, const void* p, std::int32_t length, void* q, std::int32_t count) {
  const DevLaunchHooks* hooks = launchHooks;
  // The handset function may change the key-repeat switches; the application gets its own back.
  bool deviceControl = omDeviceControl_isInUse();
  std::int32_t mask = deviceControl ? getPlatformEventMask() : 0;
  if (hooks && hooks->suspendMedia) hooks->suspendMedia();
  if (hooks && hooks->release3dEngine) hooks->release3dEngine();
  omBlockingCall_suspendDevices();
  omBlockingCall_runBeforeHandlers();
  std::int32_t result = RkNxclLaunchNativeApp(kind, p, length, q, count);
  if (deviceControl) setPlatformEventMask(mask);
  if (hooks && hooks->resumeMedia) hooks->resumeMedia();
  omTime_updateBase();
  omBlockingCall_resumeDevices();
  omBlockingCall_runAfterHandlers();
  return result;
}

std::int32_t RkNxclLaunchNativeApp(std::int32_t kind, const void* p, std::int32_t length, void* q, std::int32_t) {
  switch (kind) {
    case 1: return launchText(static_cast<const std::uint16_t*>(p), length, &sendBrowser);
    case 2: return launchCapture(static_cast<const CaptureRequest*>(p), static_cast<CaptureResult*>(q));
    case 3: return launchText(static_cast<const std::uint16_t*>(p), length, &DevUiRequestVoiceCall);
    case 6: return launchBarcode(static_cast<const BarcodeLaunchRequest*>(p), static_cast<BarcodeLaunchResult*>(q));
    case 8: return launchContent(static_cast<const ContentLaunchRequest*>(p));
    case 9: return DevUiRequestImport();
    case 10: return DevTvLaunch(static_cast<const TvLaunchRequest*>(p));
    default: return -4;  // kinds without a function on this handset
  }
}

std::int32_t RkPlatformRequest(const std::uint16_t* url, std::int32_t length) {
  if (!url) return 2;
  static const char* const kSchemes[] = {"http://", "tel:", "v-app:", "mailto:"};
  bool known = false;
  for (const char* scheme : kSchemes) {
    std::int32_t n = static_cast<std::int32_t>(std::strlen(scheme));
    if (length < n) continue;
    bool same = true;
    for (std::int32_t i = 0; i < n && same; ++i) same = url[i] == static_cast<unsigned char>(scheme[i]);
    known = known || same;
  }
  if (!known) return 0;
  char utf8[256];
  int written = 0;
  utf16ToUtf8(url, length, reinterpret_cast<std::uint8_t*>(utf8), 255, &written);
  utf8[written] = 0;
  if (written > 0) DevUiRequestBrowser(1, utf8);
  return 2;
}

std::int32_t RkNxclBarcodeGetDataLength() {
  std::lock_guard<std::mutex> lock(barcode.mutex);
  return barcode.length;
}

std::int32_t RkNxclBarcodeGetData(std::int32_t* record, std::int32_t length) {
  if (!record) return -1;
  std::lock_guard<std::mutex> lock(barcode.mutex);
  std::int32_t count = std::clamp(length, 0, barcode.length);
  if (char* buffer = fromVmWord<char>(static_cast<std::uint32_t>(record[1])))
    std::memcpy(buffer, barcode.data, static_cast<std::size_t>(count));
  record[0] = barcode.dataType;
  return count;
}

std::int32_t DevTvLaunch(const TvLaunchRequest* request) {
  CProjectData* p = GetCurrentProject();
  if (p && p->m_status.m_tv.m_recording) return -102;
  if (!request) return -4;
  if (IsTvChannelInvalid(request->broadcastKind, request->channel)) return -101;
  if (p) {
    p->m_status.m_tv.m_channelKind = request->broadcastKind;
    p->m_status.m_tv.m_channel = request->channel;
  }
  return 0;
}

}  // namespace quor
