// The location provider emulation: one-shot requests and their wait, the listener with its
// defaults, the interval-0 state changes, cancelling, the records and the last-known
// position, the pending list, and workers that stop for good when the provider is reset
// or the VM run ends, also while they wait for the developer's answer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/location/location_provider.h"
#include "device/pim/csvdata/csv_tables.h"
#include "vm/native/event_queues.h"
#include "vm/native/vm_hooks.h"

namespace quor::location {
namespace {

using namespace std::chrono_literals;

struct Event {
  std::int32_t code, target, value;
};

std::mutex eventsMutex;
std::condition_variable eventsChanged;
std::vector<Event> events;

std::int32_t record(std::int32_t code, std::int32_t target, std::int32_t value) {
  std::lock_guard<std::mutex> guard(eventsMutex);
  events.push_back({code, target, value});
  eventsChanged.notify_all();
  return 1;
}

// The time an application reads from System.currentTimeMillis.
std::int64_t nowMillis() { return wallClockMillis(); }

class LocationProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LocationResetAll();
    {
      std::lock_guard<std::mutex> guard(eventsMutex);
      events.clear();
    }
    SetLocationEventPoster(&record);
    SetLocationFixSource([this](LocationFix* fix) {
      ++asked_;
      *fix = {35.5, 139.25, 12.5f, 3, UnknownFloat()};
      return 0;
    });
    SetLocationFileSource([] { return false; }, [] { return std::string(); });
  }
  void TearDown() override {
    LocationResetAll();
    setWallClock(nullptr);
    SetLocationEventPoster(nullptr);
    SetLocationFixSource(nullptr);
    SetLocationFileSource(nullptr, nullptr);
    pim::UnloadLocationFile();
  }
  // Waits until `count` events have come (at most `limit`).
  std::vector<Event> WaitEvents(std::size_t count, std::chrono::milliseconds limit = 10s) {
    std::unique_lock<std::mutex> guard(eventsMutex);
    eventsChanged.wait_for(guard, limit, [&] { return events.size() >= count; });
    return events;
  }
  std::vector<Event> Events() {
    std::lock_guard<std::mutex> guard(eventsMutex);
    return events;
  }
  std::atomic<int> asked_{0};
};

TEST_F(LocationProviderTest, OneShotWaitFollowsTheTimeout) {
  EXPECT_EQ(RequestDelayMillis(10), 5000);
  EXPECT_EQ(RequestDelayMillis(5), 5000);
  EXPECT_EQ(RequestDelayMillis(3), 3000);
  EXPECT_EQ(RequestDelayMillis(-1), 2000);
}

TEST_F(LocationProviderTest, LastKnownLocationBeforeAnyPositionHasNoCoordinates) {
  std::int32_t handle = RkLocationGetLastKnownLocation();
  LocationRecord r;
  ASSERT_TRUE(LocationRecordCopy(handle, &r));
  EXPECT_EQ(r.coordinates.present, 0);
  EXPECT_EQ(r.valid, 1);
  EXPECT_EQ(r.method, 0x90009);
  RkLocationReleaseLocation(handle);
  EXPECT_FALSE(LocationRecordCopy(handle, &r));
}

TEST_F(LocationProviderTest, OneShotRequestDeliversARecordStampedBeforeTheAnswer) {
  std::int32_t provider = RkLocationProviderCreate(nullptr);
  ASSERT_GT(provider, 0);
  EXPECT_EQ(RkLocationProviderCreate(nullptr), provider);  // the one provider
  EXPECT_EQ(RkLocationProviderGetState(provider), kStateAvailable);
  std::int64_t before = nowMillis();
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(RkLocationProviderRequestLocation(provider, 1), 1);
  std::vector<Event> got = WaitEvents(1);
  auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].code, kEventRequestDone);
  EXPECT_EQ(got[0].target, provider);
  EXPECT_GE(waited, 950ms);  // a one-second timeout waits a second before asking
  LocationRecord r;
  ASSERT_TRUE(LocationRecordCopy(got[0].value, &r));
  EXPECT_GE(r.timestamp, before + 900);
  EXPECT_LE(r.timestamp, nowMillis());
  EXPECT_EQ(r.coordinates.present, 1);
  EXPECT_EQ(r.coordinates.latitude, 35.5);
  EXPECT_EQ(r.coordinates.longitude, 139.25);
  EXPECT_EQ(r.coordinates.altitude, 12.5f);
  EXPECT_TRUE(IsUnknown(r.coordinates.verticalAccuracy));
  EXPECT_TRUE(IsUnknown(r.speed));
  EXPECT_TRUE(IsUnknown(r.course));
  EXPECT_EQ(r.address.present, 0);

  std::int32_t last = RkLocationGetLastKnownLocation();
  LocationRecord l;
  ASSERT_TRUE(LocationRecordCopy(last, &l));
  EXPECT_EQ(l.coordinates.present, 1);
  EXPECT_EQ(l.coordinates.latitude, 35.5);
}

// A fix carries the time of the application's clock, whatever the host's real-time clock
// says, so that its age against System.currentTimeMillis is never negative.
TEST_F(LocationProviderTest, FixesAreStampedInTheApplicationsClock) {
  setWallClock([] { return std::int64_t{86400000}; });  // a day after the epoch, far from the host's time
  std::int32_t provider = RkLocationProviderCreate(nullptr);
  ASSERT_EQ(RkLocationProviderRequestLocation(provider, 1), 1);
  std::vector<Event> got = WaitEvents(1);
  ASSERT_EQ(got.size(), 1u);
  LocationRecord r;
  ASSERT_TRUE(LocationRecordCopy(got[0].value, &r));
  EXPECT_EQ(r.timestamp, 86400000);
}

TEST_F(LocationProviderTest, ListenerDefaultsAndRowsOfTheLocationFileInOrder) {
  std::string path = ::testing::TempDir() + "/location_listener.csv";
  {
    std::ofstream file(path, std::ios::binary);
    file << "35.1,139.1,10,5,5\r\n35.2,139.2,,,\r\n35.3,139.3,20,,\r\n";
  }
  SetLocationFileSource([] { return true; }, [path] { return path; });
  std::int32_t provider = RkLocationProviderCreate(nullptr);
  // The device layer answers from the file only for a project that chooses it; with none
  // open the test answers from the loaded table itself.
  SetLocationFixSource([](LocationFix* fix) {
    pim::LocationRecord row{};
    if (pim::GetLocationTable().NextPosition(row) < 0) return -1;
    *fix = {row.latitude, row.longitude, row.altitude, row.horizontalAccuracy, row.verticalAccuracy};
    return 0;
  });

  RkLocationProviderSetListener(provider, -1, 7, 9);
  std::int32_t settings[3];
  LocationProviderListenerSettings(provider, settings);
  EXPECT_EQ(settings[0], 2);
  EXPECT_EQ(settings[1], 2);
  EXPECT_EQ(settings[2], 1);

  RkLocationProviderSetListener(provider, 1, -1, -1);
  LocationProviderListenerSettings(provider, settings);
  EXPECT_EQ(settings[1], 2);
  EXPECT_EQ(settings[2], 1);
  std::vector<Event> got = WaitEvents(5, 15s);
  RkLocationProviderStopListener(provider);
  ASSERT_GE(got.size(), 4u);
  const double expected[] = {35.1, 35.2, 35.3, 35.1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(got[i].code, kEventListenerUpdate);
    LocationRecord r;
    ASSERT_TRUE(LocationRecordCopy(got[i].value, &r));
    EXPECT_EQ(r.coordinates.latitude, expected[i]) << i;
    EXPECT_EQ(r.coordinates.present, 1);
  }
  LocationRecord second;
  ASSERT_TRUE(LocationRecordCopy(got[1].value, &second));
  EXPECT_TRUE(IsUnknown(second.coordinates.altitude));

  // A new open starts the file over.
  RkLocationProviderCreate(nullptr);
  pim::LocationRecord row{};
  EXPECT_EQ(pim::GetLocationTable().NextPosition(row), 0);
}

// A listener replaced while it takes a row of the location file: the row goes to the
// listener current when it is due, and the rows stay in file order.
TEST_F(LocationProviderTest, AReplacedListenersRowGoesToItsSuccessor) {
  static std::atomic<int> asks{0};
  asks = 0;
  static const double kRows[] = {35.1, 35.2, 35.3, 35.4};
  SetLocationFixSource([](LocationFix* fix) {
    int n = asks++;
    if (n >= 4) return -1;
    // The first ask is still on its way when the listener is replaced.
    if (n == 0) std::this_thread::sleep_for(500ms);
    *fix = {kRows[n], 139.0, 0, 0, 0};
    return 0;
  });
  std::int32_t provider = RkLocationProviderCreate(nullptr);
  RkLocationProviderSetListener(provider, 1, -1, -1);
  for (int waited = 0; asks.load() == 0 && waited < 5000; ++waited) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(asks.load(), 1);
  RkLocationProviderSetListener(provider, 1, -1, -1);
  std::vector<Event> got = WaitEvents(3, 15s);
  RkLocationProviderStopListener(provider);
  ASSERT_GE(got.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(got[i].code, kEventListenerUpdate);
    LocationRecord r;
    ASSERT_TRUE(LocationRecordCopy(got[i].value, &r));
    EXPECT_EQ(r.coordinates.latitude, kRows[i]) << i;
  }
}

TEST_F(LocationProviderTest, IntervalZeroTogglesTheStateEachTimeout) {
  std::int32_t provider = RkLocationProviderCreate(nullptr);
  RkLocationProviderSetListener(provider, 0, 1, -1);
  std::vector<Event> got = WaitEvents(2, 5s);
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0].code, kEventStateChanged);
  EXPECT_EQ(got[0].value, kStateTemporarilyUnavailable);
  EXPECT_EQ(got[1].code, kEventStateChanged);
  EXPECT_EQ(got[1].value, kStateAvailable);
  EXPECT_EQ(asked_, 0);  // no positions asked for
  RkLocationProviderStopListener(provider);
}

TEST_F(LocationProviderTest, UnavailableProviderRefusesRequests) {
  std::int32_t provider = RkLocationProviderCreate(nullptr);
  RkLocationProviderSetListener(provider, 0, 1, -1);
  WaitEvents(1, 5s);
  EXPECT_EQ(RkLocationProviderGetState(provider), kStateTemporarilyUnavailable);
  EXPECT_EQ(RkLocationProviderRequestLocation(provider, -1), 0);
  RkLocationProviderStopListener(provider);
}

TEST_F(LocationProviderTest, CancelEndsAWaitingRequestAndPostsOnlyWhenOneWasPending) {
  std::int32_t provider = RkLocationProviderCreate(nullptr);
  RkLocationProviderCancelRequest(provider);
  EXPECT_TRUE(Events().empty());
  ASSERT_EQ(RkLocationProviderRequestLocation(provider, 10), 1);
  RkLocationProviderCancelRequest(provider);
  std::vector<Event> got = WaitEvents(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].code, kEventRequestCancelled);
  EXPECT_EQ(got[0].value, 0);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(asked_, 0);
  EXPECT_EQ(Events().size(), 1u);
}

// A worker stopped while the developer's dialog is open drops the answer: nothing reaches
// the application after its provider was reset or its VM run ended.
TEST_F(LocationProviderTest, WorkersStoppedDuringTheDialogPostNothing) {
  std::mutex gate;
  std::condition_variable opened;
  bool answer = false;
  std::atomic<int> inDialog{0};
  SetLocationFixSource([&](LocationFix* fix) {
    ++inDialog;
    std::unique_lock<std::mutex> guard(gate);
    opened.wait(guard, [&] { return answer; });
    *fix = {1, 2, 3, 4, 5};
    return 0;
  });
  std::int32_t provider = RkLocationProviderCreate(nullptr);
  RkLocationProviderSetListener(provider, 1, 1, 1);
  while (inDialog == 0) std::this_thread::sleep_for(10ms);
  // Getting the state while the dialog is open does not wait for it.
  EXPECT_EQ(RkLocationProviderGetState(provider), kStateAvailable);
  auto started = std::chrono::steady_clock::now();
  LocationResetRun();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
  {
    std::lock_guard<std::mutex> guard(gate);
    answer = true;
  }
  opened.notify_all();
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(LocationRecordCount(), 0);
  EXPECT_EQ(RkLocationProviderGetState(provider), 0);  // the handle is gone
}

TEST_F(LocationProviderTest, DestroyStopsTheListenerForGood) {
  std::int32_t provider = RkLocationProviderCreate(nullptr);
  RkLocationProviderSetListener(provider, 1, 1, 1);
  WaitEvents(1);
  RkLocationProviderDestroy(provider);
  std::size_t seen = Events().size();
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(Events().size(), seen);
  EXPECT_NE(RkLocationProviderCreate(nullptr), provider);  // a new provider, a new handle
}

TEST_F(LocationProviderTest, SuspendedListenerAsksNothingUntilResumed) {
  std::int32_t provider = RkLocationProviderCreate(nullptr);
  RkLocationProviderSetListener(provider, 1, 1, 1);
  WaitEvents(1);
  RkLocationProviderSuspendListener(provider);
  std::this_thread::sleep_for(1200ms);
  std::size_t seen = Events().size();
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(Events().size(), seen);
  RkLocationProviderResumeListener(provider);
  WaitEvents(seen + 1, 5s);
  EXPECT_GT(Events().size(), seen);
  RkLocationProviderStopListener(provider);
}

TEST_F(LocationProviderTest, EventQueuePendingListHoldsTenRecords) {
  omEvent_initialize();
  omVm_setEventsActive(1);
  omEventQueue* queue = omEventQueue_create(90, 3, false);
  SetLocationEventQueue(omEventQueue_register(queue));
  std::vector<std::int32_t> records;
  for (int i = 0; i < 11; ++i) records.push_back(RkLocationGetLastKnownLocation());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(DmNotifyLocationEvent(kEventListenerUpdate, 7, records[i]), 1) << i;
  EXPECT_EQ(DmNotifyLocationEvent(kEventListenerUpdate, 7, records[10]), 0);
  EXPECT_EQ(LocationPendingCount(), 10);
  // Events without a record do not count.
  EXPECT_EQ(DmNotifyLocationEvent(kEventStateChanged, 7, 2), 1);
  LocationPendingRemove(records[0]);
  EXPECT_EQ(DmNotifyLocationEvent(kEventListenerUpdate, 7, records[10]), 1);
  LocationPendingReleaseAll();
  EXPECT_EQ(LocationPendingCount(), 0);
  LocationRecord r;
  EXPECT_FALSE(LocationRecordCopy(records[5], &r));
  EXPECT_TRUE(LocationRecordCopy(records[0], &r));  // read by Java: its release is Java's
  // Without a queue nothing is posted.
  SetLocationEventQueue(-1);
  EXPECT_EQ(DmNotifyLocationEvent(kEventStateChanged, 7, 1), 0);
  omVm_setEventsActive(0);
  omEvent_finalize();
}

}  // namespace
}  // namespace quor::location
