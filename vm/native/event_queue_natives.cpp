#include "vm/native/event_queue_natives.h"

#include <limits>

#include "vm/execution/exceptions.h"
#include "vm/native/event_queues.h"
#include "vm/native/native_interface.h"
#include "vm/native/vm_hooks.h"
#include "vm/native/native_invoke.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace {

VmEventQueueServices* queueServices = nullptr;
// -1 until the joiner's event thread made its queue in this run.
VM_DATA std::int32_t joinerQueue = -1;

VmEventQueueServices& services() {
  if (!queueServices) vmFatalError("no VM event system");
  return *queueServices;
}

// The queue's id and the event thread's handle of a new queue for `events` events.
// The size comes from Java code: a size below 1 or one whose queue would not fit an
// int is refused before the event system sees it.
std::int32_t makeQueue(std::int32_t events, std::int32_t eventInts, std::uint32_t readerClass, std::int32_t* id) {
  if (eventInts < 1 || eventInts > std::numeric_limits<std::int32_t>::max() / events) {
    throwByClassName("java/lang/IllegalArgumentException");
  }
  void* queue = services().createQueue(events * eventInts, eventInts, true);
  if (!queue) throwOutOfMemoryError();
  *id = services().registerQueue(queue);
  return services().registerEventThread(queue, readerClass);
}

}  // namespace

void setVmEventQueueServices(VmEventQueueServices* services) { queueServices = services; }

std::int32_t joinerInitEventQueue(std::int32_t eventInts) {
  return makeQueue(kJoinerQueueEvents, eventInts, kJoinerReaderClass, &joinerQueue);
}

std::int32_t joinerQueueId() { return joinerQueue; }

std::int32_t sipInitEventQueue(std::int32_t eventInts) {
  std::int32_t id = -1;
  std::int32_t handle = makeQueue(kSipQueueEvents, eventInts, kSipReaderClass, &id);
  setSipEventQueue(id);
  return handle;
}

void resetEventQueueNatives() { joinerQueue = -1; }

}  // namespace quor

using namespace quor;

// int initEventQueue(int eventInts) of com/ombrel/micro/thread/NativeThreadJoinnerEventThread.
extern "C" void Java_com_ombrel_micro_thread_NativeThreadJoinnerEventThread_initEventQueue() {
  pushIntResult(joinerInitEventQueue(nativeIntParameter(1)));
}

// static int getNextEvent(int handle, int[] event) of NativeThreadJoinnerEventThread: the
// completion's length, its ints copied into the array as far as it reaches.
extern "C" void Java_com_ombrel_micro_thread_NativeThreadJoinnerEventThread_getNextEvent() {
  std::int32_t handle = nativeIntParameter(0);
  auto* array = fromVmWord<JavaObject>(nativeParameter(1));
  std::int32_t event[kJoinerEventInts] = {};
  std::int32_t length = omEventThread_getNextEvent(handle, event, kJoinerEventInts);
  std::int32_t room = array ? getIntArrayLength(array) : 0;
  for (std::int32_t i = 0; i < length && i < room; ++i) setIntArrayElement(array, i, event[i]);
  pushIntResult(length < room ? length : room);
}

// int initEventQueue(int eventInts) of the SIP event thread.
extern "C" void Java_jp_co_dovra_cldc_quorsip_QuorSipEventThread_initEventQueue() {
  pushIntResult(sipInitEventQueue(nativeIntParameter(1)));
}
