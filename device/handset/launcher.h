// The native-application launcher and platform requests: every launch of a handset
// function (browser, call, camera, barcode, content viewer, import, television) is a modal
// dialog, run with the parts of the VM that run on their own quiesced around it.
#pragma once

#include <cstdint>

namespace quor {

// What a launch needs of the layers beside this one: the steps around a blocking launch
// (media players, the 3D engine) and the saving of a mail attachment as a file (box 0
// received, 1 sent; the Shift_JIS handset path goes to path, 0 when saved). Each may be null.
struct DevLaunchHooks {
  void (*suspendMedia)();
  void (*resumeMedia)();
  void (*release3dEngine)();
  std::int32_t (*saveMailAttachment)(std::int32_t box, std::int32_t mail, std::int32_t attachment, char* path,
                                     std::int32_t size);
};
void DevSetLaunchHooks(const DevLaunchHooks* hooks);

// The capture request and result of kind 2 (words as the media layer gives them).
struct CaptureRequest {
  std::int32_t captureKind;  // 2 video, otherwise picture
  std::int32_t cameraKind, quality, format;
  const std::uint16_t* caption;  // may be null
  std::int32_t captionLength;
  std::int32_t further, videoParameter;
};
struct CaptureResult {
  std::uint16_t* fileName;
  std::int32_t capacity;  // units
  std::int32_t videoFormat;
};
struct BarcodeLaunchRequest {
  std::int32_t mode, option;
};
struct BarcodeLaunchResult {
  std::int32_t dataType, status;
};
struct ContentSourceData {
  std::int32_t present, size, contentType;
};
// Source 2: an attachment of a mail of a box (0 received, 1 sent).
struct MailAttachmentSource {
  std::int32_t box, mail, attachment;
};
struct ContentLaunchRequest {
  std::int32_t source;  // 1 data-folder path (UTF-16, NUL-ended), 2 MailAttachmentSource, 3 ContentSourceData
  const void* pointer;
};
struct TvLaunchRequest {
  std::int32_t broadcastKind, channel;
};

// Runs the before-launch steps, the launch and the after-launch steps.
std::int32_t launchNativeAppBlocking(std::int32_t kind, const void* p, std::int32_t length, void* q, std::int32_t count);
std::int32_t RkNxclLaunchNativeApp(std::int32_t kind, const void* p, std::int32_t length, void* q, std::int32_t count);
// 2 taken (a null URL is taken without showing anything), 0 for a scheme other than
// "http://", "tel:", "v-app:" and "mailto:".
std::int32_t RkPlatformRequest(const std::uint16_t* url, std::int32_t length);

// The last barcode read (the device barcode buffer).
std::int32_t RkNxclBarcodeGetDataLength();
std::int32_t RkNxclBarcodeGetData(std::int32_t* record, std::int32_t length);

// The television launch (kind 10): -101 for a channel outside its broadcast kind's range.
std::int32_t DevTvLaunch(const TvLaunchRequest* request);

}  // namespace quor
