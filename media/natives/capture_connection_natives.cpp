// Natives of the first class library's device connections that launch a handset function
// while the VM waits: the camera ("camera:"), barcode ("barcode:") and video ("vvideo:")
// Protocol classes of jp/co/dovra/cldc/nxcl12/io/j2me. Camera and video captures share
// the launch of kind 2 and its file-name answer.
#include <cstdint>
#include <cstring>

#include "device/handset/handset_state.h"
#include "device/handset/launcher.h"
#include "media/natives/media_native_support.h"
#include "vm/native/system_properties.h"
#include "vm/platform/Psai.h"
#include "vm/rom/vm_data_sections.h"

using namespace quor;
using namespace quor::media_natives;

namespace {

constexpr std::int32_t kLaunchCapture = 2, kLaunchBarcode = 6;
// Counted in characters without the terminator: the buffer has room for 513 characters, 1026
// bytes, and the launch is told 512.
constexpr std::int32_t kFileNameCapacity = 512;
constexpr std::int32_t kVideoSizes = 2;
// The modes of the camera's nativeCapture. Mode 1 makes it read the String in parameter 4, and
// mode 2 the array in parameter 5.
constexpr std::int32_t kNameGiven = 1, kDataGiven = 2;

// Holds the result of the last camera capture that failed. A later success does not clear it.
VM_BSS std::int32_t gLastCameraError;

// The indices count only while known is true, which initializeFieldIndex sets after it has found
// the class.
struct VideoFields {
  std::uint32_t fileName, fileFormat;
  bool known;
};
VM_BSS VideoFields gVideoFields;

// The launch of a capture; the file name of a successful one as a String (null when the
// launch failed or left no name), its result in *result.
JavaString* CaptureFileName(CaptureRequest* request, std::int32_t* result, std::int32_t* format) {
  auto* name = static_cast<std::uint16_t*>(PsaiMemoryAlloc(sizeof(std::uint16_t) * (kFileNameCapacity + 1)));
  // Without a buffer nothing is launched. The caller still gets a nonzero result, so it takes the
  // same path as for a failed launch.
  if (!name) {
    *result = -4;
    return nullptr;
  }
  // A launch that writes no name leaves an empty one, and the extra character at the end stays 0.
  std::memset(name, 0, sizeof(std::uint16_t) * (kFileNameCapacity + 1));
  CaptureResult answer{name, kFileNameCapacity, 0};
  *result = launchNativeAppBlocking(kLaunchCapture, request, sizeof *request, &answer, sizeof answer);
  JavaString* text = nullptr;
  // Only a result of 0 yields a String and a format. Otherwise *format keeps the value the caller
  // gave it.
  if (*result == 0) {
    // The scan ends at the first zero character, or at 512 when the name fills the whole capacity.
    std::int32_t n = 0;
    while (n < kFileNameCapacity && name[n]) ++n;
    text = nativeNewStringFromChars(name, n);
    if (format) *format = answer.videoFormat;
  }
  PsaiMemoryFree(name);
  return text;
}

// The supported code kinds: "0" none, "1" JAN, "2" QR, anything else both; none counts as "0".
bool BarcodeKindSupported(char excluded) {
  const char* property = lookupSystemProperty("nxcl.supports.barcode");
  if (!property) property = "0";
  // True for a property of exactly one character, so "1" can rule out a kind while "12" cannot.
  bool exact = property[0] != 0 && property[1] == 0;
  // The caller passes the digit of the other kind. For a JAN query that is '2': the property "2"
  // gives false, while "1" and "12" give true.
  return !(exact && (property[0] == '0' || property[0] == excluded));
}

// A null array or one with fewer than two elements is left alone without an error. The caller
// pushes its own result regardless.
void StoreSize(std::uint32_t arrayWord, const std::int32_t* size) {
  auto* out = fromVmWord<JavaArray>(arrayWord);
  if (!out || getIntArrayLength(out) < 2) return;
  setIntArrayElement(out, 0, size[0]);
  setIntArrayElement(out, 1, size[1]);
}

}  // namespace

extern "C" {

// jp/co/dovra/cldc/nxcl12/io/j2me/camera/Protocol

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_camera_Protocol_nativeCapture() {
  std::int32_t mode = nativeIntParameter(6);
  auto* fileName = reinterpret_cast<JavaString*>(nativeObjectParameter(4));
  PinnedBytes data(mode == kDataGiven ? nativeParameter(5) : 0);
  CaptureRequest request{nativeIntParameter(0), nativeIntParameter(1), nativeIntParameter(2), nativeIntParameter(3),
                         nullptr, 0, 0, 0};
  std::uint16_t* name = nullptr;
  // A caption is sent only in mode 1 and with a String present. Otherwise the request keeps its
  // null pointer and length 0.
  if (mode == kNameGiven && fileName) {
    std::int32_t n = getStringLength(fileName);
    // The launch needs the characters after stringUnlock, so they are copied into a separate
    // buffer, with one more place for the terminator.
    name = static_cast<std::uint16_t*>(PsaiMemoryAlloc(sizeof(std::uint16_t) * (static_cast<std::size_t>(n) + 1)));
    // Leaves before the launch, so an exception is raised and no result is pushed.
    if (!name) return nativeThrowOutOfMemory();
    stringLock(fileName);
    std::memcpy(name, getStringChars(fileName), sizeof(std::uint16_t) * static_cast<std::size_t>(n));
    stringUnlock(fileName);
    name[n] = 0;
    request.caption = name;
    request.captionLength = n;
  }
  std::int32_t result = 0;
  JavaString* answer = CaptureFileName(&request, &result, nullptr);
  // The request points at this buffer, so it can be freed only after the blocking launch has
  // returned.
  PsaiMemoryFree(name);
  // Only failures are recorded. After a result of -4 and then a success, nativeGetCameraError
  // still answers -4.
  if (result != 0) gLastCameraError = result;
  pushObjectResult(result == 0 ? answer : nullptr);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_camera_Protocol_nativeGetSupportedImageFormat() {
  pushIntResult(RkNxclCameraGetSupportedImageFormat());
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_camera_Protocol_nativeQueryAvailablePictureSizes() {
  pushIntResult(RkNxclCameraGetSizeCount(nativeIntParameter(0)));
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_camera_Protocol_nativeGetPictureSize() {
  std::int32_t size[2] = {0, 0};
  std::int32_t result = RkNxclCameraGetSize(nativeIntParameter(0), nativeIntParameter(1), size, 0);
  // The Java array is written only on success, so after a failure it keeps its old contents.
  if (result == 0) StoreSize(nativeParameter(2), size);
  pushIntResult(result);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_camera_Protocol_nativeGetCameraError() { pushIntResult(gLastCameraError); }

// jp/co/dovra/cldc/nxcl12/io/j2me/barcode/Protocol

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_barcode_Protocol_nativeQueryIfJanCodeSupported() {
  // Passes the digit of the QR kind: JAN is missing only when the property names QR alone or none.
  pushIntResult(BarcodeKindSupported('2') ? 1 : 0);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_barcode_Protocol_nativeQueryIfQrCodeSupported() {
  pushIntResult(BarcodeKindSupported('1') ? 1 : 0);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_barcode_Protocol_nativeQueryIfContinuousReadSupported() {
  pushIntResult(RkNxclBarcodeIsContinuousReadSupported(3) ? 1 : 0);
}

// Instance native: word 0 is the receiver.
void Java_jp_co_dovra_cldc_nxcl12_io_j2me_barcode_Protocol_nativeReadBarCode() {
  BarcodeLaunchRequest request{nativeIntParameter(1), nativeIntParameter(2)};
  BarcodeLaunchResult reply{0, 0};
  std::int32_t result = launchNativeAppBlocking(kLaunchBarcode, &request, sizeof request, &reply, sizeof reply);
  // Fetched after the launch, so no raw pointer to the receiver is held while the VM waits.
  JavaObject* self = nativeObjectParameter(0);
  // Both fields are written whatever the launch answered. If it filled in nothing, they become 0.
  setIntFieldByName("dataCount", "I", self, reply.status);
  setIntFieldByName("dataType", "I", self, reply.dataType);
  pushIntResult(result);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_barcode_Protocol_nativeGetLength() {
  pushIntResult(RkNxclBarcodeGetDataLength());
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_barcode_Protocol_nativeGetData() {
  auto* array = fromVmWord<JavaArray>(nativeParameter(1));
  // The lock keeps the array in place while its raw address is in use below. A null array and a
  // failed lock both answer -1.
  if (!array || objectLock(array) != 0) return pushIntResult(-1);
  // Word 0 receives the value pushed at the end, and word 1 holds the address of the array's bytes
  // as a VM word.
  std::int32_t record[2] = {0, static_cast<std::int32_t>(toVmWord(getByteArrayData(array)))};
  std::int32_t copied = RkNxclBarcodeGetData(record, getByteArrayLength(array));
  objectUnlock(array);
  // A negative answer becomes -1. Otherwise Java gets word 0 of the record, not the value of
  // copied.
  pushIntResult(copied < 0 ? -1 : record[0]);
}

// jp/co/dovra/cldc/nxcl12/io/j2me/video/Protocol

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_video_Protocol_initializeFieldIndex() {
  ClassRecord* clazz = nativeFindClass("jp/co/dovra/cldc/nxcl12/io/j2me/video/Protocol");
  // Without the class, known stays false and nativeCapture leaves the receiver's fields alone.
  if (!clazz) return;
  gVideoFields.fileName = getFieldIndex("videoFileName", "Ljava/lang/String;", clazz);
  gVideoFields.fileFormat = getFieldIndex("videoFileFormat", "I", clazz);
  gVideoFields.known = true;
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_video_Protocol_nativeQueryAvailableVideoSizes() {
  pushIntResult(RkNxclCameraGetSizeCount(kVideoSizes));
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_video_Protocol_nativeGetVideoSize() {
  std::int32_t n = nativeIntParameter(0);
  std::int32_t size[2] = {0, 0};
  std::int32_t result = RkNxclCameraGetSize(kVideoSizes, n, size, 1);
  // The second form is tried only when the first answers -1. Any other failure goes straight to
  // Java.
  if (result == -1) result = RkNxclCameraGetSize(kVideoSizes, n, size, 2);
  if (result == 0) StoreSize(nativeParameter(1), size);
  pushIntResult(result);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_video_Protocol_nativeIsSupported() {
  std::int32_t size[2] = {0, 0};
  // Only whether a size exists matters here, so the size itself is dropped.
  pushIntResult(RkNxclCameraGetSize(kVideoSizes, nativeIntParameter(0), size, nativeIntParameter(1)) == 0 ? 1 : 0);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_video_Protocol_nativeCapture() {
  // Word 0 is the receiver, so the arguments start at word 1, which fills the last field of the
  // request, while word 2 fills the second.
  CaptureRequest request{kLaunchCapture, nativeIntParameter(2), 0, 0, nullptr, 0, 0, nativeIntParameter(1)};
  std::int32_t result = 0, format = 0;
  JavaString* name = CaptureFileName(&request, &result, &format);
  // The receiver is read after the String's allocation, which may move it.
  JavaObject* self = nativeObjectParameter(0);
  // The name and the format reach Java through these fields and only the result is pushed, so on a
  // failure the fields keep the values of an earlier capture.
  if (result == 0 && gVideoFields.known) {
    setObjectField(gVideoFields.fileName, self, name);
    setIntField(gVideoFields.fileFormat, self, format);
  }
  pushIntResult(result);
}

}  // extern "C"
