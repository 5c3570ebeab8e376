// The MNG animation player (see mng_player.h): the handler's operations and controller
// tables over the player records. The displays read, measure and pace the animation
// (mng_display.h) over the player's copy of the content (mng_source.h). One family lock
// serialises every libmng call, whether from the VM thread (start, stop, seek,
// snapshot) or from the platform timer thread (the frame callback resumes the display),
// the display list and every drawing.
#include "media/platform/mng_player.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "interp/charset/work_buffer.h"
#include "media/platform/mng_display.h"
#include "media/platform/mng_source.h"
#include "media/platform/platform_family.h"
#include "media/platform/snapshot_encoding.h"
#include "media/registry/media_registry.h"

namespace quor {
namespace mng {

struct MngPlayer {
  MngPlayer* link = nullptr;
  std::int32_t id = 0;
  std::int32_t state = kMediaNoData;
  MngDisplay* display = nullptr;
  MngSource source;
  PreviewValues preview;
  std::int32_t width = 0, height = 0;
  std::int32_t duration = -1;
  std::int32_t repeat = 0;
  bool ended = false;
  std::int32_t frameCount = 0;
  std::int32_t encoding = kSnapshotNone;
  RgbImageBuffer* captured = nullptr;
  std::uint8_t* encoded = nullptr;
  std::int32_t encodedLength = 0;
  std::int32_t remembered = -1;
};

}  // namespace mng

namespace {

using namespace mng;

constexpr std::int32_t kEventFailed = -1;

QUOR_MEDIA_TEXT(kVideoMng, "video/mng")

std::recursive_mutex& gLock = familyLock();
PlayerList<MngPlayer> gPlayers;
TwoStepIds gIds;

void DrawCanvas(const RgbImageBuffer* canvas, const MngSource* source) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  MngPlayer* p = gPlayers.find(source->ownerId);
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

void EndOfPass(MngPlayer* p) {
  MngDisplay* d = p->display;
  if (!d) return;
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

MngPlayer* Find(std::int32_t id) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  return gPlayers.find(id);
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
  if (std::int32_t made = MakeSource(&p->source, data, length); made != 0) {
    deletePlayer(p);
    return made == kMngLoopsBeyondBound ? made : 0;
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
  if (std::int32_t made = MakeSource(&p->source, data, length); made != 0) return made;
  p->source.endOfPass = EndOfPass;
  p->source.draw = DrawCanvas;
  p->source.owner = p;
  p->source.ownerId = p->id;
  std::int32_t result = -1;
  MngDisplay* d = OpenDisplay(&p->source);
  if (d && MeasureSize(&p->source, &p->width, &p->height) == 0 && ReadAndMeasure(d) == 0) result = 0;
  if (result != 0) {
    CloseDisplay(d);
    FreeSource(&p->source);
    return -1;
  }
  p->display = d;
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
  // A pass that ran out while the player was stopped counts as ended too: it starts anew.
  if (p->ended || PassRunOut(p->display)) GoToTime(p->display, 0);
  p->repeat = repeat;
  p->ended = false;
  if (DisplayStep(p->display) != 0) return -1;
  p->state = kMediaStarted;
  return 0;
}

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
  if (RunOn(p->display) != 0 && first) return -1;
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
  FreeSnapshot(p);
  bool started = p->state == kMediaStarted;
  if (started && Freeze(p->display) != 0) return -1;
  const RgbImageBuffer* shown = LastShown(p->display);
  RgbImageBuffer* copy =
      shown ? rgbImageAllocate(shown->width, shown->height, shown->stride, PictureMemory::kWork) : nullptr;
  if (copy) std::memcpy(copy->pixels, shown->pixels, static_cast<std::size_t>(shown->stride) * shown->height);
  p->captured = copy;
  if (started) RunOn(p->display);
  return copy ? 0 : -1;
}
std::int32_t Encode(std::int32_t id) {
  MngPlayer* p = Find(id);
  if (!p || !p->captured) return -1;
  freeWorkBuffer(p->encoded);
  p->encoded = nullptr;
  return snapshotEncode(p->captured, p->encoding, &p->encoded, &p->encodedLength);
}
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

std::int32_t mngProbe(const std::uint8_t* data, std::int32_t length) {
  if (!data || length < 8) return 0;
  MemoryStream* stream = memoryStreamCreate(data, length, nullptr, 0);
  if (!stream) return 0;
  std::uint8_t head[8] = {};
  std::uint32_t got = 0;
  memoryStreamRead(stream, head, 8, &got);
  memoryStreamFree(stream);
  return got == 8 && std::memcmp(head, kSignature, 8) == 0 ? 1 : 0;
}

std::int32_t mngMeasure(const std::uint8_t* data, std::int32_t length, std::int32_t* width, std::int32_t* height,
                        std::int32_t* playTimeMs) {
  MngSource source;
  if (std::int32_t made = MakeSource(&source, data, length); made != 0) return made;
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
