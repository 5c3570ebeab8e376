// The television tuner and its reservations, kept in the open project's TV status (so the
// developer sees and saves what applications changed). Adding, removing and reading a
// reservation run on a worker thread of their own, one at a time, and end with a join
// event for the caller.
#pragma once

#include <cstdint>

namespace quor {

struct TvReservation {
  std::int32_t number;  // 1-based, for get and remove
  std::int32_t reservationKind, broadcastKind, channel;
  std::uint16_t start[12], end[12];  // YYYYMMDDhhmm
  std::uint16_t* title;
  std::int32_t titleLength;
  std::uint16_t* station;
  std::int32_t stationLength;
};

// Where results go (join target, result) and television events; the VM host's by default.
using DevTvJoinPoster = std::int32_t (*)(std::int32_t target, std::int32_t result);
using DevTvEventPoster = std::int32_t (*)(std::int32_t code);
void DevSetTvPosters(DevTvJoinPoster join, DevTvEventPoster event);
// The emulator's [TV] SetTimeState (0: the handset's clock is not set); 1 by default.
void DevSetTvTimeState(std::int32_t state);

std::int32_t RkNxclTvGetState(std::int32_t kind);
std::int32_t RkNxclTvGetLastCategory();
std::int32_t RkNxclTvGetLastChannel();
std::int32_t RkNxclTvGetAreaInfo();
std::int32_t RkNxclTvGetCapabilities();
std::int32_t RkNxclTvGetReserveCount(std::int32_t kind);
std::int32_t RkNxclTvGetReserveMaxCount(std::int32_t kind);
std::int32_t RkNxclTvGetReserveText1MaxLength();
std::int32_t RkNxclTvGetReserveText2MaxLength();
// 0 started, -99 when the job cannot be made, -4 while the TV is in use.
std::int32_t RkNxclTvAddReserve(const TvReservation* request, std::int32_t joinTarget);
std::int32_t RkNxclTvRemoveReserve(const TvReservation* request, std::int32_t joinTarget);
// The record is the caller's and stays valid until the join event.
std::int32_t RkNxclTvGetReserve(TvReservation* record, std::int32_t joinTarget);
// Waits until no job runs (tests).
void DevTvWaitForJobs();

}  // namespace quor
