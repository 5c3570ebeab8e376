// Television state and reservations (see television.h).
#include "device/handset/television.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

#include "interp/charset/string_conversion.h"
#include "settings/project_data.h"
#include "settings/tv_reservations.h"
#include "vmhost/platform_notify.h"

namespace quor {

namespace {

// Answers questions about the television tuner and edits the reservation list, both held in the
// current project's TV status. Queries read the project directly on the calling thread. Adding,
// removing and reading a reservation first copy the request into a TvJob; startJob then runs the
// work on a detached thread under jobLock and posts the result to the job's target. So 0 from
// those calls means only that the job was started, and the outcome comes with the join event. A
// change to the list also marks the project modified and posts television event 600 before the
// join event.
constexpr std::int32_t kTitleUnits = 255, kStationUnits = 20;

// The posters and the time state are atomic because worker threads read them while another thread
// may replace them.
std::atomic<DevTvJoinPoster> joinPoster{&DmNotifyTelevisionJoinEvent};
std::atomic<DevTvEventPoster> eventPoster{&DmNxclNotifyTelevisionEvent};
std::atomic<std::int32_t> timeState{1};
std::mutex jobLock;  // one reservation job at a time
// Goes up before a worker is created and down after its join event is posted, so zero means that
// no result is still on its way.
std::atomic<int> jobsRunning{0};

// The request as the job keeps it: the texts copied, in Shift_JIS.
struct TvJob {
  std::int32_t number, reservationKind, broadcastKind, channel;
  std::string start, end, title, station;
  TvReservation* record;  // read jobs write here
  std::int32_t target;
};

CProjectData* project() { return GetCurrentProject(); }

// Without a project the TV counts as not in use, so the queries go on to their own answer for that
// case.
bool tvInUse() {
  CProjectData* p = project();
  return p && p->m_status.m_tv.m_recording != 0;
}

// Two bytes per UTF-16 unit are enough for Shift_JIS, and the string is then cut to what was
// written: 12 digits get a 24-byte buffer and end as 12 bytes. Null or empty text gives an empty
// string, and units beyond the limit are dropped.
std::string toSjis(const std::uint16_t* text, std::int32_t length, std::int32_t limit) {
  if (!text || length <= 0) return std::string();
  length = std::min(length, limit);
  std::string out(static_cast<std::size_t>(length) * 2, '\0');
  int written = 0;
  utf16ToSjis(text, length, reinterpret_cast<std::uint8_t*>(out.data()), static_cast<int>(out.size()), &written,
              nullptr, 0);
  out.resize(static_cast<std::size_t>(written));
  return out;
}

std::int32_t toUtf16(const std::string& sjis, std::uint16_t* out, std::int32_t room) {
  int written = 0;
  sjisToUtf16(reinterpret_cast<const std::uint8_t*>(sjis.data()), static_cast<int>(sjis.size()), out, room, &written,
              nullptr, nullptr, 0);
  return written;
}

// Kind 0 counts reservations of every kind. The second bound keeps the loop within kMaxReserves
// entries even if the stored count is larger.
std::int32_t countOfKind(const TVInfo& info, std::int32_t kind) {
  std::int32_t n = 0;
  for (int i = 0; i < info.m_reserveCount && i < TVInfo::kMaxReserves; ++i)
    if (kind == 0 || info.m_reserves[i].m_kind == kind) ++n;
  return n;
}

// The order of the checks decides which code the caller gets when several things are wrong.
// Success returns the new number of reservations.
std::int32_t addReserve(const TvJob& job) {
  CProjectData* p = project();
  if (!p) return -10;
  TVInfo& info = p->m_status.m_tv;
  if (timeState == 0) return -16;
  std::int32_t mode = p->m_handset.m_ext.m_tvReservationSupport;
  // In mode 3 all reservations count against the limit together; otherwise only those of the
  // requested kind do. The total may not exceed kMaxReserves in either case.
  if (countOfKind(info, mode == 3 ? 0 : job.reservationKind) >= RkNxclTvGetReserveMaxCount(job.reservationKind) ||
      info.m_reserveCount >= TVInfo::kMaxReserves)
    return -11;
  // The texts are checked before they are parsed, so a malformed start (-102) and a malformed end
  // (-103) can be told apart from a time that does not parse (-14).
  if (IsReserveTimeTextInvalid(job.start)) return -102;
  if (IsReserveTimeTextInvalid(job.end)) return -103;
  long long start = ParseReserveTime(job.start, 0), end = ParseReserveTime(job.end, 0);
  if (start < 0 || end < 0) return -14;
  if (start < static_cast<long long>(std::time(nullptr))) return -13;
  if (IsReserveDurationInvalid(start, end)) return -15;
  if (FindOverlappingReserve(info, job.start, job.end, -1)) return -12;
  if (IsTvChannelInvalid(job.broadcastKind, job.channel)) return -101;
  if (info.m_reserveCount < 0) return -99;
  if (HasControlCharacters(job.title.c_str())) return -104;
  if (HasControlCharacters(job.station.c_str())) return -105;
  TVReserve reserve;
  reserve.m_kind = job.reservationKind;
  reserve.m_channelKind = job.broadcastKind;
  reserve.m_channel = job.channel;
  reserve.m_start = job.start;
  reserve.m_end = job.end;
  reserve.m_title = job.title;
  reserve.m_station = job.station;
  if (!info.AddReserve(reserve)) return -11;
  p->SetModified(true);
  eventPoster.load()(600);
  return info.m_reserveCount;
}

std::int32_t removeReserve(const TvJob& job) {
  CProjectData* p = project();
  if (!p) return -10;
  TVInfo& info = p->m_status.m_tv;
  const TVReserve* stored = info.GetReserve(job.number - 1);
  // The number alone is not enough: both times must match as well, so a number that has become
  // outdated does not delete another reservation. Only the first 12 characters of the stored times
  // are compared, down to the minute.
  if (!stored || stored->m_start.substr(0, 12) != job.start || stored->m_end.substr(0, 12) != job.end) return -17;
  info.RemoveReserve(job.number - 1);
  p->SetModified(true);
  eventPoster.load()(600);
  return 0;
}

std::int32_t readReserve(const TvJob& job) {
  CProjectData* p = project();
  if (!p || !job.record) return -10;
  const TVReserve* stored = p->m_status.m_tv.GetReserve(job.number - 1);
  if (!stored) return -17;
  TvReservation& r = *job.record;
  r.reservationKind = stored->m_kind;
  r.broadcastKind = stored->m_channelKind;
  r.channel = stored->m_channel;
  // Cleared first because a shorter stored time would leave old units behind. A full time fills
  // all 12 units, so no terminator follows it.
  std::fill(std::begin(r.start), std::end(r.start), 0);
  std::fill(std::begin(r.end), std::end(r.end), 0);
  toUtf16(stored->m_start.substr(0, 12), r.start, 12);
  toUtf16(stored->m_end.substr(0, 12), r.end, 12);
  // A null buffer or an empty stored text gives length 0. Otherwise the title buffer needs room
  // for 255 units and the station buffer for 20, whatever lengths the caller had put in the
  // record.
  r.titleLength = r.title && !stored->m_title.empty() ? toUtf16(stored->m_title, r.title, kTitleUnits) : 0;
  r.stationLength = r.station && !stored->m_station.empty() ? toUtf16(stored->m_station, r.station, kStationUnits) : 0;
  return 0;
}

std::int32_t startJob(std::int32_t (*work)(const TvJob&), TvJob job) {
  // Counted here and not in the thread, so that DevTvWaitForJobs cannot miss a job whose thread
  // has not begun to run.
  ++jobsRunning;
  try {
    std::thread([work, job] {
      std::int32_t result;
      {
        std::lock_guard<std::mutex> lock(jobLock);
        result = work(job);
      }
      // Posted after the lock is released, so a slow poster does not hold up the next job.
      joinPoster.load()(job.target, result);
      --jobsRunning;
    }).detach();
  } catch (...) {
    // No thread was created, so the count is taken back here and no join event will follow.
    --jobsRunning;
    return -99;
  }
  return 0;
}

TvJob jobOf(const TvReservation* request, std::int32_t target) {
  // Value initialization leaves the record pointer null; only RkNxclTvGetReserve fills it in.
  TvJob job{};
  job.target = target;
  if (!request) return job;
  job.number = request->number;
  job.reservationKind = request->reservationKind;
  job.broadcastKind = request->broadcastKind;
  job.channel = request->channel;
  job.start = toSjis(request->start, 12, 12);
  job.end = toSjis(request->end, 12, 12);
  job.title = toSjis(request->title, request->titleLength, kTitleUnits);
  job.station = toSjis(request->station, request->stationLength, kStationUnits);
  return job;
}

// Stands in for the real work when the request is null, so the caller still gets a join event,
// with result -10.
std::int32_t withoutRequest(const TvJob&) { return -10; }

}  // namespace

void DevSetTvPosters(DevTvJoinPoster join, DevTvEventPoster event) {
  joinPoster = join ? join : &DmNotifyTelevisionJoinEvent;
  eventPoster = event ? event : &DmNxclNotifyTelevisionEvent;
}

void DevSetTvTimeState(std::int32_t state) { timeState = state; }

std::int32_t RkNxclTvGetState(std::int32_t kind) {
  CProjectData* p = project();
  std::int32_t capabilities = RkNxclTvGetCapabilities();
  // Each kind has its own capability bit, and kind 1 also needs the TV option: capabilities 5
  // admit kinds 1 and 3 but not 2.
  bool allowed = (kind == 1 && p && p->m_handset.m_optionPack.IsOn(OptionPack::kTv) && (capabilities & 1)) ||
                 (kind == 2 && (capabilities & 2)) || (kind == 3 && (capabilities & 4));
  if (!allowed) return -1;
  if (tvInUse()) return -4;
  switch (p ? p->m_status.m_tv.m_reception : -1) {
    case 0: return -99;
    case 1: return -2;
    case 2: return 0;
    case 3: return -3;
    default: return -1;
  }
}

std::int32_t RkNxclTvGetLastCategory() {
  if (tvInUse()) return -4;
  CProjectData* p = project();
  std::int32_t kind = p ? p->m_status.m_tv.m_channelKind : 0;
  return kind >= 1 && kind <= 3 ? kind : 0;
}

std::int32_t RkNxclTvGetLastChannel() {
  if (tvInUse()) return -4;
  CProjectData* p = project();
  return p ? p->m_status.m_tv.m_channel : 0;
}

std::int32_t RkNxclTvGetAreaInfo() {
  if (tvInUse()) return -4;
  CProjectData* p = project();
  // Packs two numbers into one: prefecture 13 and area 5 give 1305.
  return p ? p->m_status.m_tv.m_prefecture * 100 + p->m_status.m_tv.m_area : 0;
}

std::int32_t RkNxclTvGetCapabilities() {
  CProjectData* p = project();
  return p ? p->m_handset.m_ext.m_tvKinds : 0;
}

std::int32_t RkNxclTvGetReserveCount(std::int32_t kind) {
  if (tvInUse()) return -4;
  CProjectData* p = project();
  return p ? countOfKind(p->m_status.m_tv, kind) : 0;
}

std::int32_t RkNxclTvGetReserveMaxCount(std::int32_t kind) {
  if (tvInUse()) return -4;
  CProjectData* p = project();
  // Only mode 4 divides the list: with m_maxRecordings 3, kind 2 gets kMaxReserves - 3 and the
  // other kinds get 3. The clamp keeps both shares from going negative.
  if (!p || p->m_handset.m_ext.m_tvReservationSupport != 4) return TVInfo::kMaxReserves;
  std::int32_t split = std::clamp(p->m_handset.m_ext.m_maxRecordings, 0, TVInfo::kMaxReserves);
  return kind == 2 ? TVInfo::kMaxReserves - split : split;
}

std::int32_t RkNxclTvGetReserveText1MaxLength() { return kTitleUnits; }
std::int32_t RkNxclTvGetReserveText2MaxLength() { return kStationUnits; }

std::int32_t RkNxclTvAddReserve(const TvReservation* request, std::int32_t joinTarget) {
  if (tvInUse()) return -4;
  return startJob(request ? &addReserve : &withoutRequest, jobOf(request, joinTarget));
}

std::int32_t RkNxclTvRemoveReserve(const TvReservation* request, std::int32_t joinTarget) {
  if (tvInUse()) return -4;
  return startJob(request ? &removeReserve : &withoutRequest, jobOf(request, joinTarget));
}

std::int32_t RkNxclTvGetReserve(TvReservation* record, std::int32_t joinTarget) {
  if (tvInUse()) return -4;
  TvJob job = jobOf(record, joinTarget);
  job.record = record;
  return startJob(record ? &readReserve : &withoutRequest, job);
}

void DevTvWaitForJobs() {
  while (jobsRunning) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace quor
