// The dispatch of the phone-data porting functions by data type, and what the three store
// layers share: locks, tracing, workers and their completion events, the open flags and
// the close at the end of a VM run.
#include "device/pim/phonedata/phone_data.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "device/pim/phonedata/phone_data_stores.h"
#include "interp/charset/string_conversion.h"
#include "interp/charset/work_buffer.h"
#include "project_data.h"
#include "vm/support/vm_options.h"
#include "vm/platform/log/emu_log.h"
#include "vmhost/platform_notify.h"

namespace quor {

namespace {

// Routes each phone-data call to the address book or mail layer by its data type, and holds what
// those layers share. The types 0 to 2 index the locks and open flags and also serve as store
// handles. Slow work runs on detached threads that are counted, so that PhoneDataWaitForWorkers
// can wait for them, and its outcome is posted as an event through a replaceable sink. A
// successful open also links the closing of all three stores into the end of the VM run.
std::recursive_mutex gStoreLocks[3];
std::atomic<bool> gOpen[3];
std::atomic<PimCompletionSink> gCompletionSink{nullptr};
std::atomic<MailAgentEventSink> gMailAgentSink{nullptr};

// Guards gFailure, so that setting and taking the text from different threads cannot mix.
std::mutex gFailureLock;
std::string gFailure;

std::mutex gWorkersLock;
std::condition_variable gWorkersDone;
// Read and changed only under gWorkersLock, which the condition variable's wait relies on.
int gWorkersRunning = 0;

bool knownType(std::int32_t type) { return type >= kPimReceivedMail && type <= kPimAddressBook; }

void closeAllAtVmEnd() {
  DevAddrBookCloseAtVmEnd();
  DevRecvMailCloseAtVmEnd();
  DevSendMailCloseAtVmEnd();
}

// The chain is given this record's address, so it has static storage and serves every open.
OpsChainRecord gVmEndRecord{nullptr, closeAllAtVmEnd, nullptr, closeAllAtVmEnd};

}  // namespace

// An unknown type falls back to lock 0 and so shares the received box's lock, which keeps the
// index in range. The locks are recursive, so a thread that holds one may take it again.
std::recursive_mutex& PhoneDataStoreLock(std::int32_t type) { return gStoreLocks[knownType(type) ? type : 0]; }

// Runs the body and traces its final result. A std::exception is turned into onThrow, so callers
// get an ordinary code; initial is just the value the tag starts with.
std::int32_t PhoneDataTraced(const char* module, const char* operation, std::int32_t initial,
                             const std::function<std::int32_t()>& body, std::int32_t onThrow) {
  CTraceTag tag(initial, operation, module, 0);
  try {
    tag.Set(body(), module, 0);
  } catch (const std::exception&) {
    tag.Set(onThrow, module, 0);
  }
  tag.Trace(module, 0);
  return tag.value();
}

std::int32_t PhoneDataStartThread(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> hold(gWorkersLock);
    // Counted before the thread exists: otherwise a wait that starts right after this call could
    // see 0 and return while the work is still to come.
    ++gWorkersRunning;
  }
  auto finish = [] {
    std::lock_guard<std::mutex> hold(gWorkersLock);
    --gWorkersRunning;
    gWorkersDone.notify_all();
  };
  try {
    std::thread([work = std::move(work), finish] {
      try {
        // An exception leaving a thread's function would end the process, so a std::exception
        // stops here and finish still lowers the count.
        work();
      } catch (const std::exception&) {
      }
      finish();
    }).detach();
  } catch (const std::system_error&) {
    // No thread was started, so the count is taken back here; otherwise PhoneDataWaitForWorkers
    // would never return.
    finish();
    return -1;
  }
  return 0;
}

// Splits the outcome in two: 5 is posted as result 0 with value 5, and -2 as result -1 with value
// -2. Work should report failure by a negative value, since throwing skips the post. The event
// goes out before the worker is counted as done.
std::int32_t PhoneDataStartWorker(std::int32_t handle, std::function<std::int32_t()> work) {
  return PhoneDataStartThread([handle, work = std::move(work)] {
    std::int32_t value = work();
    PhoneDataPostCompletion(handle, value < 0 ? -1 : 0, value);
  });
}

std::int32_t PhoneDataPostCompletion(std::int32_t handle, std::int32_t result, std::int32_t value) {
  // The sink is loaded once, so a change between the test and the call cannot lead to a call
  // through null.
  PimCompletionSink sink = gCompletionSink;
  return sink ? sink(handle, result, value) : DmNotifyPimJoinEvent(handle, result, value);
}

std::int32_t PhoneDataPostMailAgentEvent(std::int32_t event, std::int32_t value) {
  MailAgentEventSink sink = gMailAgentSink;
  return sink ? sink(event, value) : DmNxclNotifyMailAgentEvent(event, value);
}

void PhoneDataSetCompletionSink(PimCompletionSink sink) { gCompletionSink = sink; }
void PhoneDataSetMailAgentEventSink(MailAgentEventSink sink) { gMailAgentSink = sink; }

// Returns at once when nothing runs. A worker must not call this, because its own count would keep
// it waiting forever.
void PhoneDataWaitForWorkers() {
  std::unique_lock<std::mutex> hold(gWorkersLock);
  gWorkersDone.wait(hold, [] { return gWorkersRunning == 0; });
}

// The type is tested first, so an unknown one never indexes the array and reads as closed.
bool PhoneDataIsOpen(std::int32_t type) { return knownType(type) && gOpen[type]; }

void PhoneDataSetOpen(std::int32_t type, bool open) {
  if (!knownType(type)) return;
  gOpen[type] = open;
}

// An empty text clears the stored failure without logging. Only the latest text is kept.
void PhoneDataSetFailure(std::string text) {
  if (!text.empty()) EmuLogError(__FILE__, __LINE__, "%s", text.c_str());
  std::lock_guard<std::mutex> hold(gFailureLock);
  gFailure = std::move(text);
}

// Taking the text also empties it, so each failure is handed out once.
std::string PhoneDataTakeFailure() {
  std::lock_guard<std::mutex> hold(gFailureLock);
  return std::exchange(gFailure, std::string());
}

void PhoneDataLinkIntoVmEnd() { omOpsChain_add(&gVmEndRecord); }

// Copies up to count ids from position start and fills the rest with 0. With 5 ids available,
// start 3 and count 4, the list becomes ids[3], ids[4], 0, 0 and the result is 2. The list needs
// room for count entries, and start must not be negative.
std::int32_t PhoneDataWriteWindow(const std::int32_t* ids, std::int32_t available, std::int32_t start,
                                  std::int32_t count, std::int32_t* list) {
  std::int32_t written = 0;
  for (std::int32_t i = start; i < available && written < count; ++i) list[written++] = ids[i];
  for (std::int32_t i = written; i < count; ++i) list[i] = 0;
  return written;
}

// Returns a work buffer that the caller has to free, or null with *bytes left unset.
char* PhoneDataToSjis(const std::uint16_t* units, std::int32_t size, std::int32_t* bytes) {
  if (!units || size <= 0) return nullptr;
  const int bound = utf16ToSjisLength(units, size);
  if (bound < 0) return nullptr;
  auto* out = static_cast<char*>(allocWorkBuffer(bound + 1));
  if (!out) return nullptr;
  int written = 0, unmapped = 0;
  if (utf16ToSjis(units, size, reinterpret_cast<std::uint8_t*>(out), bound, &written, &unmapped, 0) < 0) {
    freeWorkBuffer(out);
    return nullptr;
  }
  // One byte was reserved beyond the bound for this terminator. It is added only if the text does
  // not already end in 0, and *bytes includes it.
  if (written == 0 || out[written - 1] != 0) out[written++] = 0;
  *bytes = written;
  return out;
}

std::string PhoneDataProjectPath(int kind) {
  CProjectData* project = GetCurrentProject();
  return project ? project->GetPath(kind) : std::string();
}

// ---- dispatch ----

// Only the application's opens (on the VM thread) link the close into the VM's end; the
// stores that workers open for one call close again by themselves.
std::int32_t RkNxclPhoneDataOpen(std::int32_t type, std::int32_t) {
  std::int32_t result = -1;
  if (type == kPimAddressBook) result = PFAddrBookDataOpen();
  if (type == kPimReceivedMail || type == kPimSentMail) result = PFMailDataOpen(type);
  // A store answers a successful open with its own type as the handle, so an error such as -11
  // does not link the close.
  if (result == type) PhoneDataLinkIntoVmEnd();
  return result;
}

std::int32_t RkNxclPhoneDataClose(std::int32_t type) {
  if (type == kPimAddressBook) return PFAddrBookDataClose();
  return type == kPimReceivedMail || type == kPimSentMail ? PFMailDataClose(type) : -1;
}

std::int32_t RkNxclPhoneDataGetElementCount(std::int32_t type, std::int32_t) {
  if (type == kPimAddressBook) return PFAddrBookGetElementCount();
  return type == kPimReceivedMail || type == kPimSentMail ? PFMailGetElementCount(type) : -1;
}

// Only the address book can tell its free space; the mail boxes answer kPimNotSupported, which
// differs from the -1 of an unknown type.
std::int32_t RkNxclPhoneDataGetRestCount(std::int32_t type, std::int32_t) {
  if (type == kPimAddressBook) return AddrBookGetRestCount();
  return type == kPimReceivedMail || type == kPimSentMail ? kPimNotSupported : -1;
}

std::int32_t RkNxclPhoneDataGetListMaxCount(std::int32_t type, std::int32_t) {
  return knownType(type) ? kPimMaxElements : -1;
}

// The address book has no use for order, so it is dropped there.
std::int32_t RkNxclPhoneDataGetElements(std::int32_t type, std::int32_t start, std::int32_t count, std::int32_t* list,
                                        std::int32_t order, std::int32_t handle) {
  if (type == kPimAddressBook) return PFAddrBookGetElements(start, count, list, handle);
  return type == kPimReceivedMail || type == kPimSentMail ? PFMailGetElements(type, start, count, list, order, handle)
                                                           : -1;
}

std::int32_t RkNxclPhoneDataDeleteElement(std::int32_t type, std::int32_t id, std::int32_t handle) {
  if (type == kPimAddressBook) return kPimNotSupported;
  return type == kPimReceivedMail || type == kPimSentMail ? PFMailDeleteElement(type, id, handle) : -1;
}

std::int32_t RkNxclPhoneDataExportElement(std::int32_t type, std::int32_t id, std::int32_t, std::uint8_t* buffer,
                                          std::int32_t) {
  if (type == kPimAddressBook) return PFAddrBookExportElement(id, buffer);
  return type == kPimReceivedMail || type == kPimSentMail ? kPimNotSupported : -1;
}

// The record is cast by type alone, so the caller has to pass the struct that belongs to that
// type.
std::int32_t RkNxclPhoneDataGetElementData(std::int32_t type, std::int32_t id, void* record, std::int32_t size) {
  switch (type) {
    case kPimReceivedMail: return PFRecvMailGetElementData(id, static_cast<RecvMailElementData*>(record), size);
    case kPimSentMail: return PFSendMailGetElementData(id, static_cast<SendMailElementData*>(record), size);
    case kPimAddressBook: return PFAddrBookGetElementData(id, static_cast<AddrBookElementData*>(record), size);
    default: return -1;
  }
}

// Comes before RkNxclPhoneDataGetElementData: the caller reads the sizes from the record, attaches
// buffers and passes the same record on.
std::int32_t RkNxclPhoneDataGetDataSize(std::int32_t type, std::int32_t id, void* record) {
  switch (type) {
    case kPimReceivedMail: return PFRecvMailGetDataSize(id, static_cast<RecvMailElementData*>(record));
    case kPimSentMail: return PFSendMailGetDataSize(id, static_cast<SendMailElementData*>(record));
    case kPimAddressBook: return PFAddrBookGetDataSize(id, static_cast<AddrBookElementData*>(record));
    default: return -1;
  }
}

}  // namespace quor
