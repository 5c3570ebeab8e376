#include "ams/appbase/ams_mailbox.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "ams/appbase/ams_trace.h"
#include "vm/platform/Psai.h"

namespace {

constexpr auto kPollStep = std::chrono::milliseconds(10);

std::mutex mailboxLock;
std::condition_variable mailboxChanged;
bool open = false;
bool full = false;
NAppAmsEvent slot{};
constexpr int kVmRing = 32;
NAppAmsEvent vmRing[kVmRing];
int vmHead = 0, vmCount = 0;
// A quit request is a flag: the manager posts it to itself, and must never wait for its own slot.
bool quitPending = false;
// Set with everything the manager waits for. It waits on this PSAI event rather than on
// mailboxChanged: a power-off's kill wakes a PSAI wait, so the manager needs no polling.
std::atomic<PsaiEventId> managerWake{-1};

// With mailboxLock held.
void wakeManager() {
  mailboxChanged.notify_all();
  if (PsaiEventId wake = managerWake; wake >= 0) PsaiEventSet(wake);
}

}  // namespace

void NAppAmsMailboxOpen() {
  std::lock_guard<std::mutex> lock(mailboxLock);
  open = true;
  full = false;
  vmHead = vmCount = 0;
  quitPending = false;
}

void NAppAmsMailboxClose() {
  std::lock_guard<std::mutex> lock(mailboxLock);
  open = false;
  full = false;
  wakeManager();
}

void NAppAmsMailboxCreateWake() {
  // A run ended by force left its event in the pools this power-on emptied.
  managerWake = PsaiEventCreate();
}

void NAppAmsMailboxDeleteWake() {
  std::lock_guard<std::mutex> lock(mailboxLock);
  if (PsaiEventId wake = managerWake.exchange(-1); wake >= 0) PsaiEventDelete(wake);
}

std::int32_t NAppAmsPostEvent(std::int32_t type, void* record, std::int32_t code, std::int32_t value) {
  std::unique_lock<std::mutex> lock(mailboxLock);
  if (type == kAmsEventQuit) {
    if (!open) return 0;
    quitPending = true;
    wakeManager();
    return 1;
  }
  if (type == kAmsEventVm) {
    if (!open || vmCount == kVmRing) return 0;
    vmRing[(vmHead + vmCount++) % kVmRing] = NAppAmsEvent{type, record, code, value};
    wakeManager();
    return 1;
  }
  // Waiting in steps keeps the poster at a PSAI safe point, so a power-off can end it.
  while (open && full) {
    mailboxChanged.wait_for(lock, kPollStep);
    lock.unlock();
    PsaiThreadCheckpoint();
    lock.lock();
  }
  if (!open) {
    TracePrintf("NAppAms event system state is illegal!!\n");
    return 0;
  }
  slot = NAppAmsEvent{type, record, code, value};
  full = true;
  wakeManager();
  return 1;
}

bool NAppAmsTakeKeyPress(std::int32_t code) {
  std::lock_guard<std::mutex> lock(mailboxLock);
  if (!open || !full || slot.type != kAmsEventInput) return false;
  bool wanted = slot.code == code && (slot.value & 1) != 0;
  full = false;
  mailboxChanged.notify_all();
  return wanted;
}

bool NAppAmsWaitEvent(NAppAmsEvent* event) {
  std::unique_lock<std::mutex> lock(mailboxLock);
  while (open && !full && vmCount == 0 && !quitPending) {
    PsaiEventId wake = managerWake;
    if (wake >= 0) {
      PsaiEventReset(wake);  // under the lock: a post after this sets it again
      lock.unlock();
      // An event that is gone (its pools emptied under it) leaves the manager the steps.
      if (PsaiEventWait(wake, PSAI_WAIT_FOREVER) == PSAI_ERR_INVALID) managerWake.compare_exchange_strong(wake, -1);
    } else {  // no platform around the manager (a test of its own): in steps
      mailboxChanged.wait_for(lock, kPollStep);
      lock.unlock();
      PsaiThreadCheckpoint();
    }
    lock.lock();
  }
  if (quitPending && vmCount == 0) {
    quitPending = false;
    *event = NAppAmsEvent{kAmsEventQuit, nullptr, 0, 0};
    return true;
  }
  if (vmCount > 0) {
    *event = vmRing[vmHead];
    vmHead = (vmHead + 1) % kVmRing;
    --vmCount;
    return true;
  }
  if (!full) return false;
  *event = slot;
  full = false;
  mailboxChanged.notify_all();
  return true;
}
