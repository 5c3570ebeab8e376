#include "net/bluetooth/bt_dispatcher.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include "net/bluetooth/bt_lock.h"
#include "net/bluetooth/xmlrpc_value.h"
#include "vm/support/vm_printf.h"
#include "vmhost/platform_notify.h"

namespace {

struct BtJob {
  BtWorker worker;
  JabwtEvent* record;
  BtJob* next;
};

// The job list and the stop flag, under the job lock; its event wakes one thread.
BtLock jobLock;
BtJob* head = nullptr;
BtJob* tail = nullptr;
bool stopFlag = true;

std::mutex poolMutex;  // around starting and stopping the pool
// Never destroyed: a pool left running at exit must not end the program.
std::vector<std::thread>& pool = *new std::vector<std::thread>;

BtEventPoster poster = nullptr;

// A record as malloc made it, for the paths where no job takes it.
struct FreeRecord {
  void operator()(JabwtEvent* record) const { std::free(record); }
};
using OwnedRecord = std::unique_ptr<JabwtEvent, FreeRecord>;

bool stopRequested() {
  jobLock.lock();
  bool stop = stopFlag;
  jobLock.unlock();
  return stop;
}

// The next job, or null when the stop flag is set; waits a second at a time.
BtJob* BtTakeJob() {
  for (;;) {
    jobLock.lock();
    BtJob* job = head;
    if (job) {
      head = job->next;
      if (!head) tail = nullptr;
    }
    bool stop = stopFlag, more = head != nullptr;
    jobLock.unlock();
    // One signal wakes one thread: jobs queued together would otherwise wait for a
    // sleeping thread's next look, a second later.
    if (job && more) jobLock.signal();
    if (job || stop) return job;
    jobLock.wait(1000);
  }
}

void BtEventDispatcher() {
  while (!stopRequested()) {
    BtJob* job = BtTakeJob();
    if (job) {
      BtRunJob(job->worker, job->record);
      delete job;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

void freeJobs() {
  while (head) {
    BtJob* job = head;
    head = job->next;
    std::free(job->record);
    delete job;
  }
  tail = nullptr;
}

}  // namespace

JabwtEvent* BtNewEvent(std::int32_t callerId, std::size_t size, std::int32_t eventCode) {
  if (size < sizeof(JabwtEvent)) size = sizeof(JabwtEvent);
  auto* record = static_cast<JabwtEvent*>(std::malloc(size));
  if (!record) {
    consolePrintf("unable to allocate event\n");
    return nullptr;
  }
  record->callerId = callerId;
  record->eventCode = eventCode;
  record->status = 0;
  return record;
}

std::int32_t BtSubmitRequest(BtWorker worker, JabwtEvent* record) {
  OwnedRecord owned(record);  // freed on return unless a job takes it
  if (!worker || !owned) return -1;
  auto* job = new BtJob{worker, owned.get(), nullptr};
  owned.release();
  jobLock.lock();
  if (tail) tail->next = job;
  else head = job;
  tail = job;
  jobLock.unlock();
  jobLock.signal();
  return 0;
}

void BtStartDispatcher() {
  std::lock_guard<std::mutex> guard(poolMutex);
  if (!pool.empty()) {
    jobLock.lock();
    stopFlag = true;
    jobLock.unlock();
    for (int i = 0; i < kBtDispatcherThreads; ++i) jobLock.signal();
    for (std::thread& thread : pool) thread.join();
    pool.clear();
  }
  jobLock.lock();
  freeJobs();
  stopFlag = false;
  jobLock.unlock();
  for (int i = 0; i < kBtDispatcherThreads; ++i) pool.emplace_back(BtEventDispatcher);
}

void BtStopDispatcher() {
  std::lock_guard<std::mutex> guard(poolMutex);
  jobLock.lock();
  stopFlag = true;
  jobLock.unlock();
  jobLock.signal();
  // Each thread sees the flag within a second; none outlives the pool.
  for (std::thread& thread : pool) thread.join();
  pool.clear();
  jobLock.lock();
  freeJobs();
  jobLock.unlock();
}

std::int32_t BtRunJob(BtWorker worker, JabwtEvent* record) {
  std::int32_t result = 0;
  try {
    return worker(record);
  } catch (const XmlRpcException&) {
    result = 0;
  } catch (...) {
    result = -1;
  }
  record->status = -1;
  BtPostEvent(record);
  std::free(record);
  return result;
}

std::int32_t BtPostEvent(const JabwtEvent* record) {
  const auto* words = reinterpret_cast<const std::int32_t*>(record);
  if (poster) return poster(words);
  return quor::DmmJabwtNotifyEvent(0, words);
}

void BtSetEventPoster(BtEventPoster newPoster) { poster = newPoster; }
