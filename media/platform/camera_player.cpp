// The camera handler (see camera_player.h). The family mutex guards the player list,
// the preview values and every preview drawing; the frame timer runs on a thread of its
// own and is stopped before a snapshot grabs, so the two never race.
#include "media/platform/camera_player.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "interp/charset/work_buffer.h"
#include "media/platform/platform_family.h"
#include "media/platform/snapshot_encoding.h"

namespace quor {
namespace {

// The pause between frames; the time taken to grab and draw one comes on top of it.
constexpr std::int32_t kFramePeriodMs = 20;

QUOR_MEDIA_TEXT(kVideo, "video")
QUOR_MEDIA_TEXT(kVideoRgb, "video/x-rgb")

struct CameraPlayer {
  CameraPlayer* link = nullptr;
  std::int32_t id = 0;
  std::int32_t state = kMediaNoData;
  // Set while this player holds the one capture engine.
  bool engine = false;
  PreviewValues preview;
  PlayClock clock;
  std::int32_t encoding = kSnapshotNone;
  // The raw snapshot, owned by the player and kept after encoding, so that Encode can run again
  // with another encoding.
  RgbImageBuffer* captured = nullptr;
  std::uint8_t* encoded = nullptr;
  std::int32_t encodedLength = 0;
};

// The one capture engine of the program and its periodic frame timer.
struct CaptureEngine {
  std::int32_t count = 0;
  // Set by StartTimer and cleared by FreeEngine, but not by KillTimer, so a paused player can
  // still be repainted.
  bool running = false;
  std::int32_t owner = 0;
  std::thread timer;
  // Guards stopTimer, which the timer thread tests between frames.
  std::mutex timerMutex;
  std::condition_variable wake;
  bool stopTimer = false;
};

PlayerFamily<CameraPlayer> gFamily;
using Shared = LiveInputFunctions<gFamily>;
CaptureEngine gEngine;
// Atomic because the timer thread loads it while another thread may install a new grab.
std::atomic<CameraScreenGrab> gGrab{nullptr};

CameraPlayer* Find(std::int32_t id) { return gFamily.find(id); }

// Draws a frame into the player's preview; nothing unless update or repaint is set.
void DrawFrame(const std::uint8_t* frame, std::int32_t id) {
  std::lock_guard<std::recursive_mutex> lock(gFamily.mutex);
  // Looked up again under the lock, since the player may have gone while the frame was being
  // grabbed.
  CameraPlayer* p = gFamily.players.find(id);
  if (!p || !frame || !(p->preview.update || p->preview.repaint)) return;
  // Rows follow each other without padding, 84 * 3 = 252 bytes each.
  RgbRows rows{frame, kCameraFrameWidth * 3};
  previewDraw(previewTarget(p->preview.repaint), p->preview.geometry,
              {&rows, kCameraFrameWidth, kCameraFrameHeight, rgbRowsPixel, PreviewRounding::kTowardZero});
  if (!p->preview.repaint) previewPushToLcd();
}

// The grab runs before DrawFrame takes the family mutex, so a slow screen read does not hold up
// other players' calls.
void GrabAndDraw(std::int32_t id) {
  std::uint8_t frame[kCameraFrameBytes];
  if (cameraGrabFrame(frame)) DrawFrame(frame, id);
}

void TimerLoop(std::int32_t id) {
  std::unique_lock<std::mutex> lock(gEngine.timerMutex);
  // The wait ends with true only when a stop is asked for; each timeout gives one frame. The first
  // frame therefore comes 20 ms after the start.
  while (!gEngine.wake.wait_for(lock, std::chrono::milliseconds(kFramePeriodMs), [] { return gEngine.stopTimer; })) {
    // Released during the grab so that KillTimer can set the flag without waiting for the frame.
    lock.unlock();
    GrabAndDraw(id);
    lock.lock();
  }
}

// A timer that already runs counts as success, which lets Start be called on a started player.
bool StartTimer(std::int32_t id) {
  if (gEngine.timer.joinable()) return true;
  {
    std::lock_guard<std::mutex> lock(gEngine.timerMutex);
    // Still set from the last KillTimer; left so, the new thread would end before its first frame.
    gEngine.stopTimer = false;
  }
  try {
    gEngine.timer = std::thread(TimerLoop, id);
  } catch (...) {
    return false;
  }
  gEngine.running = true;
  return true;
}

// Stops the timer and waits for a frame in progress. The caller must not hold the family mutex:
// the timer thread may be waiting for it in DrawFrame, and the join would never return.
void KillTimer() {
  if (!gEngine.timer.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(gEngine.timerMutex);
    // Set under the mutex so that the change cannot fall between the thread's test of the flag and
    // its sleep, where the notification would be lost.
    gEngine.stopTimer = true;
  }
  gEngine.wake.notify_all();
  // A thread cannot join itself, so a stop asked for from within a frame lets the thread go and it
  // ends at its next test.
  if (gEngine.timer.get_id() == std::this_thread::get_id()) gEngine.timer.detach();
  else gEngine.timer.join();
}

void FreeEngine(CameraPlayer* p) {
  // Only the holder may release the engine; for other players this does nothing, and the count
  // stays right.
  if (!p->engine) return;
  KillTimer();
  p->engine = false;
  gEngine.running = false;
  gEngine.owner = 0;
  --gEngine.count;
}

void FreeSnapshot(CameraPlayer* p) {
  freeWorkBuffer(p->encoded);
  p->encoded = nullptr;
  p->encodedLength = 0;
  rgbImageFree(p->captured);
  p->captured = nullptr;
}

std::int32_t ContentType(const std::uint16_t** text) { return mediaTextAnswer(kVideo, text); }
std::int32_t MediaSize(std::int32_t, std::int32_t* width, std::int32_t* height) {
  *width = kCameraFrameWidth;
  *height = kCameraFrameHeight;
  return 0;
}

std::int32_t Stop(std::int32_t id);

std::int32_t Destroy(std::int32_t id) {
  CameraPlayer* p = Find(id);
  if (!p) return -1;
  if (p->state == kMediaStarted || p->state == kMediaPaused) Stop(id);
  FreeEngine(p);
  // Taken only after the timer has been stopped, as KillTimer requires.
  std::lock_guard<std::recursive_mutex> lock(gFamily.mutex);
  gFamily.players.unlink(p);
  FreeSnapshot(p);
  deletePlayer(p);
  return 0;
}

// Gives the player the capture engine. The holder may load again without effect; another player is
// refused until the engine is released.
std::int32_t Load(std::int32_t id) {
  CameraPlayer* p = Find(id);
  if (!p) return -1;
  if (p->engine) return 0;
  if (gEngine.count > 0) return -1;
  ++gEngine.count;
  gEngine.owner = id;
  p->engine = true;
  p->state = kMediaPrefetched;
  return 0;
}

// A player without the capture engine cannot start: there is nothing to grab with.
std::int32_t Start(std::int32_t id, std::int32_t) {
  CameraPlayer* p = Find(id);
  if (!p || !p->engine || !StartTimer(id)) return -1;
  p->state = kMediaStarted;
  p->clock.begin();
  return 0;
}

std::int32_t Stop(std::int32_t id) {
  CameraPlayer* p = Find(id);
  if (!p) return -1;
  // Only a started player has a timer to stop, so stopping another one leaves a running preview
  // alone.
  if (p->state == kMediaStarted) KillTimer();
  p->state = kMediaPrefetched;
  p->clock.hold();
  return 0;
}

std::int32_t Pause(std::int32_t id) {
  CameraPlayer* p = Find(id);
  if (!p) return -1;
  KillTimer();
  p->state = kMediaPaused;
  p->clock.hold();
  return 0;
}

// Pause ended the timer thread, so going on means starting a new one, just as Start does.
std::int32_t Restart(std::int32_t id) { return Start(id, 0); }

std::int32_t Unload(std::int32_t id) {
  CameraPlayer* p = Find(id);
  if (!p) return -1;
  FreeEngine(p);
  p->state = kMediaNoData;
  return 0;
}

// A suspended player and its state; id 0 marks a free entry.
struct Remembered {
  std::int32_t id, state;
};
Remembered gSuspended[8];

// Releases the engine for others while the player is suspended, and notes the state for Resume.
// The player keeps showing its earlier state although it holds no engine.
std::int32_t Suspend(std::int32_t id) {
  CameraPlayer* p = Find(id);
  if (!p) return -1;
  std::int32_t state = p->state;
  if (state == kMediaStarted || state == kMediaPaused) Stop(id);
  if (state >= kMediaPrefetched && state <= kMediaPaused) Unload(id);
  p->state = state;
  for (Remembered& r : gSuspended)
    if (r.id == 0 || r.id == id) {
      r = {id, state};
      break;
    }
  return 0;
}

// Takes the engine back, and fails if another player holds it by now. A started player starts
// again; a paused one is left prefetched.
std::int32_t Resume(std::int32_t id) {
  CameraPlayer* p = Find(id);
  if (!p) return -1;
  for (Remembered& r : gSuspended)
    if (r.id == id) {
      std::int32_t state = r.state;
      // The entry is freed before loading, so a failed resume does not keep it occupied.
      r = {0, 0};
      if (state < kMediaPrefetched || state > kMediaPaused) return 0;
      p->state = kMediaNoData;
      if (Load(id) != 0) return -1;
      if (state == kMediaStarted) return Start(id, 0);
      return 0;
    }
  return 0;
}

// Video table.
std::int32_t ScalingMode(std::int32_t) { return 2; }

// Draws one frame at once, even with updates switched off: the repaint flag gets it past the test
// in DrawFrame. The flag is cleared afterwards so that later frames follow the update setting
// again.
std::int32_t Repaint(std::int32_t id) {
  CameraPlayer* p = Find(id);
  if (!p) return -1;
  {
    std::lock_guard<std::recursive_mutex> lock(gFamily.mutex);
    p->preview.repaint = true;
  }
  if (gEngine.running && p->engine) GrabAndDraw(id);
  std::lock_guard<std::recursive_mutex> lock(gFamily.mutex);
  p->preview.repaint = false;
  return 0;
}

// Snapshot table.
std::int32_t EncoderCount() { return 1; }
std::int32_t Prepare(std::int32_t id) { return Find(id) ? 0 : -1; }

std::int32_t SetEncodeParams(std::int32_t id, const MediaParamPair* pairs, std::int32_t count,
                             const std::uint16_t** text) {
  CameraPlayer* p = Find(id);
  if (!p) {
    *text = nullptr;
    return -1;
  }
  return snapshotEncodeParamsCapture(pairs, count, &p->encoding, text);
}

// Grabs one frame as the new snapshot. The old one is dropped first, so after a failure there is
// none to encode.
std::int32_t Capture(std::int32_t id) {
  CameraPlayer* p = Find(id);
  if (!p) return -1;
  FreeSnapshot(p);
  bool started = p->state == kMediaStarted;
  // The state stays started during the grab; only the timer rests, and it is started again below
  // on success and failure alike.
  if (started) KillTimer();
  std::int32_t result = -1;
  std::uint8_t frame[kCameraFrameBytes];
  RgbImageBuffer* image = rgbImageAllocate(kCameraFrameWidth, kCameraFrameHeight, kCameraFrameWidth * 3,
                                           PictureMemory::kWork);
  if (image && cameraGrabFrame(frame)) {
    // One copy is enough because the image was allocated with the frame's own row length: 252 * 70
    // = 17640 bytes.
    std::memcpy(image->pixels, frame, kCameraFrameBytes);
    p->captured = image;
    result = 0;
  } else {
    rgbImageFree(image);
  }
  if (started) StartTimer(id);
  return result;
}

std::int32_t Encode(std::int32_t id) {
  CameraPlayer* p = Find(id);
  if (!p || !p->captured) return -1;
  freeWorkBuffer(p->encoded);
  p->encoded = nullptr;
  return snapshotEncode(p->captured, p->encoding, &p->encoded, &p->encodedLength);
}

// The player keeps ownership. The address is valid until the next Encode, Capture or ReleaseImage,
// or until the player is destroyed.
const std::uint8_t* GetImage(std::int32_t id, std::int32_t* size) {
  CameraPlayer* p = Find(id);
  *size = p && p->encoded ? p->encodedLength : 0;
  return p ? p->encoded : nullptr;
}

std::int32_t ReleaseImage(std::int32_t id) {
  CameraPlayer* p = Find(id);
  if (!p) return -1;
  FreeSnapshot(p);
  return 0;
}

// Input device table.
std::int32_t InputMime(const std::uint16_t** text) { return mediaTextAnswer(kVideoRgb, text); }
std::int32_t InputSetParams(const MediaParamPair*, std::int32_t) { return 0; }

const MediaVideoFunctions kVideoTable = {ScalingMode,       Shared::setBounds,   Shared::setOffset,
                                         Repaint,           Shared::startUpdate, Shared::stopUpdate};
// Prepare fills two neighbouring entries, as both need only to check that the player exists.
const MediaSnapshotFunctions kSnapshotTable = {EncoderCount, snapshotEncoderType, Prepare, Prepare, SetEncodeParams,
                                               Capture,      Encode,              GetImage, ReleaseImage};
const MediaInputDeviceFunctions kInputTable = {InputMime, InputSetParams, Shared::inputNothing, Shared::inputNothing};

MediaControllerTable MakeControllers() {
  MediaControllerTable t;
  t.video = &kVideoTable;
  t.snapshot = &kSnapshotTable;
  t.inputDevice = &kInputTable;
  return t;
}
const MediaControllerTable kControllers = MakeControllers();

const MediaHandler kCamera = {kMediaCamera,       ContentType,       Shared::probe,   Shared::checkOpen, Shared::check,
                              Shared::checkClose, MediaSize,         Shared::create,  Destroy,           Shared::setData,
                              Load,               Start,             Stop,            Pause,             Restart,
                              Unload,             Shared::getState,  Shared::duration, Shared::setTime,  Shared::getTime,
                              Shared::includedContents, Suspend,     Resume,          nullptr,           nullptr,
                              nullptr,            nullptr,           &kControllers};

}  // namespace

void cameraSetScreenGrab(CameraScreenGrab grab) { gGrab = grab; }

// The timer, Repaint and Capture all get their frames here. The pointer is loaded once, so the one
// tested is the one called.
bool cameraGrabFrame(std::uint8_t* rgb) {
  CameraScreenGrab grab = gGrab.load();
  return grab && grab(rgb);
}

const MediaHandler* cameraHandler() { return &kCamera; }

}  // namespace quor
