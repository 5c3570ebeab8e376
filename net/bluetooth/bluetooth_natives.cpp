// Natives of the Bluetooth emulation's Java side: the event thread of
// jp/co/dovra/cldc/jabwt/AsyncMethodHelper, which reads the completions of the requests,
// and the local device (com/tallowby/vesperin/impl/LocalDeviceImpl, javax/bluetooth/LocalDevice).
#include <cstdint>

#include "net/bluetooth/bt_local_device.h"
#include "net/natives/connection_records.h"
#include "vm/native/event_queues.h"
#include "vmhost/platform_notify.h"

using namespace quor;
using namespace quor::net;

namespace {

// Both ends use this limit: initEventQueue creates the queue with it and getNextEvent reads with
// it, so a change here reaches both together.
constexpr std::int32_t kLargestEventInts = 24;
constexpr std::int32_t kParamBytesMax = 12;
constexpr std::int32_t kFriendlyNameRoom = 248;

}  // namespace

// ---- jp/co/dovra/cldc/jabwt/AsyncMethodHelper ---------------------------------------

// (int size) on the event thread itself: the reader's handle.
extern "C" void Java_jp_co_dovra_cldc_jabwt_AsyncMethodHelper_initEventQueue() {
  // The size comes from parameter 1; parameter 0 is not read. The queue is registered with the
  // event thread, which yields the handle, before it is passed on to DmmJabwtRegisterEventQueue.
  omEventQueue* queue = omEventQueue_create(nativeIntParameter(1), kLargestEventInts, false);
  omEventHandle handle = omEventThread_registerQueue(queue, kEventClassSecond);
  DmmJabwtRegisterEventQueue(queue);
  pushIntResult(handle);
}

extern "C" void Java_jp_co_dovra_cldc_jabwt_AsyncMethodHelper_getNextEvent() { pushNextEvent(kLargestEventInts); }

// (int[] event, int offset, int length): the bytes of the ints from element offset on,
// in memory order, so that byte fields of a completion can be read.
extern "C" void Java_jp_co_dovra_cldc_jabwt_AsyncMethodHelper_getParamByteArray() {
  JavaArray* event = arrayParameter(0);
  std::int32_t offset = nativeIntParameter(1), length = nativeIntParameter(2);
  // The null check must come before the length is read, and the code below relies on a throw not
  // coming back here.
  if (!event) throwByClassName("java/lang/NullPointerException");
  std::int64_t bytes = static_cast<std::int64_t>(getIntArrayLength(event)) * 4;
  // The sum is done in 64 bits, so a huge offset cannot wrap round to a small one. For an event of
  // 24 ints, 96 bytes, offset 22 with length 8 ends at 88 + 8 = 96 and passes; offset 23 with the
  // same length ends at 100 and throws. Length 0 passes even at the very end of the array.
  if (length < 0 || length > kParamBytesMax || offset < 0 || static_cast<std::int64_t>(offset) * 4 + length > bytes)
    throwByClassName("java/lang/ArrayIndexOutOfBoundsException");
  const auto* data = reinterpret_cast<const std::uint8_t*>(getIntArrayData(event)) + static_cast<std::size_t>(offset) * 4;
  JavaArray* copy = nativeNewByteArray(data, length);
  if (!copy) throwByClassName("java/lang/OutOfMemoryError");
  pushObjectResult(copy);
}

// ---- com/tallowby/vesperin/impl/LocalDeviceImpl ----------------------------------

extern "C" void Java_com_tallowby_vesperin_impl_LocalDeviceImpl_nativeReqInitialize() {
  pushIntResult(BtLocalDeviceInitialize(nativeIntParameter(0)));
}

extern "C" void Java_com_tallowby_vesperin_impl_LocalDeviceImpl_nativeGetFriendlyName() {
  char name[kFriendlyNameRoom];
  std::int32_t length = BtGetLocalFriendlyName(name, kFriendlyNameRoom);
  // Lengths 1 to 247 give a string. Zero, a negative result and a length that reaches the 248
  // bytes of the buffer give null, so a missing name is no exception.
  if (length < 1 || length >= kFriendlyNameRoom) {
    pushObjectResult(nullptr);
    return;
  }
  pushObjectResult(nativeNewStringFromUtf8(name, length));
}

extern "C" void Java_com_tallowby_vesperin_impl_LocalDeviceImpl_nativeGetHostAddress() {
  std::uint8_t address[6];
  // A failed address query is reported as null, while a failure to allocate the array throws.
  if (BtGetLocalAddress(address) != 0) {
    pushObjectResult(nullptr);
    return;
  }
  JavaArray* copy = nativeNewByteArray(address, 6);
  if (!copy) throwByClassName("java/lang/OutOfMemoryError");
  pushObjectResult(copy);
}

extern "C" void Java_com_tallowby_vesperin_impl_LocalDeviceImpl_nativeReqGetDiscoverable() {
  pushIntResult(BtRequestDiscoverable(nativeIntParameter(0)));
}

extern "C" void Java_com_tallowby_vesperin_impl_LocalDeviceImpl_nativeReqSetDiscoverable() {
  pushIntResult(BtSetDiscoverable(nativeIntParameter(0), nativeIntParameter(1)));
}

extern "C" void Java_com_tallowby_vesperin_impl_LocalDeviceImpl_nativeReqSetDeviceClass() {
  pushIntResult(BtSetDeviceClass(nativeIntParameter(0), nativeIntParameter(1)));
}

extern "C" void Java_com_tallowby_vesperin_impl_LocalDeviceImpl_nativeReqGetDeviceClass() {
  pushIntResult(BtGetDeviceClass(nativeIntParameter(0)));
}

// ---- javax/bluetooth/LocalDevice ---------------------------------------------------

extern "C" void Java_javax_bluetooth_LocalDevice_isPowerOn() { pushIntResult(1); }
