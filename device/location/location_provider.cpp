// The location provider emulation (see location_provider.h).
#include "device/location/location_provider.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "device/handset/native_ui_requests.h"
#include "device/pim/csvdata/csv_tables.h"
#include "settings/project_data.h"
#include "vm/native/event_queues.h"
#include "vm/native/vm_hooks.h"

namespace quor::location {

// All bits set is a NaN, which no real altitude or accuracy uses. It is built by copying the bits,
// so that the exact pattern is kept.
float UnknownFloat() {
  const std::uint32_t bits = 0xFFFFFFFFu;
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Compares bits because a NaN is unequal even to itself, so a test with == would fail for the
// marker. Other NaN patterns are not taken as unknown.
bool IsUnknown(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits == 0xFFFFFFFFu;
}

namespace {

using Clock = std::chrono::steady_clock;

// A worker thread that a stop wakes from its sleeps and that parks while suspended.
class Worker {
 public:
  // The thread keeps its worker alive until it ends.
  template <typename Body>
  static std::shared_ptr<Worker> Launch(Body body) {
    auto worker = std::make_shared<Worker>();
    // The lambda holds its own reference to the worker, so the mutex and condition it uses stay
    // valid after the provider has dropped the worker.
    worker->thread_ = std::thread([worker, body] {
      body(*worker);
      std::lock_guard<std::mutex> guard(worker->mutex_);
      // Set under the mutex as the last step, so that a Stop waiting for it can go on to join.
      worker->finished_ = true;
      worker->changed_.notify_all();
    });
    return worker;
  }
  ~Worker() {
    // The last reference may be dropped by the worker's own thread, which cannot join itself, and
    // destroying a joinable std::thread would terminate the program.
    if (thread_.joinable()) thread_.detach();
  }

  // False once stopped: the sleep was cut short and the worker must end.
  bool Sleep(std::int32_t milliseconds) {
    // A stop ends the wait early, while a suspend does not. The deadline keeps running during a
    // suspension, and the worker then parks until it is resumed or stopped.
    std::unique_lock<std::mutex> guard(mutex_);
    auto until = Clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    changed_.wait_until(guard, until, [&] { return stopped_; });
    return WaitWhileSuspended(guard);
  }
  // Blocks while the worker is suspended, so a true answer means it is neither stopped nor
  // suspended. Stopped, below, answers at once.
  bool Running() {
    std::unique_lock<std::mutex> guard(mutex_);
    return WaitWhileSuspended(guard);
  }
  bool Stopped() {
    std::lock_guard<std::mutex> guard(mutex_);
    return stopped_;
  }
  void SetAsking(bool asking) { asking_ = asking; }
  void Suspend(bool suspended) {
    std::lock_guard<std::mutex> guard(mutex_);
    suspended_ = suspended;
    changed_.notify_all();
  }
  // Stops the worker and joins it when it ends soon; one that waits for the developer's
  // answer is left to end by itself (it drops the answer).
  void Stop() {
    std::unique_lock<std::mutex> guard(mutex_);
    stopped_ = true;
    changed_.notify_all();
    // A worker that stops itself must not wait for its own end.
    if (std::this_thread::get_id() == thread_.get_id()) return;
    // Waits up to two seconds for the body to finish. A worker that is asking is not waited for,
    // and its thread is detached when the last reference goes.
    bool ended = !asking_ && changed_.wait_for(guard, std::chrono::seconds(2), [&] { return finished_; });
    guard.unlock();
    if (ended && thread_.joinable()) thread_.join();
  }

 private:
  bool WaitWhileSuspended(std::unique_lock<std::mutex>& guard) {
    // Stopping wins over suspension, so a parked worker can still be ended.
    changed_.wait(guard, [&] { return stopped_ || !suspended_; });
    return !stopped_;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopped_ = false, suspended_ = false, finished_ = false;
  // Atomic because the worker sets it without taking the mutex that Stop holds while reading it.
  std::atomic<bool> asking_{false};
  std::thread thread_;
};

struct Provider {
  std::int32_t handle = 0;
  std::mutex lock;  // the state and the worker lists
  std::int32_t state = kStateAvailable;
  // -1 until a listener is first set.
  std::int32_t interval = -1, timeout = -1, maxAge = -1;
  std::shared_ptr<Worker> listener;
  std::vector<std::shared_ptr<Worker>> requests;
  // A fix a listener took and could not deliver because it was replaced or stopped
  // meanwhile: the listener current next delivers it first, so no row of the location file
  // is lost between two listeners.
  std::optional<LocationFix> undelivered;
  // Held by a listener from taking a fix to posting or handing it on, so that a replaced
  // listener still asking and its successor take and deliver the rows in file order.
  std::mutex listenerFixes;
};

// Lock order is a provider's lock first and this mutex second: workers post and create records
// while holding the provider's lock. Code holding this mutex must not take a provider's lock.
struct Registry {
  std::mutex mutex;  // the provider pointer, the records and the handle counter
  std::shared_ptr<Provider> provider;
  std::map<std::int32_t, LocationRecord> records;
  std::int32_t nextHandle = 1;
  CoordinatesBlock lastKnown;
  // Records posted to the VM and not yet read by the Java side.
  std::vector<std::int32_t> pending;
  // -1 while there is no queue; events are then refused.
  std::int32_t queueId = -1;
};

Registry& registry() {
  static Registry r;
  return r;
}

// Replaceable, so that events can go somewhere other than the VM's queue.
std::atomic<LocationEventPoster> poster{&DmNotifyLocationEvent};

// Guards the three replaceable sources below.
std::mutex sourceMutex;
LocationFixSource fixSource;
std::function<bool()> fileSelected;
std::function<std::string()> filePath;

// Providers and records share this counter, and the caller holds the registry mutex. Handles run
// from 1 to 0x3FFFFFFF and then start again at 1, so 0 stays free to mean none.
std::int32_t takeHandle(Registry& r) {
  std::int32_t handle = r.nextHandle;
  r.nextHandle = r.nextHandle >= 0x3FFFFFFF ? 1 : r.nextHandle + 1;
  return handle;
}

// Null for a handle that is not the current provider's. The shared pointer keeps the provider
// alive for the caller even if it is destroyed meanwhile.
std::shared_ptr<Provider> providerOf(std::int32_t handle) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  return r.provider && r.provider->handle == handle ? r.provider : nullptr;
}

// Locks the registry itself, so it must not be called with that mutex held.
std::int32_t newRecord(const LocationRecord& record) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  std::int32_t handle = takeHandle(r);
  r.records[handle] = record;
  return handle;
}

// A fix's time in the clock of System.currentTimeMillis, so that an application can tell
// a fix's age (the VM's clock runs on the tick from a base it takes at start; the host's
// real-time clock drifts from it by a few milliseconds).
std::int64_t now() { return quor::wallClockMillis(); }

// Asks through the UI request. The block goes out with latitude and longitude 0 and the other
// three values marked unknown, and comes back with the answer; a negative result leaves the fix
// untouched.
std::int32_t defaultFix(LocationFix* fix) {
  pim::LocationRecord answer{};
  answer.altitude = answer.horizontalAccuracy = answer.verticalAccuracy = UnknownFloat();
  LocationRequest request{};
  // The answer travels as raw words, so both layouts must have the same size for the two copies.
  static_assert(sizeof request.words == sizeof answer);
  std::memcpy(request.words, &answer, sizeof answer);
  std::int32_t result = DevUiRequestLocation(&request);
  if (result < 0) return result;
  std::memcpy(&answer, request.words, sizeof answer);
  *fix = {answer.latitude, answer.longitude, answer.altitude, answer.horizontalAccuracy, answer.verticalAccuracy};
  return 0;
}

bool askForFix(LocationFix* fix) {
  LocationFixSource source;
  {
    std::lock_guard<std::mutex> guard(sourceMutex);
    // The source is copied and called outside the lock, since an answer may take long and would
    // block the setters and the file checks.
    source = fixSource;
  }
  return (source ? source(fix) : defaultFix(fix)) >= 0;
}

// The replacement function runs under sourceMutex and so must not call the setters, which lock it
// too. Without one the open project decides, and no project means no file.
bool locationFromFile() {
  std::lock_guard<std::mutex> guard(sourceMutex);
  if (fileSelected) return fileSelected();
  CProjectData* project = GetCurrentProject();
  return project && project->m_handset.m_ext.m_locationFromFile;
}

std::string locationFilePath() {
  std::lock_guard<std::mutex> guard(sourceMutex);
  if (filePath) return filePath();
  CProjectData* project = GetCurrentProject();
  return project ? project->GetPath(kPathLocation) : std::string();
}

// The record of a fix, taken at `time`; its coordinates become the last known ones.
std::int32_t recordOf(const LocationFix& fix, std::int64_t time, bool present) {
  LocationRecord record;
  record.timestamp = time;
  record.coordinates = {present ? 1 : 0,        fix.latitude,           fix.longitude,
                        fix.altitude,           fix.horizontalAccuracy, fix.verticalAccuracy};
  std::int32_t handle = newRecord(record);
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  // This happens for a record without present coordinates as well, so the last known block can
  // carry a 0 in its first field.
  r.lastKnown = record.coordinates;
  return handle;
}

// Posts an event and frees the record it carries if the poster refuses it. Both steps may lock the
// registry, so its mutex must not be held here; a provider's lock may be.
void post(std::int32_t code, std::int32_t target, std::int32_t value) {
  if (poster.load()(code, target, value) == 0 && value != 0 && (code == kEventRequestDone || code == kEventListenerUpdate))
    RkLocationReleaseLocation(value);  // a dropped record is never read
}

// One position for a request: its record (0 when none); -1 when the request was stopped
// meanwhile, so that nothing is posted.
std::int32_t fetchPosition(Worker& worker) {
  // Taken before asking, so the timestamp does not move with the time the answer needs.
  std::int64_t time = now();
  LocationFix fix;
  worker.SetAsking(true);
  bool got = askForFix(&fix);
  worker.SetAsking(false);
  // Tested before a record is made, so a request stopped while asking leaves nothing to release.
  if (worker.Stopped()) return -1;
  return got ? recordOf(fix, time, true) : 0;
}

void runRequest(Worker& worker, std::shared_ptr<Provider> provider, std::int32_t timeout) {
  // The timeout sets how long the emulation waits before it fetches a position.
  if (!worker.Sleep(RequestDelayMillis(timeout))) return;
  std::int32_t record = fetchPosition(worker);
  if (record < 0) return;
  std::lock_guard<std::mutex> guard(provider->lock);
  // Catches a stop that came after fetchPosition's own test. The record exists by then and would
  // stay stored if it were not released.
  if (worker.Stopped()) {
    RkLocationReleaseLocation(record);
    return;
  }
  auto& requests = provider->requests;
  // The worker takes itself off the list under the same lock as the post, so a later cancel finds
  // nothing pending. Its thread's own reference keeps it alive through the rest of the function.
  requests.erase(std::remove_if(requests.begin(), requests.end(), [&](const auto& w) { return w.get() == &worker; }),
                 requests.end());
  post(kEventRequestDone, provider->handle, record);
}

// Interval 0 emulates state changes only; at least 100 ms between two of them.
void runStateToggles(Worker& worker, Provider& provider, std::int32_t timeout) {
  // A timeout of 2 gives 2000 ms between changes, and 0 gives 100 ms, which keeps the loop from
  // spinning.
  std::int32_t pause = std::max(timeout * 1000, 100);
  for (;;) {
    for (std::int32_t state : {kStateTemporarilyUnavailable, kStateAvailable}) {
      // The first change comes after one pause and makes the provider temporarily unavailable.
      if (!worker.Sleep(pause)) return;
      std::lock_guard<std::mutex> guard(provider.lock);
      // The stop may have come while the worker waited for the lock.
      if (worker.Stopped()) return;
      provider.state = state;
      post(kEventStateChanged, provider.handle, state);
    }
  }
}

// A listener's next fix: one its predecessor left undelivered, else a new one.
bool takeListenerFix(Worker& worker, Provider& provider, LocationFix* fix) {
  {
    // The lock covers just the handover of the stored fix. It is released before asking, which may
    // take long and would hold up state queries and stops.
    std::lock_guard<std::mutex> guard(provider.lock);
    if (provider.undelivered) {
      *fix = *provider.undelivered;
      // Cleared so that the fix is delivered once; a listener that is stopped before posting puts
      // it back.
      provider.undelivered.reset();
      return true;
    }
  }
  worker.SetAsking(true);
  bool got = askForFix(fix);
  worker.SetAsking(false);
  return got;
}

void runListener(Worker& worker, std::shared_ptr<Provider> provider, std::int32_t interval, std::int32_t timeout) {
  // No position is fetched in this mode. It is also the one use of the listener's timeout; the
  // position loop ignores it.
  if (interval == 0) return runStateToggles(worker, *provider, timeout);
  while (worker.Running()) {
    {
      // Taken before the provider's lock and held across the asking. A successor waits here until
      // its predecessor has posted or handed on its fix.
      std::lock_guard<std::mutex> taking(provider->listenerFixes);
      std::int64_t time = now();
      LocationFix fix;
      bool got = takeListenerFix(worker, *provider, &fix);
      std::lock_guard<std::mutex> guard(provider->lock);
      // Say the old listener takes row A and is replaced while asking. It stores A and ends; the
      // new one, waiting on listenerFixes, delivers A first and then asks for row B.
      if (worker.Stopped()) {
        if (got && !provider->undelivered) provider->undelivered = fix;
        return;
      }
      // A failed fix is still posted, with value 0. While the state is not available the record is
      // marked as having no coordinates.
      post(kEventListenerUpdate, provider->handle, got ? recordOf(fix, time, provider->state == kStateAvailable) : 0);
    }
    // The pause starts after delivery, so with an interval of 2 the events are 2000 ms plus the
    // asking time apart.
    if (!worker.Sleep(interval * 1000)) return;
  }
}

void stopListener(Provider& provider) {
  std::shared_ptr<Worker> listener;
  {
    std::lock_guard<std::mutex> guard(provider.lock);
    // Moved out under the lock but stopped outside it: the worker may need this lock to finish,
    // and holding it would make Stop wait its full two seconds.
    listener = std::move(provider.listener);
  }
  if (listener) listener->Stop();
}

// Ends every request; true when one was pending.
bool stopRequests(Provider& provider) {
  std::vector<std::shared_ptr<Worker>> requests;
  {
    std::lock_guard<std::mutex> guard(provider.lock);
    // Taking the whole list at once leaves the provider free for new requests, which this stop
    // does not touch.
    requests.swap(provider.requests);
  }
  for (auto& worker : requests) worker->Stop();
  return !requests.empty();
}

void stopProvider(const std::shared_ptr<Provider>& provider) {
  if (!provider) return;
  stopRequests(*provider);
  stopListener(*provider);
}

}  // namespace

// Null restores the normal delivery to the VM.
void SetLocationEventPoster(LocationEventPoster p) { poster = p ? p : &DmNotifyLocationEvent; }

void SetLocationFixSource(LocationFixSource source) {
  std::lock_guard<std::mutex> guard(sourceMutex);
  fixSource = std::move(source);
}

void SetLocationFileSource(std::function<bool()> fromFile, std::function<std::string()> path) {
  std::lock_guard<std::mutex> guard(sourceMutex);
  fileSelected = std::move(fromFile);
  filePath = std::move(path);
}

// -1 stands for 2 seconds. So -1 gives 2000, 3 gives 3000, 9 is capped at 5000 and other negative
// values give 0. The cap is tested before multiplying, so a large timeout cannot overflow.
std::int32_t RequestDelayMillis(std::int32_t timeoutSeconds) {
  if (timeoutSeconds == -1) timeoutSeconds = 2;
  return timeoutSeconds > 5 ? 5000 : std::max(timeoutSeconds, 0) * 1000;
}

// There is one provider at a time: the first open creates it and later opens return the same
// handle. The criteria are not looked at.
std::int32_t RkLocationProviderCreate(const std::int32_t*) {
  Registry& r = registry();
  std::int32_t handle;
  {
    std::lock_guard<std::mutex> guard(r.mutex);
    if (!r.provider) {
      r.provider = std::make_shared<Provider>();
      r.provider->handle = takeHandle(r);
    }
    handle = r.provider->handle;
  }
  // Every open starts the file's positions over from its first row.
  if (locationFromFile()) pim::LoadLocationFile(locationFilePath());
  return handle;
}

void RkLocationProviderDestroy(std::int32_t handle) {
  std::shared_ptr<Provider> provider = providerOf(handle);
  if (!provider) return;
  // The workers are stopped while the handle still resolves. The registry mutex is not held,
  // because workers need it to post and to store records.
  stopProvider(provider);
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.provider.reset();
  }
  if (locationFromFile()) pim::UnloadLocationFile();
}

std::int32_t RkLocationProviderGetState(std::int32_t handle) {
  std::shared_ptr<Provider> provider = providerOf(handle);
  // 0 also answers a handle that is not the current provider's.
  if (!provider) return 0;
  std::lock_guard<std::mutex> guard(provider->lock);
  return provider->state;
}

std::int32_t RkLocationProviderRequestLocation(std::int32_t handle, std::int32_t timeout) {
  std::shared_ptr<Provider> provider = providerOf(handle);
  if (!provider) return 0;
  // Held until the worker is on the list. With a timeout of 0 it could otherwise finish first,
  // fail to find itself for removal, and stay listed as pending.
  std::lock_guard<std::mutex> guard(provider->lock);
  // An unavailable provider refuses the request, and no event follows.
  if (provider->state != kStateAvailable) return 0;
  std::int32_t seconds = timeout == -1 ? 2 : timeout;
  try {
    provider->requests.push_back(
        Worker::Launch([provider, seconds](Worker& self) { runRequest(self, provider, seconds); }));
  } catch (const std::system_error&) {
    // No thread: no event follows, as with a request that never ends.
  }
  return 1;
}

void RkLocationProviderCancelRequest(std::int32_t handle) {
  std::shared_ptr<Provider> provider = providerOf(handle);
  // The event is sent after the workers were told to stop, and just when a request was listed; a
  // cancel with nothing pending is silent.
  if (provider && stopRequests(*provider)) post(kEventRequestCancelled, provider->handle, 0);
}

void RkLocationProviderSetListener(std::int32_t handle, std::int32_t interval, std::int32_t timeout,
                                   std::int32_t maxAge) {
  std::shared_ptr<Provider> provider = providerOf(handle);
  if (!provider) return;
  // The old listener is stopped before the new one starts. If it is still asking it lives on for a
  // while, which listenerFixes takes care of.
  stopListener(*provider);
  if (interval == -1) {
    // An interval of -1 replaces all three values, so (-1, 10, 10) becomes 2, 2, 1, whereas (5,
    // -1, -1) becomes 5, 2, 1.
    interval = 2, timeout = 2, maxAge = 1;
  } else {
    if (timeout == -1) timeout = 2;
    if (maxAge == -1) maxAge = 1;
  }
  std::lock_guard<std::mutex> guard(provider->lock);
  provider->interval = interval;
  provider->timeout = timeout;
  // Stored for LocationProviderListenerSettings; the listener itself does not use it.
  provider->maxAge = maxAge;
  try {
    provider->listener = Worker::Launch(
        [provider, interval, timeout](Worker& self) { runListener(self, provider, interval, timeout); });
  } catch (const std::system_error&) {
  }
}

// Stopping posts no event, unlike cancelling a request.
void RkLocationProviderStopListener(std::int32_t handle) {
  if (std::shared_ptr<Provider> provider = providerOf(handle)) stopListener(*provider);
}

// Acts on the current listener and not on pending requests. The flag belongs to the worker, so a
// listener set later starts unsuspended.
static void suspendListener(std::int32_t handle, bool suspended) {
  std::shared_ptr<Provider> provider = providerOf(handle);
  if (!provider) return;
  std::lock_guard<std::mutex> guard(provider->lock);
  if (provider->listener) provider->listener->Suspend(suspended);
}

void RkLocationProviderSuspendListener(std::int32_t handle) { suspendListener(handle, true); }
void RkLocationProviderResumeListener(std::int32_t handle) { suspendListener(handle, false); }

void LocationProviderListenerSettings(std::int32_t handle, std::int32_t out[3]) {
  // These values remain when the handle is unknown or no listener was ever set.
  out[0] = out[1] = out[2] = -1;
  std::shared_ptr<Provider> provider = providerOf(handle);
  if (!provider) return;
  std::lock_guard<std::mutex> guard(provider->lock);
  out[0] = provider->interval, out[1] = provider->timeout, out[2] = provider->maxAge;
}

std::int32_t RkLocationGetLastKnownLocation() {
  LocationRecord record;
  // The timestamp is the time of this call, not that of the fix the coordinates came from.
  record.timestamp = now();
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    record.coordinates = r.lastKnown;
  }
  // Called after the block above has released the registry mutex, which newRecord takes again. The
  // caller has to release the record.
  return newRecord(record);
}

void RkLocationReleaseLocation(std::int32_t handle) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  // Erasing an absent handle does nothing, so 0 and repeated releases are harmless.
  r.records.erase(handle);
}

// Hands out a copy, so the caller can work on it without the lock even if the record is released
// meanwhile. On false the output is unchanged.
bool LocationRecordCopy(std::int32_t handle, LocationRecord* out) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  auto it = r.records.find(handle);
  if (it == r.records.end()) return false;
  *out = it->second;
  return true;
}

std::int32_t LocationRecordCount() {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  return static_cast<std::int32_t>(r.records.size());
}

// Answers 1 when the event was queued and 0 when it was refused; post then frees the record of a
// refused position event. Other events, and those with value 0, take no pending slot.
std::int32_t DmNotifyLocationEvent(std::int32_t code, std::int32_t target, std::int32_t value) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  bool carriesRecord = value != 0 && (code == kEventRequestDone || code == kEventListenerUpdate || code == kEventReserved);
  if (carriesRecord) {
    // A reader that does not keep up fills the slots, and further positions are refused until it
    // reads or releases some.
    if (r.pending.size() >= kPendingRecordSlots) return 0;
    r.pending.push_back(value);
  }
  const std::int32_t event[3] = {code, target, value};
  if (r.queueId < 1 || !omEventQueue_post(r.queueId, event, 3)) {
    // The mutex has been held since the push, so the last entry is still the one added above.
    if (carriesRecord) r.pending.pop_back();
    return 0;
  }
  return 1;
}

void SetLocationEventQueue(std::int32_t queueId) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  r.queueId = queueId;
}

// Takes the handle off the list and leaves its record stored. An unknown handle changes nothing.
void LocationPendingRemove(std::int32_t handle) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  auto it = std::find(r.pending.begin(), r.pending.end(), handle);
  if (it != r.pending.end()) r.pending.erase(it);
}

void LocationPendingReleaseAll() {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  // Records that Java has already read are no longer listed here and so survive until they are
  // released one by one.
  for (std::int32_t handle : r.pending) r.records.erase(handle);
  r.pending.clear();
}

std::int32_t LocationPendingCount() {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  return static_cast<std::int32_t>(r.pending.size());
}

std::int32_t CurrentLocationProviderHandle() {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  return r.provider ? r.provider->handle : 0;
}

void LocationResetAll() {
  // Called before the lock is taken, because it locks the same mutex itself.
  LocationResetRun();
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  r.lastKnown = CoordinatesBlock();
}

// The last known coordinates and the handle counter are kept, so the next run goes on with new
// handle numbers.
void LocationResetRun() {
  std::shared_ptr<Provider> provider;
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    // Moving the pointer out makes the handle unknown at once, and the workers can then be stopped
    // without holding the mutex they need.
    provider = std::move(r.provider);
  }
  stopProvider(provider);
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  // Cleared after the stop, so records made by workers while they were ending go too.
  r.records.clear();
  r.pending.clear();
  // Events from a worker that ends late are refused until a new queue is set.
  r.queueId = -1;
}

}  // namespace quor::location
