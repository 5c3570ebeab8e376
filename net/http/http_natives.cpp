// Natives of jp/co/dovra/cldc/io/j2me/http/HttpNativeConnection and of the connection
// event thread. The Java side holds a connection as the address of its ConnectionRecord
// (kind HTTP); the arrays handed to the engine stay pinned until the Java side unlocks
// them after the phase's event.
#include "vmhost/connection_events.h"
#include "vmhost/tck_client.h"
#include "vmhost/vm_life_cycle.h"
#include "net/http/http_engine.h"
#include "net/http/http_host_services.h"
#include "net/http/http_natives.h"
#include "vm/execution/exceptions.h"
#include "vm/memory/heap_buffer.h"
#include "vm/native/event_queues.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/memory/pinning.h"
#include "vm/platform/host_handles.h"
#include "vm/rom/vm_data_sections.h"

#include <vector>

using namespace quor;

// Parameter indexes: static natives count their arguments from 0, instance natives from 1.
namespace {

VM_BSS std::uint32_t headerListField;

// The header list that a request's natives keep in nativeHeaderList_ between writing the
// header and unlocking it.
const HostHandleKind kHeaderListKind{"header list", true};  // in the VM heap

// An HTTP record handed out and not yet closed: an int that names none (a stale or forged
// int, or another kind of connection's) reads as closed, so it never reaches freed memory.
ConnectionRecord* liveRecord(std::int32_t connection) {
  ConnectionRecord* record = omConnection_recordOf(connection);
  return record && record->kind == kConnectionHttp ? record : nullptr;
}

ConnectionRecord* openRecord(std::int32_t connection) {
  ConnectionRecord* record = liveRecord(connection);
  return record && record->state == kConnectionOpen ? record : nullptr;
}

void pin(void* object) {
  if (objectLock(object) != 0) nativeFatalError("failed to lock an object.");
}

void unpin(void* object) {
  if (objectUnlock(object) != 0) nativeFatalError("failed to unlock an object.");
}

// (connection, array, offset, length) with the range checked; the array stays pinned.
struct ArrayRange {
  ConnectionRecord* record;
  std::uint8_t* bytes;
  std::int32_t length;
};

// Without a pin, the range is good only until the native returns.
bool checkedRange(ArrayRange* range, bool pinned) {
  JavaObject* array = nativeObjectParameter(2);
  std::int32_t offset = nativeIntParameter(3);
  std::int32_t length = nativeIntParameter(4);
  if (!array) throwByClassName("java/lang/NullPointerException");
  std::int32_t size = getByteArrayLength(array);
  if (offset < 0 || length < 0 || offset > size - length) throwByClassName("java/lang/ArrayIndexOutOfBoundsException");
  if (pinned) pin(array);
  range->record = openRecord(nativeIntParameter(1));
  range->bytes = reinterpret_cast<std::uint8_t*>(getByteArrayData(array)) + offset;
  range->length = length;
  return range->record != nullptr;
}

bool pinnedRange(ArrayRange* range) { return checkedRange(range, true); }

// Pins (or unpins) the name and value arrays of every header.
void forEachHeaderArray(JavaObject* names, JavaObject* values, std::int32_t count, void (*action)(void*)) {
  for (std::int32_t i = 0; i < count; ++i) {
    action(getObjectArrayElement(names, i));
    action(getObjectArrayElement(values, i));
  }
}

std::int32_t headerCount(JavaObject* names, JavaObject* values) {
  if (!names || !values) throwByClassName("java/lang/NullPointerException");
  std::int32_t count = getObjectArrayLength(names);
  if (getObjectArrayLength(values) < count) throwByClassName("java/lang/ArrayIndexOutOfBoundsException");
  for (std::int32_t i = 0; i < count; ++i)
    if (!getObjectArrayElement(names, i) || !getObjectArrayElement(values, i))
      throwByClassName("java/lang/NullPointerException");
  return count;
}

}  // namespace

extern "C" void Java_jp_co_dovra_cldc_io_j2me_http_HttpNativeConnection_nativeInit() {
  headerListField =
      getFieldIndexByClassName("nativeHeaderList_", "I", "jp/co/dovra/cldc/io/j2me/http/HttpNativeConnection");
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_http_HttpNativeConnection_nativeHttpOpen() {
  JavaObject* url = nativeObjectParameter(1);
  std::int32_t method = nativeIntParameter(2);
  std::int32_t target = nativeIntParameter(3);
  const bool timeouts = nativeIntParameter(4) != 0;
  if (!url) throwByClassName("java/lang/NullPointerException");
  // A host without network services (vmrun) starts the engine on first use.
  if (!HttpServiceRunning() && HttpServiceStart() != 0) {
    pushIntResult(0);
    return;
  }
  pin(url);
  ConnectionRecord* record = omConnection_newEntry(kConnectionHttp);
  if (!record) {
    nativeThrowOutOfMemory();
    return;
  }
  if (omConnection_track(record) < 0) {
    omConnection_freeEntry(record);
    nativeThrowOutOfMemory();
    return;
  }
  HttpHandle handle = HttpOpen(reinterpret_cast<const std::uint8_t*>(getByteArrayData(url)), getByteArrayLength(url),
                               method, target);
  if (handle == kHttpInvalidHandle) {
    omConnection_untrack(record);
    omConnection_freeEntry(record);
    pushIntResult(0);
    return;
  }
  if (timeouts) HttpUseTimeouts(handle);
  std::int32_t connection = omConnection_handleOf(record);
  if (connection == 0) {
    HttpClose(handle);
    omConnection_untrack(record);
    omConnection_freeEntry(record);
    pushIntResult(0);
    return;
  }
  record->portingHandle = handle;
  record->state = kConnectionOpen;
  pushIntResult(connection);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_http_HttpNativeConnection_nativeHttpWriteHeader() {
  JavaObject* self = getNativeReceiver();
  JavaObject* names = nativeObjectParameter(2);
  JavaObject* values = nativeObjectParameter(3);
  std::int32_t count = headerCount(names, values);
  forEachHeaderArray(names, values, count, pin);
  ConnectionRecord* record = openRecord(nativeIntParameter(1));
  if (!record) {
    pushIntResult(-2);
    return;
  }
  if (count == 0) {  // a request without application headers still has its phase
    pushIntResult(HttpWriteHeader(record->portingHandle, nullptr, 0));
    return;
  }
  auto* entries = static_cast<HttpHeaderEntry*>(allocHeapBuffer(static_cast<std::int64_t>(count) * sizeof(HttpHeaderEntry)));
  if (!entries) {
    nativeThrowOutOfMemory();
    return;
  }
  std::int32_t list = hostHandleFor(kHeaderListKind, entries);
  if (list == 0) {
    freeHeapBuffer(entries);
    nativeThrowOutOfMemory();
    return;
  }
  setIntField(headerListField, self, list);
  for (std::int32_t i = 0; i < count; ++i) {
    void* name = getObjectArrayElement(names, i);
    void* value = getObjectArrayElement(values, i);
    entries[i] = {reinterpret_cast<const std::uint8_t*>(getByteArrayData(name)), getByteArrayLength(name),
                  reinterpret_cast<const std::uint8_t*>(getByteArrayData(value)), getByteArrayLength(value)};
  }
  pushIntResult(HttpWriteHeader(record->portingHandle, entries, count));
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_http_HttpNativeConnection_nativeHttpWrite() {
  ArrayRange range;
  pushIntResult(pinnedRange(&range) ? HttpWrite(range.record->portingHandle, range.bytes, range.length) : -2);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_http_HttpNativeConnection_nativeHttpRead() {
  ArrayRange range;
  pushIntResult(pinnedRange(&range) ? HttpRead(range.record->portingHandle, range.bytes, range.length) : -2);
}

// Bytes that have arrived go straight into the array while the native runs, so the
// array needs no pin and the read no event.
extern "C" void Java_jp_co_dovra_cldc_io_j2me_http_HttpNativeConnection_nativeHttpReadArrived() {
  ArrayRange range;
  pushIntResult(checkedRange(&range, false) ? HttpReadArrived(range.record->portingHandle, range.bytes, range.length)
                                            : -2);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_http_HttpNativeConnection_nativeHttpFlush() {
  ConnectionRecord* record = openRecord(nativeIntParameter(1));
  pushIntResult(record ? HttpFlush(record->portingHandle) : -2);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_http_HttpNativeConnection_nativeHttpFinishRequest() {
  ConnectionRecord* record = openRecord(nativeIntParameter(1));
  pushIntResult(record ? HttpFinishRequest(record->portingHandle) : -2);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_http_HttpNativeConnection_nativeHttpAvailable() {
  ConnectionRecord* record = openRecord(nativeIntParameter(1));
  pushIntResult(record ? HttpAvailable(record->portingHandle) : -2);
}

// The record is freed whatever the engine answers; state and handle are read first.
extern "C" void Java_jp_co_dovra_cldc_io_j2me_http_HttpNativeConnection_nativeHttpClose() {
  ConnectionRecord* record = liveRecord(nativeIntParameter(1));
  if (!record) {
    pushIntResult(-2);
    return;
  }
  bool wasOpen = record->state == kConnectionOpen;
  HttpHandle handle = record->portingHandle;
  omConnection_untrack(record);
  omConnection_freeEntry(record);
  pushIntResult(wasOpen ? HttpClose(handle) : -2);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_http_HttpNativeConnection_nativeUnlock() {
  JavaObject* array = nativeObjectParameter(0);
  if (!array) throwByClassName("java/lang/NullPointerException");
  unpin(array);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_http_HttpNativeConnection_nativeUnlockHeader() {
  JavaObject* self = getNativeReceiver();
  JavaObject* names = nativeObjectParameter(1);
  JavaObject* values = nativeObjectParameter(2);
  std::int32_t count = headerCount(names, values);
  forEachHeaderArray(names, values, count, unpin);
  if (void* list = hostHandleObject(kHeaderListKind, getIntField(headerListField, self))) {
    hostHandleRelease(kHeaderListKind, list);
    freeHeapBuffer(list);
  }
  setIntField(headerListField, self, 0);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_http_HttpNativeConnection_nativeIsTrusted() {
  pushIntResult(omApp_isTrusted() == 1 ? 1 : 0);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_http_HttpNativeConnection_nativeIsTimeoutBackwardCompatible() {
  pushIntResult(0);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_http_HttpNativeConnection_nativeHttpNotifyLastDataRead() {}

// ---- The connection event thread ---------------------------------------------------

extern "C" void Java_jp_co_dovra_cldc_micro_event_ConnectionEventThread_initEventQueue() {
  // A run without the VM host's modules (vmrun) has read no limits yet.
  if (omConnection_getSocketLimit() == 0) omConnection_initialize();
  pushIntResult(omConnectionEvents_createQueues());
}

extern "C" void Java_jp_co_dovra_cldc_micro_event_ConnectionEventThread_nativeMaxSize() {
  pushIntResult(kConnectionEventMaxSize);
}

extern "C" void Java_jp_co_dovra_cldc_micro_event_ConnectionEventThread_getNextEvent() {
  std::int32_t handle = nativeIntParameter(0);
  JavaObject* array = nativeObjectParameter(1);
  std::int32_t room = array ? getIntArrayLength(array) : 0;
  std::int32_t event[kConnectionEventMaxSize * 2];
  std::int32_t length = omEventThread_getNextEvent(handle, event, kConnectionEventMaxSize * 2);
  for (std::int32_t i = 0; i < length && i < room; ++i) setIntArrayElement(array, i, event[i]);
  pushIntResult(length);
}

// ---- Engine start and end --------------------------------------------------------------

namespace {

std::int32_t postHttpEvent(std::int32_t target, std::int32_t code, std::int32_t value) {
  return DmHttpNotifyEvent(target, code, value);
}

}  // namespace

namespace {
bool serviceRunning = false;
}  // namespace

bool HttpServiceRunning() { return serviceRunning; }

std::int32_t HttpServiceStart() {
  if (serviceRunning) return 0;
  HttpHostServices services = HttpDefaultHostServices();
  services.notify = postHttpEvent;
  HttpSetHostServices(services);
  omConnection_setCloser(kConnectionHttp, HttpClose);
  // The test-kit client fetches its next application through the engine too.
  static const TckHttpFunctions kTckFunctions = {HttpOpen, HttpFinishRequest, HttpRead, HttpClose};
  omTck_setHttpFunctions(&kTckFunctions);
  std::int32_t result = HttpInit();
  serviceRunning = result == 0;
  return result;
}

void HttpServiceStop() {
  if (!serviceRunning) return;
  serviceRunning = false;
  HttpTerm();
  omTck_setHttpFunctions(nullptr);
  omConnection_setCloser(kConnectionHttp, nullptr);
  HttpSetHostServices(HttpDefaultHostServices());
}

std::int32_t HttpConnectionHandle(std::int32_t connection) {
  ConnectionRecord* record = openRecord(connection);
  return record ? record->portingHandle : kHttpInvalidHandle;
}
