#include "vm/native/event_queue_natives.h"

#include "vm/native/vm_hooks.h"
#include "vm/vm_fatal.h"

namespace quor {

namespace {

VmEventQueueServices* queueServices = nullptr;
std::int32_t joinerQueue = -1;

VmEventQueueServices& services() {
  if (!queueServices) vmFatalError("no VM event system");
  return *queueServices;
}

// The queue's id and the event thread's handle of a new queue for `events` events.
std::int32_t makeQueue(std::int32_t events, std::int32_t eventInts, std::uint32_t readerClass, std::int32_t* id) {
  void* queue = services().createQueue(events * eventInts, eventInts, true);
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
