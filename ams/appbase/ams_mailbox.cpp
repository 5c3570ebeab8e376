#include "ams/appbase/ams_mailbox.h"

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

}  // namespace

void NAppAmsMailboxOpen() {
  std::lock_guard<std::mutex> lock(mailboxLock);
  open = true;
  full = false;
  vmHead = vmCount = 0;
  quitPending = false;
}

void NAppAmsMailboxClose() {
  {
    std::lock_guard<std::mutex> lock(mailboxLock);
    open = false;
    full = false;
  }
  mailboxChanged.notify_all();
}

std::int32_t NAppAmsPostEvent(std::int32_t type, void* record, std::int32_t code, std::int32_t value) {
  std::unique_lock<std::mutex> lock(mailboxLock);
  if (type == kAmsEventQuit) {
    if (!open) return 0;
    quitPending = true;
    mailboxChanged.notify_all();
    return 1;
  }
  if (type == kAmsEventVm) {
    if (!open || vmCount == kVmRing) return 0;
    vmRing[(vmHead + vmCount++) % kVmRing] = NAppAmsEvent{type, record, code, value};
    mailboxChanged.notify_all();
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
  mailboxChanged.notify_all();
  return 1;
}

bool NAppAmsWaitEvent(NAppAmsEvent* event) {
  std::unique_lock<std::mutex> lock(mailboxLock);
  while (open && !full && vmCount == 0 && !quitPending) {
    mailboxChanged.wait_for(lock, kPollStep);
    lock.unlock();
    PsaiThreadCheckpoint();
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
