// The bodies of the two initEventQueue natives: the native-thread joiner's event
// thread and the SIP event thread each get a VM event queue of fixed-size events with
// an event thread registered on it. The queue services belong to the VM host's event
// system, which installs them with setVmEventQueueServices.
#pragma once

#include <cstdint>

namespace quor {

class VmEventQueueServices {
 public:
  virtual ~VmEventQueueServices() = default;
  // A queue of `ints` ints for events of at most maxEventInts ints; the event system
  // raises or ends the VM itself when it cannot make one.
  virtual void* createQueue(std::int32_t ints, std::int32_t maxEventInts, bool fixedSize) = 0;
  // The queue's id (the VM ends with a fatal error when the queue table is full).
  virtual std::int32_t registerQueue(void* queue) = 0;
  // Registers an event thread reading the queue with the reader class; its event handle.
  virtual std::int32_t registerEventThread(void* queue, std::uint32_t readerClass) = 0;
};

void setVmEventQueueServices(VmEventQueueServices* services);

constexpr std::uint32_t kJoinerReaderClass = 0x10000;
// The SIP event thread reads in the same first class as the joiner.
constexpr std::uint32_t kSipReaderClass = 0x10000;
constexpr std::int32_t kJoinerQueueEvents = 15;
// A completion: {handle of the waiting call, 0, result, value}.
constexpr std::int32_t kJoinerEventInts = 4;
constexpr std::int32_t kSipQueueEvents = 5;

// NativeThreadJoinnerEventThread.initEventQueue(int): the event handle; the queue's id
// becomes the joiner queue id.
std::int32_t joinerInitEventQueue(std::int32_t eventInts);
std::int32_t joinerQueueId();  // -1 until made
// The SIP event thread's initEventQueue(int): the event handle; the id goes to setSipEventQueue.
std::int32_t sipInitEventQueue(std::int32_t eventInts);

// Each VM start: no joiner queue.
void resetEventQueueNatives();

}  // namespace quor
