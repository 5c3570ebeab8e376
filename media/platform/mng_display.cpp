// The MNG player's libmng contexts (see mng_display.h). The frame callback finds its
// display by id under the family lock, so a display closed meanwhile is simply gone.
#include "media/platform/mng_display.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "media/platform/mng_player.h"
#include "media/platform/platform_family.h"

namespace quor::mng {
namespace {

PlayerList<MngDisplay> gDisplays;
std::int32_t gDisplayIds = 0;

}  // namespace

std::recursive_mutex& familyLock() {
  static std::recursive_mutex lock;
  return lock;
}

namespace {

MngDisplay* DisplayOf(mng_handle h) { return static_cast<MngDisplay*>(mng_get_userdata(h)); }

mng_ptr Allocate(mng_size_t size) {
  void* block = PsaiMemoryAlloc(size);
  if (block) std::memset(block, 0, size);
  return block;
}
void Free(mng_ptr block, mng_size_t) {
  if (block) PsaiMemoryFree(block);
}
mng_bool AcceptError(mng_handle, mng_int32, mng_int8, mng_chunkid, mng_uint32, mng_int32, mng_int32, mng_pchar) {
  return MNG_TRUE;
}
mng_bool OpenStream(mng_handle h) {
  MngDisplay* d = DisplayOf(h);
  return d && d->source && memoryStreamOpen(d->source->stream) ? MNG_TRUE : MNG_FALSE;
}
mng_bool CloseStream(mng_handle) { return MNG_TRUE; }
mng_bool ReadData(mng_handle h, mng_ptr buffer, mng_uint32 wanted, mng_uint32p count) {
  *count = 0;
  MngDisplay* d = DisplayOf(h);
  return memoryStreamRead(d && d->source ? d->source->stream : nullptr, buffer, wanted, count) ? MNG_TRUE : MNG_FALSE;
}
mng_uint32 TickCount(mng_handle h) {
  MngDisplay* d = DisplayOf(h);
  if (d && d->measuring) return d->fakeClock;
  std::uint32_t high = 0, low = 0;
  PsaiTimeGetTick(&high, &low);
  if (high || low) return low;
  return static_cast<mng_uint32>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}
mng_bool Refresh(mng_handle, mng_uint32, mng_uint32, mng_uint32, mng_uint32) { return MNG_TRUE; }

mng_bool ProcessHeader(mng_handle h, mng_uint32 width, mng_uint32 height) {
  MngDisplay* d = DisplayOf(h);
  if (!d || width == 0 || height == 0 || width > kMngMaxSide || height > kMngMaxSide) return MNG_FALSE;
  for (RgbImageBuffer*& canvas : d->canvas) {
    rgbImageFree(canvas);
    canvas = rgbImageAllocate(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                              3 * static_cast<std::int32_t>(width), PictureMemory::kPlatform);
    if (!canvas) return MNG_FALSE;
  }
  return mng_set_canvasstyle(h, MNG_CANVAS_RGB8) == MNG_NOERROR ? MNG_TRUE : MNG_FALSE;
}

mng_ptr CanvasLine(mng_handle h, mng_uint32 line) {
  MngDisplay* d = DisplayOf(h);
  RgbImageBuffer* canvas = d ? d->canvas[d->current] : nullptr;
  if (!canvas || line >= static_cast<mng_uint32>(canvas->height)) return MNG_NULL;
  return canvas->pixels + static_cast<std::int64_t>(line) * canvas->stride;
}

void FrameCallback(std::uintptr_t displayId);

mng_bool SetTimer(mng_handle h, mng_uint32 ms) {
  MngDisplay* d = DisplayOf(h);
  if (!d) return MNG_FALSE;
  if (d->measuring) {
    d->lastWanted = ms;
    return MNG_TRUE;
  }
  PsaiTimerId timer = PsaiTimerStart(FrameCallback, ms, static_cast<std::uintptr_t>(d->id));
  if (timer < 0) return MNG_FALSE;
  d->timer = timer;
  d->timerActive = true;
  return MNG_TRUE;
}

}  // namespace

void CloseDisplay(MngDisplay* d) {
  if (!d) return;
  std::lock_guard<std::recursive_mutex> lock(familyLock());
  gDisplays.unlink(d);
  if (d->timerActive) PsaiTimerStop(d->timer);
  if (d->mng) mng_cleanup(&d->mng);
  for (RgbImageBuffer* canvas : d->canvas) rgbImageFree(canvas);
  PsaiMemoryFree(d->frameTimes);
  deletePlayer(d);
}

MngDisplay* OpenDisplay(MngSource* source) {
  MngDisplay* d = newPlayer<MngDisplay>();
  if (!d) return nullptr;
  d->source = source;
  d->mng = mng_initialize(d, Allocate, Free, MNG_NULL);
  bool ready = d->mng && mng_setcb_errorproc(d->mng, AcceptError) == MNG_NOERROR &&
               mng_setcb_openstream(d->mng, OpenStream) == MNG_NOERROR &&
               mng_setcb_closestream(d->mng, CloseStream) == MNG_NOERROR &&
               mng_set_storechunks(d->mng, MNG_FALSE) == MNG_NOERROR &&
               mng_set_bgcolor(d->mng, 0, 0, 0) == MNG_NOERROR && mng_set_usebkgd(d->mng, MNG_TRUE) == MNG_NOERROR &&
               mng_setcb_readdata(d->mng, ReadData) == MNG_NOERROR &&
               mng_setcb_gettickcount(d->mng, TickCount) == MNG_NOERROR &&
               mng_setcb_settimer(d->mng, SetTimer) == MNG_NOERROR &&
               mng_setcb_processheader(d->mng, ProcessHeader) == MNG_NOERROR &&
               mng_setcb_getcanvasline(d->mng, CanvasLine) == MNG_NOERROR &&
               mng_setcb_refresh(d->mng, Refresh) == MNG_NOERROR;
  if (!ready) {
    if (d->mng) mng_cleanup(&d->mng);
    deletePlayer(d);
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> lock(familyLock());
  d->id = ++gDisplayIds;
  gDisplays.append(d);
  return d;
}

// The frame index of a play time: the last frame at or after its end, else the first
// entry later than the time, minus one.
std::int32_t FrameAt(const MngDisplay* d, std::int64_t ms) {
  std::int32_t n = d->frameCount;
  if (n <= 0 || !d->frameTimes) return -1;
  if (ms >= d->frameTimes[n - 1]) return n - 1;
  for (std::int32_t i = 0; i < n; ++i)
    if (ms < d->frameTimes[i]) return i - 1;
  return n - 1;
}

namespace {

// libmng has composed a frame into the current canvas: it is shown now, and the other
// canvas, a copy of it, takes the next one (libmng composes over the last frame).
void ShowComposed(MngDisplay* d) {
  if (d->measuring) return;
  RgbImageBuffer* shown = d->canvas[d->current];
  if (d->source && d->source->draw) d->source->draw(shown, d->source);
  d->current ^= 1;
  RgbImageBuffer* next = d->canvas[d->current];
  if (shown && next) std::memcpy(next->pixels, shown->pixels, static_cast<std::size_t>(shown->stride) * shown->height);
}

}  // namespace

void AwaitEndOfPass(MngDisplay* d);

// Runs libmng's display until it waits for a timer: the first run after a reset starts
// it, later ones resume it. libmng cannot start a display twice, so going back to the
// start resets it. A display resumed after the times of its remaining frames have gone
// by (frozen a while, frames of a millisecond) runs to the end of the pass at once: its
// last frame shows, and the pass ends after that frame's time.
std::int32_t DisplayStep(MngDisplay* d) {
  mng_retcode r = d->begun ? mng_display_resume(d->mng) : mng_display(d->mng);
  bool ranOut = d->begun && r == MNG_NOERROR;
  if (r != MNG_NEEDTIMERWAIT && !ranOut && (d->begun || r != MNG_NOERROR)) return -1;
  d->begun = true;
  d->started = true;
  ShowComposed(d);
  if (ranOut) {
    d->frame = d->frameCount - 1;
    AwaitEndOfPass(d);
  }
  return 0;
}

std::int32_t Freeze(MngDisplay* d) {
  if (d->timerActive) {
    d->timerActive = false;
    PsaiTimerStop(d->timer);
  }
  // A display that has run to its end has nothing to freeze.
  if (!d->begun || !mng_status_running(d->mng)) return 0;
  return mng_display_freeze(d->mng) == MNG_NOERROR ? 0 : -1;
}

// Back to the start, then (for a later time) a dry run up to the frame that shows then.
std::int32_t GoToTime(MngDisplay* d, std::uint32_t ms) {
  if (d->timerActive) {
    d->timerActive = false;
    PsaiTimerStop(d->timer);
  }
  if (d->begun && mng_display_reset(d->mng) != MNG_NOERROR) return -1;
  d->begun = false;
  d->started = false;
  d->frame = FrameAt(d, ms);
  if (d->frame < 0) d->frame = 0;
  if (ms == 0 || d->frame == 0) return 0;
  d->measuring = true;
  d->fakeClock = 0;
  mng_retcode r = mng_display(d->mng);
  for (std::int32_t i = 0; i < d->frame && r == MNG_NEEDTIMERWAIT; ++i) {
    d->fakeClock += d->lastWanted;
    r = mng_display_resume(d->mng);
  }
  d->measuring = false;
  d->begun = true;
  return r == MNG_NEEDTIMERWAIT || r == MNG_NOERROR ? 0 : -1;
}

// Reads the animation, then measures it by a dry run of the display on a clock of its
// own: each frame starts when the one before has waited the delay it asked for. The
// last frame, for which libmng asks no real delay, lasts the delay a repeating TERM put
// after it, else as long as the one before it.
std::int32_t ReadAndMeasure(MngDisplay* d) {
  if (mng_read(d->mng) != MNG_NOERROR) return -1;
  if (!d->canvas[0] || !d->canvas[1]) return -1;
  std::memcpy(d->canvas[1]->pixels, d->canvas[0]->pixels,
              static_cast<std::size_t>(d->canvas[0]->stride) * d->canvas[0]->height);
  d->frameTimes = static_cast<std::int32_t*>(Allocate(sizeof(std::int32_t) * kMngMaxFrames));
  if (!d->frameTimes) return -1;
  d->measuring = true;
  d->fakeClock = 0;
  std::int32_t n = 0;
  std::uint32_t previousDelay = 0, time = 0;
  mng_retcode r = mng_display(d->mng);
  while ((r == MNG_NEEDTIMERWAIT || r == MNG_NOERROR) && n < kMngMaxFrames) {
    d->frameTimes[n++] = static_cast<std::int32_t>(time);
    if (r == MNG_NOERROR) break;
    std::uint32_t delay = d->lastWanted;
    r = mng_display_resume(d->mng);
    if (r == MNG_NOERROR) {
      d->lastWanted = delay;
      break;
    }
    previousDelay = delay;
    time += delay;
    d->fakeClock += delay;
    if (time > 0x7FFFFFF) break;
  }
  d->measuring = false;
  if (n == 0 || (r != MNG_NOERROR && r != MNG_NEEDTIMERWAIT) || n >= kMngMaxFrames) return -1;
  d->frameCount = n;
  std::uint32_t last = d->lastWanted >= 10 ? d->lastWanted : previousDelay;
  if (d->source && d->source->lastFrameMs > 0) last = static_cast<std::uint32_t>(d->source->lastFrameMs);
  d->lastFrameMs = static_cast<std::int32_t>(last > 0 ? last : 100);
  mng_display_reset(d->mng);
  d->begun = false;
  d->started = false;
  d->frame = 0;
  return 0;
}

std::int32_t PlayTimeMs(const MngDisplay* d) { return d->frameTimes[d->frameCount - 1] + d->lastFrameMs; }

RgbImageBuffer* LastShown(const MngDisplay* d) { return d->canvas[d->current ^ 1]; }

std::int32_t CurrentMicros(const MngDisplay* d) {
  std::int32_t frame = std::clamp(d->frame, 0, d->frameCount - 1);
  return d->frameTimes[frame] * 1000;
}

namespace {

// The display a timer of it fired for, its timer no longer active; null when the display
// is gone. Under the family lock.
MngDisplay* TimerFired(std::uintptr_t displayId) {
  MngDisplay* d = gDisplays.find(static_cast<std::int32_t>(displayId));
  if (d) d->timerActive = false;
  return d;
}

void EndPass(MngDisplay* d) {
  if (d->source && d->source->endOfPass && d->source->owner) d->source->endOfPass(d->source->owner);
}

void EndOfPassCallback(std::uintptr_t displayId) {
  std::lock_guard<std::recursive_mutex> lock(familyLock());
  if (MngDisplay* d = TimerFired(displayId)) EndPass(d);
}

}  // namespace

// libmng's display has run to the end of the pass: the pass ends once the last frame
// has been shown its time.
void AwaitEndOfPass(MngDisplay* d) {
  PsaiTimerId timer =
      PsaiTimerStart(EndOfPassCallback, static_cast<std::uint32_t>(d->lastFrameMs), static_cast<std::uintptr_t>(d->id));
  if (timer < 0) {
    EndPass(d);
    return;
  }
  d->timer = timer;
  d->timerActive = true;
}

namespace {

void FrameCallback(std::uintptr_t displayId) {
  std::lock_guard<std::recursive_mutex> lock(familyLock());
  MngDisplay* d = TimerFired(displayId);
  if (!d) return;
  mng_retcode r = mng_display_resume(d->mng);
  if (r == MNG_NEEDTIMERWAIT) {
    ++d->frame;
    ShowComposed(d);
    return;
  }
  AwaitEndOfPass(d);
}

}  // namespace

// Whether libmng's display ran to the end of its pass before it was frozen: its last
// frame was shown, but the end of the pass had not come yet.
bool PassRunOut(MngDisplay* d) { return d->begun && !mng_status_running(d->mng); }

// Runs a frozen display on from where it stood; one frozen between its last frame and
// the end of its pass shows that frame its time again, then ends the pass.
std::int32_t RunOn(MngDisplay* d) {
  if (!PassRunOut(d)) return DisplayStep(d);
  AwaitEndOfPass(d);
  return 0;
}

}  // namespace quor::mng
