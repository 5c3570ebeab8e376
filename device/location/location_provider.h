// The emulated handset's one location provider. Positions are never measured: each is
// typed into the emulator's position dialog or taken, row after row, from the project's
// location file. One-shot requests and the periodic listener run on worker threads of
// their own and report through location events {code, target, value} that the Java
// event thread of the location API reads; the value of a position event is the handle
// of a record kept here until the Java side releases it.
//
// Handles of the provider and of records are small positive ints from this module's
// own tables (never 0 or -1), so that an int forged or kept too long from Java is
// refused rather than followed.
//
// Workers never hold the provider's lock while they wait for the developer's answer;
// stopping a worker wakes it from its sleeps and does not wait for a dialog: a worker
// stopped while it asks drops its answer, so a reset or the end of a VM run (the
// module's VM callback) delivers nothing more. Every open of the provider reads the
// location file again and starts over from its first row.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "device/location/location_records.h"

namespace quor::location {

enum : std::int32_t {
  kEventRequestDone = 1000,
  kEventRequestCancelled = 1002,
  kEventListenerUpdate = 1003,
  kEventStateChanged = 1004,
  kEventReserved = 1005,
};
enum : std::int32_t { kStateAvailable = 1, kStateTemporarilyUnavailable = 2 };
constexpr int kPendingRecordSlots = 10;

// Where location events go: 1 posted, 0 refused. DmNotifyLocationEvent by default.
using LocationEventPoster = std::int32_t (*)(std::int32_t code, std::int32_t target, std::int32_t value);
void SetLocationEventPoster(LocationEventPoster poster);

// Asks for one position: 0 with the fix filled in, negative when there is none. The
// device layer's position request (dialog or location file) by default.
struct LocationFix {
  double latitude = 0, longitude = 0;
  float altitude = 0, horizontalAccuracy = 0, verticalAccuracy = 0;  // unknown: all bits set
};
using LocationFixSource = std::function<std::int32_t(LocationFix*)>;
void SetLocationFixSource(LocationFixSource source);
// Whether create reloads the location file (the handset setting by default) and the
// path of that file (the open project's).
void SetLocationFileSource(std::function<bool()> fromFile, std::function<std::string()> path);

// Milliseconds of the one-shot wait before asking (test hook; the timeout rule by default).
std::int32_t RequestDelayMillis(std::int32_t timeoutSeconds);

// Porting functions (VM thread).
std::int32_t RkLocationProviderCreate(const std::int32_t* criteria);
void RkLocationProviderDestroy(std::int32_t provider);
std::int32_t RkLocationProviderGetState(std::int32_t provider);
std::int32_t RkLocationProviderRequestLocation(std::int32_t provider, std::int32_t timeout);
void RkLocationProviderCancelRequest(std::int32_t provider);
void RkLocationProviderSetListener(std::int32_t provider, std::int32_t interval, std::int32_t timeout,
                                   std::int32_t maxAge);
void RkLocationProviderStopListener(std::int32_t provider);
void RkLocationProviderSuspendListener(std::int32_t provider);
void RkLocationProviderResumeListener(std::int32_t provider);
// The listener's stored interval, timeout and maximum age (-1 each without a provider).
void LocationProviderListenerSettings(std::int32_t provider, std::int32_t out[3]);

// A new record of the last delivered coordinates (present flag 0 before the first).
std::int32_t RkLocationGetLastKnownLocation();
void RkLocationReleaseLocation(std::int32_t record);
// A copy of the record behind a handle; false for an unknown handle.
bool LocationRecordCopy(std::int32_t record, LocationRecord* out);
std::int32_t LocationRecordCount();

// Posts through the location event queue; a record-carrying event enters the pending
// list first (ten at most). 1 posted, 0 dropped.
std::int32_t DmNotifyLocationEvent(std::int32_t code, std::int32_t target, std::int32_t value);
void SetLocationEventQueue(std::int32_t queueId);  // -1: none
// The record leaves the pending list (the Java side has read it).
void LocationPendingRemove(std::int32_t record);
// Releases every record still pending and empties the list.
void LocationPendingReleaseAll();
std::int32_t LocationPendingCount();

// The provider's handle, 0 when none is open.
std::int32_t CurrentLocationProviderHandle();
// A VM run's end: the provider with its workers, every record, the pending list and the
// queue. The last-known position belongs to the program run.
void LocationResetRun();
// The same and the last-known position (tests).
void LocationResetAll();

}  // namespace quor::location
