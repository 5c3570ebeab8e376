// Natives of the SIP package: the message receiver, SIP messages and stored SIP requests
// turned into Java objects, the registration, and the SIP and native-extension event
// threads. The SIP layer itself is the VM host's, reached through GetSipLayer().
#include <cstring>

#include "net/natives/sip_natives.h"

#include "vmhost/vm_modules.h"
#include "net/natives/connection_records.h"
#include "net/natives/net_services.h"
#include "net/wma/sip_messages.h"
#include "vm/native/event_queue_natives.h"
#include "vm/native/event_queues.h"
#include "vm/native/vm_hooks.h"
#include "vm/memory/temporary_roots.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

using namespace quor;

namespace {

constexpr char kPushInfoClass[] = "com/quor/sip/PushInfo";
constexpr char kStoredRequestClass[] = "com/ombrel/quorsip/StoredSipRequestImpl";
constexpr char kStringSig[] = "Ljava/lang/String;";

// -1 while no receiver is open; every VM run starts without one.
VM_DATA std::int32_t receiverHandle = -1;
// The receiver ends when the VM is suspended or stops, so the next run can open it again.
VM_DATA bool receiverCallbacksRegistered = false;
const omVmCallbackOps kReceiverCallbacks{nullptr, quorsipAbortReceiver, nullptr, quorsipAbortReceiver};

// A String of UTF-8 bytes, or null for none; false when it could not be made (its
// exception is then pending).
bool newText(const char* bytes, std::int32_t length, JavaString** out) {
  *out = nullptr;
  if (!bytes) return true;
  *out = nativeNewStringFromUtf8(bytes, length);
  return *out != nullptr;
}

bool setText(JavaObject** object, const char* field, const char* bytes, std::int32_t length) {
  JavaString* text = nullptr;
  if (!newText(bytes, length, &text)) return false;
  setObjectFieldByName(field, kStringSig, *object, text);
  return true;
}

std::int32_t lengthOf(const char* text) { return text ? static_cast<std::int32_t>(std::strlen(text)) : 0; }

// A PushInfo with its five texts into the object's "pushInfo_"; false when an object
// could not be made.
bool storePushInfo(JavaObject** object, const SipText* texts) {
  JavaObject* info = nativeNewObject(nativeFindClass(kPushInfoClass));
  if (!info) return false;
  TemporaryRootsScope scope;
  pushTemporaryRoot(&info);
  static const char* const kFields[] = {"appName_", "vendor_", "version_", "message_", "infoURL_"};
  for (int i = 0; i < 5; ++i) {
    if (!setText(&info, kFields[i], texts[i].data, texts[i].length)) return false;
  }
  setObjectFieldByName("pushInfo_", "Lcom/quor/sip/PushInfo;", *object, info);
  return true;
}

bool storeData(JavaObject** object, const SipText& contentType, const std::uint8_t* data, std::int32_t length) {
  if (!setText(object, "contentType_", contentType.data, contentType.length)) return false;
  JavaArray* bytes = nativeNewByteArray(data, length);
  if (!bytes) return false;
  setObjectFieldByName("appData_", "[B", *object, bytes);
  return true;
}

// The reader RkNxclSipGetMessage calls with the message and the MessageImpl object.
std::int32_t readMessage(const SipMessageView& view, void* target) {
  if (SipCheckMessage(view) != 0) return kSipError;
  JavaObject* object = static_cast<JavaObject*>(target);
  TemporaryRootsScope scope;
  pushTemporaryRoot(&object);
  JavaString* nickname = nullptr;
  if (!newText(view.nickname.data, view.nickname.length, &nickname)) return -1;
  if (getStringLength(nickname) > kSipNicknameCharactersMax) return kSipError;
  setObjectFieldByName("nickname_", kStringSig, object, nickname);
  const SipText texts[5] = {view.applicationName, view.vendor, view.version, view.message, view.infoUrl};
  if (!storePushInfo(&object, texts)) return -1;
  if (view.applicationData &&
      !storeData(&object, view.contentType, view.applicationData, view.applicationDataLength)) {
    return -1;
  }
  return 0;
}

// A StoredSipRequestImpl of a stored request; null for none or a nickname too long.
JavaObject* requestObject(const SipStoredRequest* request) {
  if (!request) return nullptr;
  JavaObject* object = nativeNewObject(nativeFindClass(kStoredRequestClass));
  if (!object) return nullptr;
  TemporaryRootsScope scope;
  pushTemporaryRoot(&object);
  setLongFieldByName("receivedTime_", object, request->receivedLow, request->receivedHigh);
  JavaString* nickname = nullptr;
  if (!newText(request->nickname, lengthOf(request->nickname), &nickname)) return nullptr;
  if (nickname && getStringLength(nickname) > kSipNicknameCharactersMax) return nullptr;
  setObjectFieldByName("nickname_", kStringSig, object, nickname);
  const SipText texts[5] = {{request->applicationName, lengthOf(request->applicationName)},
                            {request->vendor, lengthOf(request->vendor)},
                            {request->version, lengthOf(request->version)},
                            {request->message, lengthOf(request->message)},
                            {request->infoUrl, lengthOf(request->infoUrl)}};
  if (!storePushInfo(&object, texts)) return nullptr;
  if (request->contentType &&
      !storeData(&object, {request->contentType, lengthOf(request->contentType)}, request->applicationData,
                 request->applicationDataLength)) {
    return nullptr;
  }
  return object;
}

}  // namespace

// Run by the SIP layer's VM event handlers: the receiver ends and Java hears of it.
void quorsipAbortReceiver() {
  std::int32_t handle = receiverHandle;
  if (handle >= 0) GetSipLayer().receiverClose(handle);
  const std::int32_t event[3] = {-1, handle, kSipError};
  postSipEvent(event, 3, 0);
  receiverHandle = -1;
}

extern "C" void Java_com_ombrel_quorsip_MessageReceiverImpl_nativeOpen() {
  NetEnsureServices();  // the SIP service starts with the other networking services
  if (receiverHandle >= 0) {
    pushIntResult(-1);
    return;
  }
  receiverHandle = GetSipLayer().receiverOpen();
  if (receiverHandle >= 0 && !receiverCallbacksRegistered)
    receiverCallbacksRegistered = omVmCallback_registerFunction(&kReceiverCallbacks) == 1;
  pushIntResult(receiverHandle);
}

extern "C" void Java_com_ombrel_quorsip_MessageReceiverImpl_nativeClose() {
  std::int32_t result = 0;
  if (receiverHandle >= 0) result = GetSipLayer().receiverClose(receiverHandle);
  receiverHandle = -1;
  pushIntResult(result);
}

extern "C" void Java_com_ombrel_quorsip_MessageReceiverImpl_nativeGetHandle() { pushIntResult(receiverHandle); }

extern "C" void Java_com_ombrel_quorsip_MessageImpl_nativeInitialize() {
  // The fields are looked up by name when they are set.
  nativeFindClass(kPushInfoClass);
}

extern "C" void Java_com_ombrel_quorsip_MessageImpl_nativeGetMessage() {
  JavaObject* self = nativeObjectParameter(0);
  std::int32_t handle = nativeIntParameter(1);
  SipLayer& layer = GetSipLayer();
  std::int32_t read = layer.getMessage(handle, readMessage, self);
  std::int32_t released = layer.releaseMessage(handle);
  pushIntResult(read == 0 ? released : read);
}

extern "C" void Java_com_quor_system_PushHistory_nativeInitialize() { nativeFindClass(kStoredRequestClass); }

extern "C" void Java_com_quor_system_PushHistory_nativeGetRequest() {
  pushObjectResult(requestObject(GetSipLayer().pushRequest()));
}

extern "C" void Java_com_quor_system_PushHistory_nativeGetLatestRequest() {
  pushObjectResult(requestObject(GetSipLayer().latestRequest()));
}

extern "C" void Java_com_quor_sip_Registration_nativeGetStatus() {
  NetEnsureServices();
  std::int32_t status = GetSipLayer().registrationStatus();
  if (status < 0 || status > 2) vmFatalError("RkNxclSipGetRegistrationStatus() returned wrong value");
  pushIntResult(status);
}

extern "C" void Java_com_quor_sip_Registration_nativeRegister() {
  NetEnsureServices();
  pushIntResult(GetSipLayer().registerNow());
}

extern "C" void Java_com_ombrel_quorsip_QuorSipEventThread_initEventQueue() {
  pushIntResult(sipInitEventQueue(nativeIntParameter(0)));
}

// NativeExtEventThread.initEventQueue(int size): a queue of 20 × size + 20 ints for
// events of at most size ints, whose id goes into this object's "nativeEventQueueID".
extern "C" void Java_com_ombrel_io_NativeExtEventThread_initEventQueue() {
  JavaObject* self = nativeObjectParameter(0);
  std::int32_t size = nativeIntParameter(1);
  if (size < 1 || size > 255) throwByClassName("java/lang/IllegalArgumentException");
  TemporaryRootsScope scope;
  pushTemporaryRoot(&self);
  omEventQueue* queue = omEventQueue_create(20 * size + 20, size, false);
  std::int32_t id = omEventQueue_register(queue);
  setIntFieldByName("nativeEventQueueID", "I", self, id);
  pushIntResult(omEventThread_registerQueue(queue, kEventClassSecond));
}

extern "C" void Java_com_ombrel_io_NativeExtEventThread_getNextEvent() { quor::net::pushNextEvent(256); }
