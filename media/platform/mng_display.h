// The MNG player's libmng contexts (see mng_player.h): a display reads and measures an
// animation by a dry run on a clock of its own, then plays it, its frames paced by
// one-shot platform timers whose callback resumes libmng on the timer thread, composed
// into two canvases that alternate. Every libmng call and the display list are under the
// family lock, which the player takes too.
#pragma once

#include <cstdint>
#include <mutex>

#include "media/platform/libmng_api.h"
#include "media/platform/mng_source.h"
#include "media/platform/snapshot_encoding.h"
#include "vm/platform/Psai.h"

namespace quor::mng {

struct MngDisplay {
  MngDisplay* link = nullptr;
  std::int32_t id = 0;
  mng_handle mng = MNG_NULL;
  MngSource* source = nullptr;
  bool timerActive = false;
  bool started = false;
  bool measuring = true;  // a dry run: a clock of its own and no timers
  bool begun = false;     // libmng's display has run since the last reset
  std::uint32_t fakeClock = 0;
  std::uint32_t lastWanted = 0;  // the delay the dry run's last frame asked for
  std::int32_t lastFrameMs = 0;
  std::int32_t frame = 0;
  std::int32_t frameCount = 0;
  std::int32_t* frameTimes = nullptr;
  PsaiTimerId timer = -1;
  std::int32_t current = 0;
  RgbImageBuffer* canvas[2] = {nullptr, nullptr};
};

// The family lock: the player's list, its displays and every libmng call and drawing.
std::recursive_mutex& familyLock();

// A libmng context over the source, listed; null when libmng refuses a setting.
MngDisplay* OpenDisplay(MngSource* source);
void CloseDisplay(MngDisplay* d);
// Reads the whole animation and measures its frames: 0, or -1 for data libmng cannot
// read, without frames, or of more than kMngMaxFrames frames.
std::int32_t ReadAndMeasure(MngDisplay* d);

// The frame that shows at a play time in ms (-1 before the first).
std::int32_t FrameAt(const MngDisplay* d, std::int64_t ms);
std::int32_t PlayTimeMs(const MngDisplay* d);
std::int32_t CurrentMicros(const MngDisplay* d);
// The canvas of the frame shown last.
RgbImageBuffer* LastShown(const MngDisplay* d);

// Starts or resumes the display (0, or -1 when libmng refuses); freezes it; goes to a
// play time in ms (a dry run up to the frame that shows then).
std::int32_t DisplayStep(MngDisplay* d);
std::int32_t Freeze(MngDisplay* d);
std::int32_t GoToTime(MngDisplay* d, std::uint32_t ms);
// Whether a frozen display had run to the end of its pass; runs a frozen display on.
bool PassRunOut(MngDisplay* d);
std::int32_t RunOn(MngDisplay* d);

}  // namespace quor::mng
