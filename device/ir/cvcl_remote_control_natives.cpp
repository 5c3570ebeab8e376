// Natives of com/corvane/io/RemoteControl: the frames of a send go into one VM heap
// buffer (the frames, then all their data bytes) that the Java side keeps until the
// result has arrived. Instance natives: `this` is parameter 0.
#include <cstdint>
#include <cstring>

#include "device/ir/ir_remote_control.h"
#include "vm/execution/exceptions.h"
#include "vm/memory/heap_buffer.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/platform/vm_word.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/rom/vm_records.h"
#include "vmhost/platform_notify.h"

using namespace quor;

namespace {

constexpr std::int32_t kParameters = 13;
constexpr std::int64_t kBufferLimit = 32 * 1024 * 1024;  // the largest heap buffer

VM_BSS std::uint32_t paramField;
VM_BSS std::uint32_t dataField;
VM_BSS std::uint32_t buffer;  // VM word of the heap buffer, 0 for none
VM_BSS std::int32_t bufferFrames;
VM_BSS std::int32_t bufferDataBytes;

void freeBuffer() {
  if (buffer) freeHeapBuffer(fromVmWord<void>(buffer));
  buffer = 0;
  bufferFrames = bufferDataBytes = 0;
}

// Frame i of the Java array into the buffer, its data after the data already there; false
// when the element is no frame or its data does not fit the room the buffer was made with.
bool storeFrame(JavaObject* frames, std::int32_t i, IrRemoteFrame* frame, std::int32_t* dataUsed) {
  auto* element = static_cast<JavaObject*>(getObjectArrayElement(frames, i));
  if (!element) return false;
  auto* param = static_cast<JavaObject*>(getObjectField(paramField, element));
  auto* data = static_cast<JavaObject*>(getObjectField(dataField, element));
  if (!param || getIntArrayLength(param) < kParameters) return false;
  std::int32_t words[14] = {};
  for (std::int32_t k = 0; k <= 10; ++k) words[k] = getIntArrayElement(param, k);
  *frame = IrRemoteFrame{words[0], words[1], words[2], words[3], words[4], words[5], words[6], words[7],
                         words[8], words[9], words[10], 0, getIntArrayElement(param, 11),
                         getIntArrayElement(param, 12)};
  std::int32_t length = data ? getByteArrayLength(data) : 0;
  if (length <= 0) return true;
  // The data length in bits may not promise more bytes than the frame has.
  if (IrFrameDataBytes(*frame) > length || length > bufferDataBytes - *dataUsed) return false;
  auto* area = reinterpret_cast<std::uint8_t*>(fromVmWord<IrRemoteFrame>(buffer) + bufferFrames) + *dataUsed;
  std::memcpy(area, getByteArrayData(data), static_cast<std::size_t>(length));
  frame->data = toVmWord(area);
  *dataUsed += length;
  return true;
}

}  // namespace

extern "C" {

void Java_com_corvane_io_RemoteControl_initializeFieldIndex() {
  paramField = getFieldIndexByClassName("_param", "[I", "com/corvane/io/RemoteControlData");
  dataField = getFieldIndexByClassName("_data", "[B", "com/corvane/io/RemoteControlData");
}

// (int count, int dataBytes) void
void Java_com_corvane_io_RemoteControl_nativeAllocBuffer() {
  freeBuffer();
  std::int64_t count = nativeIntParameter(1), dataBytes = nativeIntParameter(2);
  std::int64_t bytes = count * static_cast<std::int64_t>(sizeof(IrRemoteFrame)) + dataBytes;
  void* block = count >= 0 && dataBytes >= 0 && bytes > 0 && bytes <= kBufferLimit
                    ? allocHeapBuffer(static_cast<std::int32_t>(bytes))
                    : nullptr;
  if (!block) throwByClassName("java/lang/OutOfMemoryError");
  buffer = toVmWord(block);
  bufferFrames = static_cast<std::int32_t>(count);
  bufferDataBytes = static_cast<std::int32_t>(dataBytes);
}

void Java_com_corvane_io_RemoteControl_nativeFreeBuffer() { freeBuffer(); }

// (int handle, int count, RemoteControlData[] frames) int
void Java_com_corvane_io_RemoteControl_nativeSendData() {
  std::int32_t handle = nativeIntParameter(1), count = nativeIntParameter(2);
  JavaObject* frames = nativeObjectParameter(3);
  if (!buffer || !frames || count < 1 || count > bufferFrames || count > getObjectArrayLength(frames)) {
    pushIntResult(-1);
    return;
  }
  auto* table = fromVmWord<IrRemoteFrame>(buffer);
  std::int32_t dataUsed = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!storeFrame(frames, i, &table[i], &dataUsed)) {
      pushIntResult(-1);
      return;
    }
  }
  DmCvclSetPendingIrRemoCon(handle);
  std::int32_t result = RkCvclIrRemoConStart(table, count, handle);
  if (result < 0) DmCvclSetPendingIrRemoCon(-1);
  pushIntResult(result);
}

}  // extern "C"
