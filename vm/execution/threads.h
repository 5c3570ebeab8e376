// Green threads: VmThread records, the run queue by dispatch priority, the timer
// queue, switching, suspension, termination and interrupts. VM thread only.
#pragma once

#include <cstdint>
#include <cstring>

#include "vm/rom/vm_records.h"

namespace quor {

struct MonitorRecord;

// Thread states (word 19).
constexpr std::uint32_t THREAD_NEW = 1, THREAD_RUNNABLE = 2, THREAD_SUSPENDED = 4, THREAD_DEAD = 8,
                        THREAD_MONITOR_WAIT = 0x10, THREAD_CONDVAR_WAIT = 0x20, THREAD_DEBUG_SUSPENDED = 0x40;
// Scheduling flags (word 39).
constexpr std::uint32_t SCHED_PRIORITY_MASK = 0x7, SCHED_DISABLE_SHIFT = 3, SCHED_DISABLE_MASK = 0x38,
                        SCHED_YIELD = 0x40, SCHED_DEFERRED = 0x80, SCHED_SERVICE = 0x100;
constexpr std::uint32_t kNewThreadPriority = 3;
constexpr std::uint32_t kTopDispatchPriority = 6;
constexpr std::uint32_t kDefaultTimeSlice = 10000;
constexpr std::uint32_t kFirstChunkWords = 380;

using ThreadTimerCallback = void (*)(struct VmThread*);

// A THREAD heap block: the 40 documented words, then the pending exception's class
// name and message as native-width pointers (they may not fit a 32-bit word).
struct VmThread {
  std::uint32_t nextAlive;       // 0
  std::uint32_t nextInQueue;     // 1
  std::uint32_t javaThread;      // 2
  std::uint32_t timeSlice;       // 3
  std::uint32_t firstChunk;      // 4
  std::uint32_t savedIp;         // 5
  std::uint32_t savedFp;         // 6
  std::uint32_t savedSp;         // 7
  std::uint32_t nativeParams;    // 8
  std::uint32_t monitor;         // 9
  std::uint32_t monitorDepth;    // 10
  std::uint32_t nextInTimer;     // 11
  std::uint32_t wakeLow;         // 12
  std::uint32_t wakeHigh;        // 13
  std::uint32_t timerCallback;   // 14
  std::uint32_t extendedDepth;   // 15
  std::uint32_t extendedHash;    // 16
  std::uint32_t unusedPending[2];  // 17-18: see pendingClass/pendingMessage
  std::uint32_t state;           // 19
  std::uint32_t interrupted;     // 20
  std::uint32_t debugWords[17];  // 21-37
  std::uint32_t debugSuspendCount;  // 38
  std::uint32_t schedule;        // 39
  std::uint32_t pendingWords[4];

  std::uint64_t wakeTime() const { return (static_cast<std::uint64_t>(wakeHigh) << 32) | wakeLow; }
  void setWakeTime(std::uint64_t t) {
    wakeLow = static_cast<std::uint32_t>(t);
    wakeHigh = static_cast<std::uint32_t>(t >> 32);
  }
  const char* pendingClass() const { return readPointer(0); }
  const char* pendingMessage() const { return readPointer(2); }
  void setPending(const char* className, const char* message) {
    std::memcpy(pendingWords, &className, sizeof className);
    std::memcpy(pendingWords + 2, &message, sizeof message);
  }
  std::uint32_t priority() const { return schedule & SCHED_PRIORITY_MASK; }

 private:
  const char* readPointer(int at) const {
    const char* p;
    std::memcpy(&p, pendingWords + at, sizeof p);
    return p;
  }
};
static_assert(offsetof(VmThread, state) == 19 * 4 && offsetof(VmThread, schedule) == 39 * 4);
constexpr std::uint32_t kVmThreadWords = sizeof(VmThread) / 4;

// The running thread's word, 0 when none runs; read inline on every monitor operation.
extern std::uint32_t vmCurrentThreadWord;
inline VmThread* currentThread() { return fromVmWord<VmThread>(vmCurrentThreadWord); }
VmThread* mainThread();
// The thread that runs main (the debugger names it "KVM_main").
void setMainThread(VmThread* thread);
void setCurrentThread(VmThread* thread);
std::uint32_t liveThreadCount();
// The live threads less the service threads: the program ends when none is left.
std::uint32_t programThreadCount();
// The current thread serves other threads only (a system event reader): it does not
// keep the program alive.
void markCurrentThreadService();
VmThread* allThreads();

// Creates a VmThread for the Thread object (state new, priority 3, slice 10,000).
VmThread* createVmThread(JavaObject* javaThread);
void markThreadStarted(VmThread* thread);
// A fresh thread table: no threads, empty queues (every VM start).
void resetThreading();

int SwitchThread();
void saveThreadRegisters(VmThread* thread);
void loadThreadRegisters(VmThread* thread);
void enqueueRunnableThread(VmThread* thread);
VmThread* dequeueRunnableThread(std::uint32_t* queue);
VmThread* takeNextRunnableThread();
bool removeFromRunQueue(VmThread* thread);
// Circular queues (run queue, monitor queues): the variable points at the tail.
void queueAtTail(std::uint32_t* queue, VmThread* thread);
bool removeFromQueue(std::uint32_t* queue, VmThread* thread);

void suspendCurrentThread();
void resumeThread(VmThread* thread);
void terminateCurrentThread();
void interruptThread(VmThread* thread);
void setInterruptedPending();

void addThreadTimer(VmThread* thread, std::int64_t delay, ThreadTimerCallback callback);
void removeThreadTimer(VmThread* thread);
void serviceTimerQueue(std::int64_t* untilNext);
bool isInTimerQueue(const VmThread* thread);

void requestYield();
std::uint32_t countRunnableThreads();
bool isVmThreadAlive(const VmThread* thread);

// The millisecond clock the timer queue runs on; replaceable for tests.
using VmClock = std::int64_t (*)();
void setVmClock(VmClock clock);
std::int64_t vmCurrentMillis();

// The run queue in order (tests, debugger): fills up to max threads, returns the count.
std::uint32_t runQueueSnapshot(VmThread** threads, std::uint32_t max);

}  // namespace quor
