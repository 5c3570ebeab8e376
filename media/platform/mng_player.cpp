// The MNG animation player (see mng_player.h). One family lock serialises every libmng
// call, whether from the VM thread (start, stop, seek, snapshot) or from the platform
// timer thread (the frame callback resumes the display), the display list and every
// drawing; the frame callback finds its display by id under that lock, so a display
// closed meanwhile is simply gone.
#include "media/platform/mng_player.h"

#include "media/platform/libmng_api.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include <zlib.h>

#include "interp/charset/work_buffer.h"
#include "media/platform/platform_family.h"
#include "media/platform/snapshot_encoding.h"
#include "media/registry/media_registry.h"

namespace quor {
namespace {

// PlayOnePassOnly starts its chunk walk right after these eight bytes, and mngProbe accepts data
// on them alone.
constexpr std::uint8_t kMngSignature[8] = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::int32_t kEventFailed = -1;

QUOR_MEDIA_TEXT(kVideoMng, "video/mng")

struct MngPlayer;

// The content one or more displays read from. A display only points at its source, so each display
// over it must be closed before FreeSource runs. SetData fills the owner fields; sources made for
// a check or for mngMeasure leave them empty and so raise no events.
struct MngSource {
  MemoryStream* stream = nullptr;
  std::uint8_t* bytes = nullptr;  // the stream's own copy of the content
  void (*endOfPass)(MngPlayer*) = nullptr;
  MngPlayer* owner = nullptr;
  // DrawCanvas looks the player up by this id instead of following the owner pointer, so a player
  // no longer listed draws nothing.
  std::int32_t ownerId = 0;
  std::int32_t lastFrameMs = -1;  // the delay a repeating TERM puts after the last frame
};

// One libmng context and its playing state. It starts in measuring mode, is switched to the real
// clock at the end of ReadAndMeasure, and goes back to measuring only for the length of a seek's
// dry run in GoToTime.
struct MngDisplay {
  MngDisplay* link = nullptr;
  std::int32_t id = 0;
  mng_handle mng = MNG_NULL;
  MngSource* source = nullptr;
  // True while a one-shot timer is pending. The callbacks clear it as soon as they run, so Freeze,
  // GoToTime and CloseDisplay stop only a timer that has not fired.
  bool timerActive = false;
  // Cleared by each reset and set by DisplayStep only. After a seek by dry run begun is true while
  // this is still false, and that is how Restart tells a first step from a later one.
  bool started = false;
  bool measuring = true;  // a dry run: a clock of its own and no timers
  bool begun = false;     // libmng's display has run since the last reset
  std::uint32_t fakeClock = 0;
  std::uint32_t lastWanted = 0;  // the delay the dry run's last frame asked for
  std::int32_t lastFrameMs = 0;
  std::int32_t frame = 0;
  std::int32_t frameCount = 0;
  // The start of each frame in ms, counted from the start of the pass; the first entry is 0. It
  // has room for kMngMaxFrames entries, of which frameCount are filled.
  std::int32_t* frameTimes = nullptr;
  // Holds either the frame timer or the end-of-pass timer. The second is started only when libmng
  // has asked for no further frame, so one field is enough.
  PsaiTimerId timer = -1;
  // The index of the canvas libmng composes into; the other one holds the frame shown last.
  std::int32_t current = 0;
  RgbImageBuffer* canvas[2] = {nullptr, nullptr};
};

// A player as the handler table knows it by id. CheckOpen also lists one, without a display, to
// keep the checked content and its size until CheckClose.
struct MngPlayer {
  MngPlayer* link = nullptr;
  std::int32_t id = 0;
  std::int32_t state = kMediaNoData;
  MngDisplay* display = nullptr;
  MngSource source;
  PreviewValues preview;
  std::int32_t width = 0, height = 0;
  // In microseconds, unlike the display's frame times; -1 until SetData has measured the content.
  std::int32_t duration = -1;
  // The passes still to play, the running one included; 0 repeats without end. EndOfPass counts it
  // down, so Resume carries on with what is left.
  std::int32_t repeat = 0;
  // Set at the end of each pass. It makes the next Start rewind first, because a display that has
  // run out cannot simply be resumed.
  bool ended = false;
  std::int32_t frameCount = 0;
  std::int32_t encoding = kSnapshotNone;
  RgbImageBuffer* captured = nullptr;
  std::uint8_t* encoded = nullptr;
  std::int32_t encodedLength = 0;
  // The state Suspend found, kept for Resume; -1 when there is none.
  std::int32_t remembered = -1;
};

// Recursive because locked functions call each other: Destroy calls Stop, and FrameCallback
// reaches DrawCanvas, which locks again.
std::recursive_mutex gLock;
PlayerList<MngPlayer> gPlayers;
TwoStepIds gIds;
PlayerList<MngDisplay> gDisplays;
// Display ids are counted up and not handed out again on close, so a late timer callback does not
// match a newer display.
std::int32_t gDisplayIds = 0;

MngDisplay* DisplayOf(mng_handle h) { return static_cast<MngDisplay*>(mng_get_userdata(h)); }

// libmng expects zeroed memory from its allocator, so the block is cleared here. ReadAndMeasure
// uses it for the frame table too.
mng_ptr Allocate(mng_size_t size) {
  void* block = PsaiMemoryAlloc(size);
  if (block) std::memset(block, 0, size);
  return block;
}
void Free(mng_ptr block, mng_size_t) {
  if (block) PsaiMemoryFree(block);
}
// Errors are noticed through the return codes of the libmng calls, which the callers check; this
// callback only acknowledges them.
mng_bool AcceptError(mng_handle, mng_int32, mng_int8, mng_chunkid, mng_uint32, mng_int32, mng_int32, mng_pchar) {
  return MNG_TRUE;
}
mng_bool OpenStream(mng_handle h) {
  MngDisplay* d = DisplayOf(h);
  return d && d->source && memoryStreamOpen(d->source->stream) ? MNG_TRUE : MNG_FALSE;
}
// The stream belongs to the MngSource and other displays may read it again, so nothing is released
// here.
mng_bool CloseStream(mng_handle) { return MNG_TRUE; }
mng_bool ReadData(mng_handle h, mng_ptr buffer, mng_uint32 wanted, mng_uint32p count) {
  *count = 0;
  MngDisplay* d = DisplayOf(h);
  return memoryStreamRead(d && d->source ? d->source->stream : nullptr, buffer, wanted, count) ? MNG_TRUE : MNG_FALSE;
}
// During a dry run libmng sees only the fake clock, so a long animation is measured without
// waiting. Otherwise it gets the low 32 bits of the platform tick, or of the steady clock when the
// platform reports zero in both halves.
mng_uint32 TickCount(mng_handle h) {
  MngDisplay* d = DisplayOf(h);
  if (d && d->measuring) return d->fakeClock;
  std::uint32_t high = 0, low = 0;
  PsaiTimeGetTick(&high, &low);
  if (high || low) return low;
  return static_cast<mng_uint32>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}
// Nothing is drawn from here: ShowComposed draws the whole canvas once libmng has returned from
// the step.
mng_bool Refresh(mng_handle, mng_uint32, mng_uint32, mng_uint32, mng_uint32) { return MNG_TRUE; }

// Called by libmng from within mng_read when it meets the header. Both canvases are made here, so
// the size is checked before it is narrowed to signed values and multiplied by three. Answering
// MNG_FALSE makes the read fail.
mng_bool ProcessHeader(mng_handle h, mng_uint32 width, mng_uint32 height) {
  MngDisplay* d = DisplayOf(h);
  if (!d || width == 0 || height == 0 || width > kMngMaxSide || height > kMngMaxSide) return MNG_FALSE;
  for (RgbImageBuffer*& canvas : d->canvas) {
    // Frees what an earlier header left, so a second header does not leak canvases.
    rgbImageFree(canvas);
    canvas = rgbImageAllocate(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                              3 * static_cast<std::int32_t>(width), PictureMemory::kPlatform);
    if (!canvas) return MNG_FALSE;
  }
  // The style must match the canvases' stride: three bytes a pixel with no padding between rows.
  return mng_set_canvasstyle(h, MNG_CANVAS_RGB8) == MNG_NOERROR ? MNG_TRUE : MNG_FALSE;
}

// libmng writes its pixels straight through this pointer. During a dry run current does not
// change, so the frames are all composed into the same canvas.
mng_ptr CanvasLine(mng_handle h, mng_uint32 line) {
  MngDisplay* d = DisplayOf(h);
  RgbImageBuffer* canvas = d ? d->canvas[d->current] : nullptr;
  if (!canvas || line >= static_cast<mng_uint32>(canvas->height)) return MNG_NULL;
  return canvas->pixels + static_cast<std::int64_t>(line) * canvas->stride;
}

void FrameCallback(std::uintptr_t displayId);

// libmng calls this from within a display or resume call to ask for its next turn. A dry run only
// notes the delay, and the caller advances the fake clock by it.
mng_bool SetTimer(mng_handle h, mng_uint32 ms) {
  MngDisplay* d = DisplayOf(h);
  if (!d) return MNG_FALSE;
  if (d->measuring) {
    d->lastWanted = ms;
    return MNG_TRUE;
  }
  // The timer carries the id, not the pointer, so a callback arriving after CloseDisplay finds
  // nothing instead of a freed display.
  PsaiTimerId timer = PsaiTimerStart(FrameCallback, ms, static_cast<std::uintptr_t>(d->id));
  if (timer < 0) return MNG_FALSE;
  // Stored after the timer has started, which is in order even for a very short delay: the caller
  // holds the family lock, and the callback must take it before it can touch the display.
  d->timer = timer;
  d->timerActive = true;
  return MNG_TRUE;
}

void CloseDisplay(MngDisplay* d) {
  if (!d) return;
  std::lock_guard<std::recursive_mutex> lock(gLock);
  // Unlinked first, so that a callback already waiting for the lock no longer finds the display
  // once it gets it.
  gDisplays.unlink(d);
  if (d->timerActive) PsaiTimerStop(d->timer);
  // libmng goes before the canvases, since it writes into them through CanvasLine. The source is
  // left alone, as the display does not own it.
  if (d->mng) mng_cleanup(&d->mng);
  for (RgbImageBuffer* canvas : d->canvas) rgbImageFree(canvas);
  PsaiMemoryFree(d->frameTimes);
  deletePlayer(d);
}

MngDisplay* OpenDisplay(MngSource* source) {
  // The display becomes libmng's user data, through which DisplayOf finds it again in the
  // callbacks. It is listed only when every setting has been accepted, so a refused one needs no
  // unlinking.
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
  std::lock_guard<std::recursive_mutex> lock(gLock);
  d->id = ++gDisplayIds;
  gDisplays.append(d);
  return d;
}

// The frame index of a play time: the last frame at or after its end, else the first
// entry later than the time, minus one.
std::int32_t FrameAt(const MngDisplay* d, std::int64_t ms) {
  std::int32_t n = d->frameCount;
  if (n <= 0 || !d->frameTimes) return -1;
  // With frame times 0, 100 and 250, a time of 120 gives frame 1, since 250 is the first later
  // entry, and 250 or more gives frame 2. A negative time gives -1, which GoToTime turns into 0.
  if (ms >= d->frameTimes[n - 1]) return n - 1;
  for (std::int32_t i = 0; i < n; ++i)
    if (ms < d->frameTimes[i]) return i - 1;
  return n - 1;
}

void DrawCanvas(const RgbImageBuffer* canvas, const MngSource* source);

// libmng has composed a frame into the current canvas: it is shown now, and the other
// canvas, a copy of it, takes the next one (libmng composes over the last frame).
void ShowComposed(MngDisplay* d) {
  if (d->measuring) return;
  RgbImageBuffer* shown = d->canvas[d->current];
  DrawCanvas(shown, d->source);
  // Flipping the index makes LastShown point at the canvas just drawn.
  d->current ^= 1;
  RgbImageBuffer* next = d->canvas[d->current];
  if (shown && next) std::memcpy(next->pixels, shown->pixels, static_cast<std::size_t>(shown->stride) * shown->height);
}

// Runs libmng's display until it waits for a timer: the first run after a reset starts
// it, later ones resume it. libmng cannot start a display twice, so going back to the
// start resets it.
std::int32_t DisplayStep(MngDisplay* d) {
  mng_retcode r = d->begun ? mng_display_resume(d->mng) : mng_display(d->mng);
  // A first run may also end with MNG_NOERROR, as a still image does that asks for no timer. A
  // resume must end waiting for a timer: anything else means there was no further frame to show.
  if (r != MNG_NEEDTIMERWAIT && (d->begun || r != MNG_NOERROR)) return -1;
  d->begun = true;
  d->started = true;
  ShowComposed(d);
  return 0;
}

std::int32_t Freeze(MngDisplay* d) {
  if (d->timerActive) {
    // Once the timer is stopped no callback resumes libmng, so the animation stands still until
    // the next DisplayStep.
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
  // With begun cleared, the next DisplayStep calls mng_display rather than resume, as libmng needs
  // after a reset.
  d->begun = false;
  d->started = false;
  d->frame = FrameAt(d, ms);
  if (d->frame < 0) d->frame = 0;
  // For the first frame the reset is enough; the next DisplayStep composes it.
  if (ms == 0 || d->frame == 0) return 0;
  // From here SetTimer only records delays, so the frames passed over start no timers.
  d->measuring = true;
  d->fakeClock = 0;
  mng_retcode r = mng_display(d->mng);
  // mng_display composes frame 0 and each resume one more, so frame 2 takes two resumes. With
  // delays of 100 and 150 ms the fake clock goes to 100 and then to 250.
  for (std::int32_t i = 0; i < d->frame && r == MNG_NEEDTIMERWAIT; ++i) {
    d->fakeClock += d->lastWanted;
    r = mng_display_resume(d->mng);
  }
  d->measuring = false;
  // libmng now stands in the middle of the pass, so the next DisplayStep must resume it instead of
  // starting it.
  d->begun = true;
  return r == MNG_NEEDTIMERWAIT || r == MNG_NOERROR ? 0 : -1;
}

// Reads the animation, then measures it by a dry run of the display on a clock of its
// own: each frame starts when the one before has waited the delay it asked for. The
// last frame, for which libmng asks no real delay, lasts the delay a repeating TERM put
// after it, else as long as the one before it.
std::int32_t ReadAndMeasure(MngDisplay* d) {
  if (mng_read(d->mng) != MNG_NOERROR) return -1;
  // mng_read can succeed without a header having been processed, and then there are no canvases to
  // play into.
  if (!d->canvas[0] || !d->canvas[1]) return -1;
  // Both canvases start out alike, so LastShown has a defined picture even before the first frame
  // is drawn.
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
    // The frame just composed starts at the sum of the delays before it: delays of 100 and 150 ms
    // give entries 0, 100 and 250.
    d->frameTimes[n++] = static_cast<std::int32_t>(time);
    if (r == MNG_NOERROR) break;
    std::uint32_t delay = d->lastWanted;
    r = mng_display_resume(d->mng);
    if (r == MNG_NOERROR) {
      // The resume that ended the display may have overwritten lastWanted, so the delay asked for
      // by the last listed frame is put back for the computation below.
      d->lastWanted = delay;
      break;
    }
    previousDelay = delay;
    time += delay;
    d->fakeClock += delay;
    // Stops at about 37 hours, keeping the times within 32 bits. The frames listed so far are kept
    // and the animation counts as measured.
    if (time > 0x7FFFFFF) break;
  }
  d->measuring = false;
  // A full table counts as a failure, because the loop stopped at its limit and not at the end of
  // the animation.
  if (n == 0 || (r != MNG_NOERROR && r != MNG_NEEDTIMERWAIT) || n >= kMngMaxFrames) return -1;
  d->frameCount = n;
  // A delay under 10 ms is taken as no real one. If the frames asked for 100, 150 and 1 ms, the
  // last one starts at 250 and lasts 150, so a pass takes 400 ms. A single still image without any
  // delay lasts 100 ms.
  std::uint32_t last = d->lastWanted >= 10 ? d->lastWanted : previousDelay;
  if (d->source && d->source->lastFrameMs > 0) last = static_cast<std::uint32_t>(d->source->lastFrameMs);
  d->lastFrameMs = static_cast<std::int32_t>(last > 0 ? last : 100);
  // The dry run has used up the display, so it is reset for the first real DisplayStep.
  mng_display_reset(d->mng);
  d->begun = false;
  d->started = false;
  d->frame = 0;
  return 0;
}

// Needs a measured display, as it reads the last entry of the frame table.
std::int32_t PlayTimeMs(const MngDisplay* d) { return d->frameTimes[d->frameCount - 1] + d->lastFrameMs; }

RgbImageBuffer* LastShown(const MngDisplay* d) { return d->canvas[d->current ^ 1]; }

void DrawCanvas(const RgbImageBuffer* canvas, const MngSource* source) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngPlayer* p = gPlayers.find(source->ownerId);
  // Frames are drawn while updating is switched on or for a single Repaint. A repaint draws into
  // its own target and leaves out the push to the LCD.
  if (!p || !canvas || !(p->preview.update || p->preview.repaint)) return;
  RgbRows rows{canvas->pixels, canvas->stride};
  previewDraw(previewTarget(p->preview.repaint), p->preview.geometry,
              {&rows, canvas->width, canvas->height, rgbRowsPixel, PreviewRounding::kTowardZero});
  if (!p->preview.repaint) previewPushToLcd();
}

void PostEvent(MngPlayer* p, std::int32_t code, std::int32_t value) {
  std::int32_t event[5] = {p->id, kMediaMng, code, 0, value};
  DmmNotifyMediaEvent(event);
}

// The start of the current frame, not the exact position within it. It needs a measured display:
// with no frames the clamp would have an empty range.
std::int32_t CurrentMicros(const MngDisplay* d) {
  std::int32_t frame = std::clamp(d->frame, 0, d->frameCount - 1);
  return d->frameTimes[frame] * 1000;
}

// Runs under the family lock, called from a timer callback. With a repeat of 3, the first two
// passes count it down to 2 and 1 and begin again, and the third ends the playback. A repeat of 0
// is not counted and goes on.
void EndOfPass(MngPlayer* p) {
  MngDisplay* d = p->display;
  if (!d) return;
  // Taken before the rewind, because GoToTime sets the frame back to 0 and the event must report
  // where the pass ended.
  std::int32_t value = CurrentMicros(d);
  p->ended = true;
  if (p->repeat <= 1 && p->repeat != 0) {
    p->state = kMediaPrefetched;
    PostEvent(p, kMediaEventEnd, value);
    return;
  }
  if (p->repeat > 1) --p->repeat;
  if (GoToTime(d, 0) == 0 && DisplayStep(d) == 0) {
    d->frame = 0;
    PostEvent(p, kMediaEventPass, value);
  } else {
    PostEvent(p, kEventFailed, value);
    p->state = kMediaUnknownPlayer;
  }
}

void EndOfPassCallback(std::uintptr_t displayId) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngDisplay* d = gDisplays.find(static_cast<std::int32_t>(displayId));
  if (!d) return;
  d->timerActive = false;
  if (d->source && d->source->endOfPass && d->source->owner) d->source->endOfPass(d->source->owner);
}

void FrameCallback(std::uintptr_t displayId) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngDisplay* d = gDisplays.find(static_cast<std::int32_t>(displayId));
  if (!d) return;
  // Cleared before the resume, since the resume may call SetTimer, which sets it again for the
  // next frame; clearing it afterwards would hide that new timer from Freeze and CloseDisplay.
  d->timerActive = false;
  mng_retcode r = mng_display_resume(d->mng);
  if (r == MNG_NEEDTIMERWAIT) {
    ++d->frame;
    ShowComposed(d);
    return;
  }
  // The pass has ended (or failed) once the last frame has been shown its time.
  PsaiTimerId timer = PsaiTimerStart(EndOfPassCallback, static_cast<std::uint32_t>(d->lastFrameMs), displayId);
  if (timer >= 0) {
    d->timer = timer;
    d->timerActive = true;
  } else if (d->source && d->source->endOfPass && d->source->owner) {
    d->source->endOfPass(d->source->owner);
  }
}

MngPlayer* Find(std::int32_t id) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  return gPlayers.find(id);
}

// Both pointers are cleared, so it may run again on an empty source, as it does when MakeSource
// fills a new one.
void FreeSource(MngSource* source) {
  memoryStreamFree(source->stream);
  source->stream = nullptr;
  PsaiMemoryFree(source->bytes);
  source->bytes = nullptr;
}

std::uint32_t ReadBig32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The player repeats the animation itself, as often as the application asks. A TERM
// chunk that tells libmng to repeat it (ImageMagick writes one that repeats for ever)
// would keep libmng's display from ever ending a pass, so the copy's TERM asks libmng
// to show the last frame instead; the chunk's CRC is made anew. The delay that TERM put
// between passes (ImageMagick's last frame time) is the last frame's time: that many
// ticks of the MHDR's rate, in ms, or -1 when there is none. A walk that meets a length
// running past the data stops: libmng judges such data itself.
std::int32_t PlayOnePassOnly(std::uint8_t* bytes, std::int32_t length) {
  constexpr std::uint8_t kRepeat = 3, kShowLastFrame = 0;
  constexpr std::size_t kTermWithDelay = 10;
  std::size_t size = static_cast<std::size_t>(length);
  std::uint32_t ticksPerSecond = 0;
  // A chunk takes 12 bytes besides its data: length, kind and CRC, four each. The caller
  // guarantees at least the eight signature bytes, so the unsigned subtraction cannot wrap.
  for (std::size_t at = sizeof kMngSignature; size - at >= 12;) {
    std::size_t dataLength = ReadBig32(bytes + at);
    // Compared by subtraction, not by adding to the position, so a huge length cannot overflow; it
    // also keeps the position within the data.
    if (dataLength > size - at - 12) return -1;
    std::uint8_t* kind = bytes + at + 4;
    std::uint8_t* data = kind + 4;
    if (std::memcmp(kind, "MEND", 4) == 0) return -1;
    if (std::memcmp(kind, "MHDR", 4) == 0 && dataLength >= 12) ticksPerSecond = ReadBig32(data + 8);
    if (std::memcmp(kind, "TERM", 4) == 0 && dataLength >= 1 && data[0] == kRepeat) {
      data[0] = kShowLastFrame;
      // The CRC covers the kind and the data but not the length field, and is stored big-endian.
      // It is redone even when no usable delay follows.
      std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, kind, static_cast<uInt>(4 + dataLength)));
      std::uint8_t* out = data + dataLength;
      for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
      if (dataLength < kTermWithDelay || ticksPerSecond == 0) return -1;
      // A delay of 50 ticks at 100 ticks a second gives 500 ms. The product is formed in 64 bits,
      // since a 32-bit delay times 1000 would not fit in 32.
      std::int64_t ms = std::int64_t{ReadBig32(data + 2)} * 1000 / ticksPerSecond;
      return ms > 0 ? static_cast<std::int32_t>(std::min<std::int64_t>(ms, 0x7FFFFFF)) : -1;
    }
    at += 12 + dataLength;
  }
  return -1;
}

// The content is copied: Java's array is pinned only while set data runs.
bool MakeSource(MngSource* source, const std::uint8_t* data, std::int32_t length) {
  FreeSource(source);
  if (!data || length <= 0) return false;
  source->bytes = static_cast<std::uint8_t*>(PsaiMemoryAlloc(static_cast<std::size_t>(length)));
  if (!source->bytes) return false;
  std::memcpy(source->bytes, data, static_cast<std::size_t>(length));
  source->lastFrameMs = -1;
  if (length >= 8 && std::memcmp(data, kMngSignature, 8) == 0)
    source->lastFrameMs = PlayOnePassOnly(source->bytes, length);
  source->stream = memoryStreamCreate(source->bytes, length, nullptr, 0);
  if (!source->stream) FreeSource(source);
  return source->stream != nullptr;
}

// A second context over the same source: the animation's size.
std::int32_t MeasureSize(MngSource* source, std::int32_t* width, std::int32_t* height) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngDisplay* d = OpenDisplay(source);
  if (!d) return -1;
  std::int32_t result = ReadAndMeasure(d);
  RgbImageBuffer* canvas = d->canvas[d->current];
  *width = result == 0 && canvas ? canvas->width : 0;
  *height = result == 0 && canvas ? canvas->height : 0;
  CloseDisplay(d);
  return result;
}

std::int32_t ContentType(const std::uint16_t** text) { return mediaTextAnswer(kVideoMng, text); }

std::int32_t CheckOpen(const std::uint8_t* data, std::int32_t length) {
  MngPlayer* p = newPlayer<MngPlayer>();
  if (!p) return 0;
  if (!MakeSource(&p->source, data, length)) {
    deletePlayer(p);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> lock(gLock);
  p->id = gIds.take();
  gPlayers.append(p);
  gIds.afterListing();
  std::int32_t width = 0, height = 0;
  std::int32_t result = MeasureSize(&p->source, &width, &height);
  if (result == 0 && width * height != 0) {
    p->width = width;
    p->height = height;
    // The offset keeps check ids apart from player ids; MediaSize accepts both kinds, and Duration
    // answers unknown for a check id.
    return p->id + kCheckIdBase;
  }
  gPlayers.unlink(p);
  FreeSource(&p->source);
  deletePlayer(p);
  return result < 0 ? result : 0;
}

std::int32_t Check(std::int32_t checkId, std::int32_t*) { return Find(checkId - kCheckIdBase) ? 0 : -1; }

std::int32_t CheckClose(std::int32_t checkId) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngPlayer* p = gPlayers.find(checkId - kCheckIdBase);
  if (!p) return -1;
  FreeSource(&p->source);
  gPlayers.unlink(p);
  deletePlayer(p);
  return 0;
}

std::int32_t MediaSize(std::int32_t checkId, std::int32_t* width, std::int32_t* height) {
  MngPlayer* p = Find(checkId >= kCheckIdBase ? checkId - kCheckIdBase : checkId);
  if (!p) return -1;
  *width = p->width;
  *height = p->height;
  return 0;
}

std::int32_t Create() {
  MngPlayer* p = newPlayer<MngPlayer>();
  if (!p) return -1;
  std::lock_guard<std::recursive_mutex> lock(gLock);
  p->id = gIds.take();
  gPlayers.append(p);
  gIds.afterListing();
  return p->id;
}

std::int32_t Stop(std::int32_t id);

void FreeSnapshot(MngPlayer* p) {
  freeWorkBuffer(p->encoded);
  p->encoded = nullptr;
  p->encodedLength = 0;
  rgbImageFree(p->captured);
  p->captured = nullptr;
}

// Every context is closed here, whatever the state: nothing else would free it.
std::int32_t Destroy(std::int32_t id) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngPlayer* p = gPlayers.find(id);
  if (!p) return -1;
  // Stop can fail when libmng refuses to freeze, so its result is passed over and the state set
  // regardless; CloseDisplay stops a pending timer in any case.
  if (p->state == kMediaStarted || p->state == kMediaPaused) {
    Stop(id);
    p->state = kMediaDataSet;
  }
  CloseDisplay(p->display);
  p->display = nullptr;
  FreeSource(&p->source);
  FreeSnapshot(p);
  gPlayers.unlink(p);
  deletePlayer(p);
  return 0;
}

// Does all the reading and measuring, so Load and Unload merely change the state. The old display
// is closed before its source is replaced. A failure leaves the player without display or content
// but does not change its state.
std::int32_t SetData(std::int32_t id, const std::uint8_t* data, std::int32_t length, std::int32_t) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngPlayer* p = gPlayers.find(id);
  if (!p) return -1;
  CloseDisplay(p->display);
  p->display = nullptr;
  if (!data) {
    FreeSource(&p->source);
    p->state = kMediaNoData;
    return 0;
  }
  if (!MakeSource(&p->source, data, length)) return -1;
  p->source.endOfPass = EndOfPass;
  p->source.owner = p;
  p->source.ownerId = p->id;
  std::int32_t result = -1;
  MngDisplay* d = OpenDisplay(&p->source);
  // The two contexts share one stream but do not mix their reads: each reads everything within its
  // own mng_read, and the measuring one is closed before the other begins.
  if (d && MeasureSize(&p->source, &p->width, &p->height) == 0 && ReadAndMeasure(d) == 0) result = 0;
  if (result != 0) {
    CloseDisplay(d);
    FreeSource(&p->source);
    return -1;
  }
  p->display = d;
  // The product is formed in 64 bits and capped, since anything over about 35 minutes in
  // microseconds exceeds a signed 32-bit value.
  p->duration = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{PlayTimeMs(d)} * 1000, 0x7FFFFFFF));
  p->frameCount = d->frameCount;
  p->ended = false;
  p->state = kMediaDataSet;
  return 0;
}

std::int32_t Load(std::int32_t id) {
  MngPlayer* p = Find(id);
  if (!p) return -1;
  p->state = kMediaPrefetched;
  return 0;
}

std::int32_t Start(std::int32_t id, std::int32_t repeat) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngPlayer* p = gPlayers.find(id);
  if (!p || !p->display) return -1;
  if (p->ended) GoToTime(p->display, 0);
  p->repeat = repeat;
  p->ended = false;
  if (DisplayStep(p->display) != 0) return -1;
  p->state = kMediaStarted;
  return 0;
}

// Works from the started and paused states only and answers -1 otherwise. The frozen display is
// then reset, so the next Start begins with the first frame.
std::int32_t Stop(std::int32_t id) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngPlayer* p = gPlayers.find(id);
  if (!p || !p->display) return -1;
  if (p->state == kMediaStarted) {
    if (Freeze(p->display) != 0) return -1;
  } else if (p->state != kMediaPaused) {
    return -1;
  }
  GoToTime(p->display, 0);
  p->state = kMediaPrefetched;
  return 0;
}

std::int32_t Pause(std::int32_t id) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngPlayer* p = gPlayers.find(id);
  if (!p || !p->display) return -1;
  if (Freeze(p->display) != 0) return -1;
  p->state = kMediaPaused;
  return 0;
}

std::int32_t Restart(std::int32_t id) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngPlayer* p = gPlayers.find(id);
  if (!p || !p->display) return -1;
  bool first = !p->display->started;
  // Only the first step after a reset can make the call fail; when a later resume is refused the
  // player still counts as started.
  if (DisplayStep(p->display) != 0 && first) return -1;
  p->state = kMediaStarted;
  return 0;
}

std::int32_t Unload(std::int32_t id) {
  MngPlayer* p = Find(id);
  if (!p) return -1;
  p->state = kMediaDataSet;
  return 0;
}

std::int32_t GetState(std::int32_t id) {
  MngPlayer* p = Find(id);
  return p ? p->state : -1;
}

std::int32_t Duration(std::int32_t id, std::int32_t* high, std::int32_t* low) {
  MngPlayer* p = id < kCheckIdBase ? Find(id) : nullptr;
  // An unknown id or duration is reported as -1 in both halves, with 0 as the result.
  if (!p || p->duration < 0) {
    *high = *low = -1;
    return 0;
  }
  *high = 0;
  *low = p->duration;
  return 0;
}

std::int32_t SetTime(std::int32_t id, std::int32_t high, std::int32_t low) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngPlayer* p = gPlayers.find(id);
  if (!p || !p->display || high != 0) return -1;
  // Times are microseconds, the low half read as unsigned: -1 becomes 4294967295 and is then cut
  // to the duration. A target of 1500000 seeks to 1500 ms.
  std::int64_t target = static_cast<std::uint32_t>(low);
  if (p->duration >= 0) target = std::min<std::int64_t>(target, p->duration);
  bool started = p->state == kMediaStarted;
  if (started) Freeze(p->display);
  std::int32_t result = GoToTime(p->display, static_cast<std::uint32_t>(target / 1000));
  if (result != 0) return result;
  if (started) DisplayStep(p->display);
  return 0;
}

std::int32_t GetTime(std::int32_t id, std::int32_t* high, std::int32_t* low) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngPlayer* p = gPlayers.find(id);
  if (!p || !p->display) return -1;
  *high = 0;
  *low = CurrentMicros(p->display);
  return 0;
}

std::int32_t IncludedContents(std::int32_t id) { return Find(id) ? 2 : 0; }

// Stop and Unload change the state on the way, so the state found at the start is written back and
// the application goes on seeing it while the display is at rest.
std::int32_t Suspend(std::int32_t id) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngPlayer* p = gPlayers.find(id);
  if (!p) return -1;
  std::int32_t state = p->state;
  p->remembered = state;
  if (state == kMediaStarted || state == kMediaPaused) {
    if (Stop(id) != 0) return -1;
  }
  if (state >= kMediaPrefetched && state <= kMediaPaused) Unload(id);
  p->state = state;
  return 0;
}

std::int32_t Resume(std::int32_t id) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngPlayer* p = gPlayers.find(id);
  if (!p) return -1;
  std::int32_t state = p->remembered;
  p->remembered = -1;
  if (state < kMediaPrefetched || state > kMediaPaused) return 0;
  // Load comes first because it replaces the restored state: SetTime would otherwise find the
  // player started and step the display itself before Start does. Playback begins again from the
  // first frame, and a paused player ends up prefetched.
  if (Load(id) != 0 || SetTime(id, 0, 0) != 0) return -1;
  if (state == kMediaStarted && Start(id, p->repeat) != 0) return -1;
  return 0;
}

// Video table.
std::int32_t ScalingMode(std::int32_t) { return 2; }
std::int32_t SetBounds(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                       std::int32_t zoomX, std::int32_t zoomY) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngPlayer* p = gPlayers.find(id);
  if (!p) return -1;
  p->preview.setBounds(x, y, width, height, zoomX, zoomY);
  return 0;
}
std::int32_t SetOffset(std::int32_t id, std::int32_t x, std::int32_t y) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngPlayer* p = gPlayers.find(id);
  if (!p) return -1;
  p->preview.setOffset(x, y);
  return 0;
}
std::int32_t Repaint(std::int32_t id) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngPlayer* p = gPlayers.find(id);
  if (!p) return -1;
  if (!p->display) return 0;
  // Set only around this one draw and under the lock, so frames drawn by the timer do not take the
  // repaint path.
  p->preview.repaint = true;
  DrawCanvas(LastShown(p->display), &p->source);
  p->preview.repaint = false;
  return 0;
}
std::int32_t SetUpdate(std::int32_t id, bool update) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngPlayer* p = gPlayers.find(id);
  if (!p) return -1;
  p->preview.update = update;
  return 0;
}
std::int32_t StartUpdate(std::int32_t id) { return SetUpdate(id, true); }
std::int32_t StopUpdate(std::int32_t id) { return SetUpdate(id, false); }

// Frame table.
std::int32_t CurrentFrame(std::int32_t id) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngPlayer* p = gPlayers.find(id);
  return p && p->display ? p->display->frame : 0;
}
std::int32_t FrameToTime(std::int32_t id, std::int32_t frame, std::int32_t* high, std::int32_t* low) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngPlayer* p = gPlayers.find(id);
  if (!p || !p->display || p->display->frameCount <= 0) {
    *high = *low = -1;
    return -1;
  }
  const MngDisplay* d = p->display;
  std::uint32_t n = static_cast<std::uint32_t>(frame);
  // The unsigned comparison also catches negative frames: -1 becomes a huge number and is answered
  // with the last frame's time.
  if (n >= static_cast<std::uint32_t>(d->frameCount)) n = static_cast<std::uint32_t>(d->frameCount - 1);
  *high = 0;
  *low = d->frameTimes[n] * 1000;
  return 0;
}
std::int32_t TimeToFrame(std::int32_t id, std::int32_t, std::int32_t low, std::int32_t* frame) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngPlayer* p = gPlayers.find(id);
  if (!p || !p->display) {
    *frame = -1;
    return -1;
  }
  *frame = FrameAt(p->display, low / 1000);
  return 0;
}

// Snapshot table.
std::int32_t EncoderCount() { return 1; }
std::int32_t Prepare(std::int32_t id) { return Find(id) ? 0 : -1; }
std::int32_t SetEncodeParams(std::int32_t id, const MediaParamPair* pairs, std::int32_t count,
                             const std::uint16_t** text) {
  MngPlayer* p = Find(id);
  if (!p) {
    *text = nullptr;
    return -1;
  }
  return snapshotEncodeParamsCapture(pairs, count, &p->encoding, text);
}
std::int32_t Capture(std::int32_t id) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngPlayer* p = gPlayers.find(id);
  if (!p || !p->display) return -1;
  // The former picture goes before the new one is taken, so after a failed capture Encode finds
  // nothing instead of an old frame.
  FreeSnapshot(p);
  bool started = p->state == kMediaStarted;
  if (started && Freeze(p->display) != 0) return -1;
  const RgbImageBuffer* shown = LastShown(p->display);
  RgbImageBuffer* copy =
      shown ? rgbImageAllocate(shown->width, shown->height, shown->stride, PictureMemory::kWork) : nullptr;
  // The copy has the same stride as the canvas, so the rows can be copied in one piece.
  if (copy) std::memcpy(copy->pixels, shown->pixels, static_cast<std::size_t>(shown->stride) * shown->height);
  p->captured = copy;
  if (started) DisplayStep(p->display);
  return copy ? 0 : -1;
}
std::int32_t Encode(std::int32_t id) {
  MngPlayer* p = Find(id);
  if (!p || !p->captured) return -1;
  // The captured picture is kept, so it can be encoded again, for instance after SetEncodeParams
  // has changed the encoding.
  freeWorkBuffer(p->encoded);
  p->encoded = nullptr;
  return snapshotEncode(p->captured, p->encoding, &p->encoded, &p->encodedLength);
}
// The bytes remain the player's: the pointer holds until the next Encode, Capture, ReleaseImage or
// Destroy.
const std::uint8_t* GetImage(std::int32_t id, std::int32_t* size) {
  MngPlayer* p = Find(id);
  *size = p && p->encoded ? p->encodedLength : 0;
  return p ? p->encoded : nullptr;
}
std::int32_t ReleaseImage(std::int32_t id) {
  MngPlayer* p = Find(id);
  if (!p) return -1;
  FreeSnapshot(p);
  return 0;
}

const MediaVideoFunctions kVideoTable = {ScalingMode, SetBounds, SetOffset, Repaint, StartUpdate, StopUpdate};
const MediaFrameFunctions kFrameTable = {CurrentFrame, FrameToTime, TimeToFrame};
const MediaSnapshotFunctions kSnapshotTable = {EncoderCount, snapshotEncoderType, Prepare, Prepare, SetEncodeParams,
                                               Capture,      Encode,              GetImage, ReleaseImage};

MediaControllerTable MakeControllers() {
  MediaControllerTable t;
  t.video = &kVideoTable;
  t.frame = &kFrameTable;
  t.snapshot = &kSnapshotTable;
  return t;
}
const MediaControllerTable kControllers = MakeControllers();

const MediaHandler kMng = {kMediaMng, ContentType, mngProbe, CheckOpen, Check,    CheckClose, MediaSize,
                           Create,    Destroy,     SetData,  Load,      Start,    Stop,       Pause,
                           Restart,   Unload,      GetState, Duration,  SetTime,  GetTime,    IncludedContents,
                           Suspend,   Resume,      nullptr,  nullptr,   nullptr,  nullptr,    &kControllers};

}  // namespace

// Looks at the signature only, so a 1 does not promise that libmng can read the rest.
std::int32_t mngProbe(const std::uint8_t* data, std::int32_t length) {
  if (!data || length < 8) return 0;
  MemoryStream* stream = memoryStreamCreate(data, length, nullptr, 0);
  if (!stream) return 0;
  std::uint8_t head[8] = {};
  std::uint32_t got = 0;
  memoryStreamRead(stream, head, 8, &got);
  memoryStreamFree(stream);
  return got == 8 && std::memcmp(head, kMngSignature, 8) == 0 ? 1 : 0;
}

// Measures content without listing a player: returns the frame count, or -1. The source lives on
// the stack and has no owner, and the display is closed before the source is freed.
std::int32_t mngMeasure(const std::uint8_t* data, std::int32_t length, std::int32_t* width, std::int32_t* height,
                        std::int32_t* playTimeMs) {
  MngSource source;
  if (!MakeSource(&source, data, length)) return -1;
  std::lock_guard<std::recursive_mutex> lock(gLock);
  std::int32_t result = -1;
  *width = *height = *playTimeMs = 0;
  if (MngDisplay* d = OpenDisplay(&source)) {
    if (ReadAndMeasure(d) == 0) {
      result = d->frameCount;
      *width = d->canvas[0]->width;
      *height = d->canvas[0]->height;
      *playTimeMs = PlayTimeMs(d);
    }
    CloseDisplay(d);
  }
  FreeSource(&source);
  return result;
}

const MediaHandler* mngHandler() { return &kMng; }

}  // namespace quor
