// Green threads and the scheduler (see threads.h).
#include "vm/execution/threads.h"

#include <chrono>
#include <limits>

#include "vm/execution/debugger_agent.h"
#include "vm/execution/exceptions.h"
#include "vm/execution/frames.h"
#include "vm/memory/heap.h"
#include "vm/execution/monitors.h"
#include "vm/memory/temporary_roots.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace {

// Scheduler state held as 32-bit VM words, with 0 for none. The thread list, the circular queues
// and the timer queue use different link words, so a thread can be listed, queued and timed at
// once, but it can be in only one circular queue at a time.
struct ThreadState {
  std::uint32_t allThreads;  // newest first, through word 0
  std::uint32_t runQueue;    // tail of the circular run queue
  std::uint32_t timerQueue;  // head, through word 11
  std::uint32_t main;
  // Counts threads from markThreadStarted to terminateCurrentThread; a thread that was created but
  // not started is not included.
  std::uint32_t live;
  std::uint32_t liveServices;
};

VM_BSS ThreadState threads;

VmThread* asThread(std::uint32_t word) { return fromVmWord<VmThread>(word); }

// Steady time has no relation to the calendar, but it never steps back when the wall clock is set,
// so wake times stay comparable.
std::int64_t systemMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
VmClock clock = systemMillis;

}  // namespace

VM_BSS std::uint32_t vmCurrentThreadWord;

void setVmClock(VmClock replacement) { clock = replacement ? replacement : systemMillis; }
std::int64_t vmCurrentMillis() { return clock(); }

VmThread* mainThread() { return asThread(threads.main); }
void setMainThread(VmThread* thread) { threads.main = thread ? toVmWord(thread) : 0; }
void setCurrentThread(VmThread* thread) { vmCurrentThreadWord = thread ? toVmWord(thread) : 0; }
std::uint32_t liveThreadCount() { return threads.live; }
std::uint32_t programThreadCount() { return threads.live - threads.liveServices; }

void markCurrentThreadService() {
  VmThread* t = currentThread();
  // The flag test lets liveServices rise only once per thread, matching the single decrement at
  // termination.
  if (!t || (t->schedule & SCHED_SERVICE)) return;
  t->schedule |= SCHED_SERVICE;
  ++threads.liveServices;
}
VmThread* allThreads() { return asThread(threads.allThreads); }

void resetThreading() { threads = ThreadState{}; }

VmThread* createVmThread(JavaObject* javaThread) {
  TemporaryRootsScope scope;
  pushTemporaryRoot(&javaThread);
  auto* thread = reinterpret_cast<VmThread*>(allocZeroedObject(kVmThreadWords, GCT_THREAD));
  // Not on the thread list until the stack exists.
  pushTemporaryRoot(&thread);
  // This allocation may trigger a collection, so the new record and the Thread object are both
  // rooted beforehand.
  std::uint32_t* chunk = allocZeroedObject(kFirstChunkWords, GCT_EXECSTACK);
  // Word 1 holds the room after the chunk's first two words: 380 - 2 = 378.
  chunk[1] = kFirstChunkWords - 2;
  thread->firstChunk = toVmWord(chunk);
  thread->javaThread = javaThread ? toVmWord(javaThread) : 0;
  thread->state = THREAD_NEW;
  // Sets the whole word: priority 3 in the low bits, with the scheduling flags clear.
  thread->schedule = kNewThreadPriority;
  thread->timeSlice = kDefaultTimeSlice;
  // java/lang/Thread.threadQ (instance word 1) points back at the record.
  if (javaThread) javaThread->fields[1] = toVmWord(thread);
  thread->nextAlive = threads.allThreads;
  threads.allThreads = toVmWord(thread);
  return thread;
}

void markThreadStarted(VmThread* thread) {
  // Suspended is the state resumeThread demands, so a started thread becomes runnable through the
  // same path as a blocked one.
  thread->state = THREAD_SUSPENDED;
  ++threads.live;
  if (vmDebuggerAttached()) vmDebuggerAgent().threadStarted(thread);
}

// lp and cp are not saved, because loadThreadRegisters derives them from the top frame. The
// addresses are stored in 32 bits and must fit there.
void saveThreadRegisters(VmThread* thread) {
  thread->savedIp = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(vmRegisters.ip));
  thread->savedFp = vmRegisters.fp ? toVmWord(vmRegisters.fp) : 0;
  thread->savedSp = vmRegisters.sp ? toVmWord(vmRegisters.sp) : 0;
}

void loadThreadRegisters(VmThread* thread) {
  vmRegisters.ip = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(thread->savedIp));
  vmRegisters.fp = fromVmWord<FrameHeader>(thread->savedFp);
  vmRegisters.sp = fromVmWord<std::uint32_t>(thread->savedSp);
  if (vmRegisters.fp) {
    MethodRecord* m = vmRegisters.fp->method.get();
    // The locals lie directly below the frame header: with a frameSize of 5, lp is five words
    // under fp.
    vmRegisters.lp = reinterpret_cast<std::uint32_t*>(vmRegisters.fp) - m->frameSize;
    vmRegisters.cp = m->clazz->constantPool.get();
  }
}

// The tail links to the head, so one word gives both ends. Adding C to A, B (tail B) links C to A
// and B to C, then makes C the tail.
void queueAtTail(std::uint32_t* queue, VmThread* thread) {
  std::uint32_t self = toVmWord(thread);
  if (!*queue) {
    thread->nextInQueue = self;
  } else {
    VmThread* tail = asThread(*queue);
    thread->nextInQueue = tail->nextInQueue;
    tail->nextInQueue = self;
  }
  *queue = self;
}

VmThread* dequeueRunnableThread(std::uint32_t* queue) {
  if (!*queue) return nullptr;
  VmThread* tail = asThread(*queue);
  // The head follows the tail; a lone thread links to itself, which is how the last removal is
  // recognised.
  VmThread* head = asThread(tail->nextInQueue);
  if (head == tail) *queue = 0;
  else tail->nextInQueue = head->nextInQueue;
  head->nextInQueue = 0;
  return head;
}

bool removeFromQueue(std::uint32_t* queue, VmThread* thread) {
  if (!*queue) return false;
  VmThread* tail = asThread(*queue);
  // Starting from the tail makes the head the first thread examined and the tail the last, with
  // the predecessor at hand for unlinking.
  VmThread* previous = tail;
  do {
    VmThread* t = asThread(previous->nextInQueue);
    if (t == thread) {
      if (t == previous) {
        *queue = 0;
      } else {
        previous->nextInQueue = t->nextInQueue;
        // When the tail leaves, its predecessor becomes the tail; otherwise the queue word would
        // name a thread outside the ring.
        if (t == tail) *queue = toVmWord(previous);
      }
      t->nextInQueue = 0;
      return true;
    }
    previous = t;
  } while (previous != tail);
  return false;
}

void enqueueRunnableThread(VmThread* thread) {
  std::uint32_t self = toVmWord(thread);
  std::uint32_t p = thread->priority();
  if (!threads.runQueue) {
    thread->nextInQueue = self;
    threads.runQueue = self;
    return;
  }
  VmThread* tail = asThread(threads.runQueue);
  VmThread* head = asThread(tail->nextInQueue);
  // A thread above the head's priority goes between tail and head, which makes it the new head
  // while the tail stays.
  if (head->priority() < p) {
    thread->nextInQueue = toVmWord(head);
    tail->nextInQueue = self;
    return;
  }
  // Passes threads of equal or higher priority, so equals run in arrival order. With 5, 3, 3
  // queued, a new 4 lands after the 5 and a new 3 becomes the tail.
  VmThread* after = head;
  while (after != tail && asThread(after->nextInQueue)->priority() >= p) after = asThread(after->nextInQueue);
  thread->nextInQueue = after->nextInQueue;
  after->nextInQueue = self;
  if (after == tail) threads.runQueue = self;
}

VmThread* takeNextRunnableThread() { return dequeueRunnableThread(&threads.runQueue); }

bool removeFromRunQueue(VmThread* thread) { return removeFromQueue(&threads.runQueue, thread); }

std::uint32_t runQueueSnapshot(VmThread** out, std::uint32_t max) {
  std::uint32_t n = 0;
  if (!threads.runQueue) return 0;
  VmThread* tail = asThread(threads.runQueue);
  VmThread* t = tail;
  do {
    t = asThread(t->nextInQueue);
    // Counting goes on past max, so the result is the full queue length even when out is too
    // small.
    if (n < max) out[n] = t;
    ++n;
  } while (t != tail);
  return n;
}

// Returns 1 with a thread current and its registers loaded, or 0 when there was neither a current
// nor a runnable thread.
int SwitchThread() {
  VmThread* old = currentThread();
  if (old) {
    if (old->pendingClass()) vmFatalError("Bad pendingException in SwitchThread()");
    if (old->state != THREAD_RUNNABLE) vmFatalError("Attempting to switch to an inactive thread");
    bool yield = old->schedule & SCHED_YIELD;
    bool disabled = old->schedule & SCHED_DISABLE_MASK;
    // The old thread keeps running if nobody else is queued, or if it did not ask to yield and has
    // switching disabled or holds the top priority. It gets a fresh slice, and the refused switch
    // is noted in its flags.
    if (!threads.runQueue || (!yield && (disabled || old->priority() == kTopDispatchPriority))) {
      old->schedule |= SCHED_DEFERRED;
      vmRegisters.timeslice = static_cast<std::int32_t>(old->timeSlice);
      return 1;
    }
    saveThreadRegisters(old);
    setCurrentThread(nullptr);
  }
  VmThread* next;
  if (old && (old->schedule & SCHED_YIELD)) {
    // A yielding thread is queued only after its successor is taken. Otherwise a thread of
    // priority 5 yielding to one of priority 3 would return to the head and be picked again at
    // once.
    next = takeNextRunnableThread();
    enqueueRunnableThread(old);
  } else {
    if (old) enqueueRunnableThread(old);
    next = takeNextRunnableThread();
  }
  if (!next) return 0;
  next->schedule &= ~(SCHED_YIELD | SCHED_DEFERRED);
  setCurrentThread(next);
  loadThreadRegisters(next);
  vmRegisters.timeslice = static_cast<std::int32_t>(next->timeSlice);
  if (const char* pending = next->pendingClass()) {
    // Cleared first so that it is raised once; the throw comes after the registers are loaded
    // because it must act on this thread's frames.
    next->setPending(nullptr, nullptr);
    throwByClassName(pending);
  }
  return 1;
}

void suspendCurrentThread() {
  VmThread* t = currentThread();
  if (!t) return;
  if (!(t->state & THREAD_SUSPENDED)) {
    // Saved before the debugger is called and the current thread is cleared, so that SwitchThread
    // can later continue from this point.
    saveThreadRegisters(t);
    vmRegisters.timeslice = 0;
  }
  t->state |= THREAD_SUSPENDED;
  if (vmDebuggerAttached()) vmDebuggerAgent().processThreadEvents(t);
  setCurrentThread(nullptr);
}

void resumeThread(VmThread* thread) {
  if (!(thread->state & THREAD_SUSPENDED)) vmFatalError("Attempting to resume a non-suspended thread");
  if (thread->state & THREAD_DEBUG_SUSPENDED) {
    // The debugger still holds the thread, so only the wait is ended; debugResumeThread queues it
    // once the last debugger suspension is taken back.
    thread->state &= ~THREAD_SUSPENDED;
    return;
  }
  // The assignment also drops any monitor or condition wait bits.
  thread->state = THREAD_RUNNABLE;
  if (thread == currentThread()) vmFatalError("Attempting to resume current thread");
  enqueueRunnableThread(thread);
}

void removeThreadTimer(VmThread* thread) {
  // Walking the address of each link lets the head and later entries be unlinked in the same way.
  std::uint32_t* link = &threads.timerQueue;
  while (*link) {
    VmThread* t = asThread(*link);
    if (t == thread) {
      *link = t->nextInTimer;
      break;
    }
    link = &t->nextInTimer;
  }
  thread->nextInTimer = 0;
  // A non-zero callback is what isInTimerQueue takes as membership, so it must be cleared together
  // with the link.
  thread->timerCallback = 0;
}

bool isInTimerQueue(const VmThread* thread) { return thread->timerCallback != 0; }

void terminateCurrentThread() {
  VmThread* t = currentThread();
  if (!t) return;
  suspendCurrentThread();
  // Set before the waiters are notified, so a thread woken from Thread.join finds this one no
  // longer alive.
  t->state = THREAD_DEAD;
  --threads.live;
  if (t->schedule & SCHED_SERVICE) --threads.liveServices;
  if (t->javaThread) {
    auto* javaThread = fromVmWord<JavaObject>(t->javaThread);
    if ((javaThread->monitor & 3) == 3) notifyAllWaitersOf(javaThread);
  }
  if (vmDebuggerAttached()) {
    saveThreadRegisters(t);
    // The debugger is told while the thread is still listed and its stack words are intact; both
    // are cleared below.
    vmDebuggerAgent().threadEnded(t);
  }
  for (std::uint32_t* link = &threads.allThreads; *link; link = &asThread(*link)->nextAlive) {
    if (asThread(*link) == t) {
      *link = t->nextAlive;
      break;
    }
  }
  t->nextAlive = 0;
  t->nextInQueue = 0;
  t->firstChunk = 0;
  t->savedFp = 0;
  t->savedSp = 0;
  // A timer left behind would later call back for a dead thread.
  if (isInTimerQueue(t)) removeThreadTimer(t);
}

void setInterruptedPending() {
  VmThread* t = currentThread();
  t->setPending("java/lang/InterruptedException", nullptr);
  // Java clears the interrupted status when InterruptedException is thrown.
  t->interrupted = 0;
}

void interruptThread(VmThread* thread) {
  bool sleeping = isInTimerQueue(thread);
  if (sleeping) removeThreadTimer(thread);
  bool waiting = thread->state & THREAD_CONDVAR_WAIT;
  if (waiting) moveConditionWaiterToEntry(thread);
  if (!sleeping && !waiting) {
    // A thread that is neither sleeping nor waiting runs on; only the flag records the interrupt.
    thread->interrupted = 1;
    return;
  }
  thread->setPending("java/lang/InterruptedException", nullptr);
  // A waiter, timed or not, must regain its monitor before it can throw, so it goes through the
  // entry queue instead. The pending exception is raised when SwitchThread next selects the
  // thread.
  if (sleeping && !waiting && (thread->state & THREAD_SUSPENDED)) resumeThread(thread);
}

void addThreadTimer(VmThread* thread, std::int64_t delay, ThreadTimerCallback callback) {
  // A thread has a single timer link and wake time, so a second request is ignored while one is
  // pending.
  if (isInTimerQueue(thread)) return;
  std::int64_t now = clock();
  // Saturate: Thread.sleep(Long.MAX_VALUE) must not wrap into the past.
  std::int64_t wake = delay > std::numeric_limits<std::int64_t>::max() - now ? std::numeric_limits<std::int64_t>::max()
                                                                             : now + (delay < 0 ? 0 : delay);
  // Negative delays count as zero: at time 1000, a delay of -5 gives 1000 and a delay of 50 gives
  // 1050.
  thread->setWakeTime(static_cast<std::uint64_t>(wake));
  thread->timerCallback = toVmWord(reinterpret_cast<const void*>(callback));
  // Keeps the queue sorted by wake time, so servicing need only look at the head; on a tie the
  // newer timer goes first.
  std::uint32_t* link = &threads.timerQueue;
  while (*link && static_cast<std::int64_t>(asThread(*link)->wakeTime()) < wake) link = &asThread(*link)->nextInTimer;
  thread->nextInTimer = *link;
  *link = toVmWord(thread);
}

// Runs the callbacks that are due and stores the milliseconds to the next wake. Due entries are
// gone by then, so 0 means that the queue is empty.
void serviceTimerQueue(std::int64_t* untilNext) {
  std::int64_t now = clock();
  while (threads.timerQueue && static_cast<std::int64_t>(asThread(threads.timerQueue)->wakeTime()) <= now) {
    VmThread* t = asThread(threads.timerQueue);
    threads.timerQueue = t->nextInTimer;
    auto callback = reinterpret_cast<ThreadTimerCallback>(static_cast<std::uintptr_t>(t->timerCallback));
    // The entry is fully detached before the call, so the callback can set a new timer on the same
    // thread.
    t->nextInTimer = 0;
    t->timerCallback = 0;
    callback(t);
  }
  *untilNext = threads.timerQueue ? static_cast<std::int64_t>(asThread(threads.timerQueue)->wakeTime()) - now : 0;
}

void requestYield() {
  if (VmThread* t = currentThread()) t->schedule |= SCHED_YIELD;
}

std::uint32_t countRunnableThreads() {
  VmThread* none[1];
  // The current thread is not in the run queue and is added separately; a max of 0 means the dummy
  // array is not written.
  return runQueueSnapshot(none, 0) + (currentThread() ? 1 : 0);
}

bool isVmThreadAlive(const VmThread* thread) {
  // A blocked thread keeps its suspended bit and so counts as alive; null, new and dead threads do
  // not.
  return thread && (thread->state & (THREAD_RUNNABLE | THREAD_SUSPENDED));
}

}  // namespace quor
