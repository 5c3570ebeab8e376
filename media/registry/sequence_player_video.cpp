// The video functions of SMAF players: the rectangle of the display that the library
// paints the content's pictures into, and when it paints. The player keeps the
// rectangle; with a stream open it goes to the library at once, else at the next load.
//
// The rectangle is the bounds with the offset negated, kept with the display mode for every
// load; the zoom is not the library's, so pictures show 1:1.
#include <algorithm>

#include "media/platform/platform_family.h"
#include "media/registry/sequence_player.h"
#include "media/soundchip/soft_emu.h"

namespace quor {
namespace {

using namespace quor::soundchip;

constexpr std::int32_t kPaintDisplay = 0, kPaintOffscreen = 1, kPaintNone = 2;

std::int16_t Short(std::int32_t v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

std::int32_t SendMode(std::int32_t handle, std::int32_t mode) {
  return SoftEmu44_control(handle, kCtlDisplayMode, &mode);
}

// Sends the rectangle when a stream is open; the player's display or NULL.
SequenceDisplay* Updated(std::int32_t player) {
  SequenceDisplay* d = sequenceGetDisplay(player);
  std::int32_t handle = sequenceGetLibraryHandle(player);
  if (d && handle >= 0) sequenceSendDisplayRect(handle, *d);
  return d;
}

std::int32_t ScalingMode(std::int32_t) { return 0; }

// The zoom the picture players take is not the library's: SMAF pictures are shown 1:1.
std::int32_t SetBounds(std::int32_t player, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                       std::int32_t, std::int32_t) {
  SequenceDisplay* d = sequenceGetDisplay(player);
  if (!d) return -1;
  d->x = x;
  d->y = y;
  d->width = width;
  d->height = height;
  Updated(player);
  return 0;
}

std::int32_t SetOffset(std::int32_t player, std::int32_t x, std::int32_t y) {
  SequenceDisplay* d = sequenceGetDisplay(player);
  if (!d) return -1;
  d->offsetX = -x;
  d->offsetY = -y;
  Updated(player);
  return 0;
}

// The current picture once into the off-screen surface, then painting goes on.
std::int32_t Repaint(std::int32_t player) {
  SequenceDisplay* d = sequenceGetDisplay(player);
  std::int32_t handle = sequenceGetLibraryHandle(player);
  if (!d) return -1;
  if (handle < 0 || d->width <= 0 || d->height <= 0) return 0;
  bool ok = SendMode(handle, kPaintOffscreen) == 0 && SoftEmu44_control(handle, kCtlRepaint, nullptr) == 0;
  ok &= SendMode(handle, d->mode) == 0;
  return ok ? 0 : -1;
}

std::int32_t SetPainting(std::int32_t player, std::int32_t mode) {
  SequenceDisplay* d = sequenceGetDisplay(player);
  if (!d) return -1;
  d->mode = mode;
  std::int32_t handle = sequenceGetLibraryHandle(player);
  return handle < 0 || SendMode(handle, mode) == 0 ? 0 : -1;
}

std::int32_t StartUpdate(std::int32_t player) { return SetPainting(player, kPaintDisplay); }
std::int32_t StopUpdate(std::int32_t player) { return SetPainting(player, kPaintNone); }

const MediaVideoFunctions kVideo = {ScalingMode, SetBounds, SetOffset, Repaint, StartUpdate, StopUpdate};

}  // namespace

std::int32_t sequenceSendDisplayRect(std::int32_t handle, const SequenceDisplay& d) {
  std::int16_t rect[6] = {Short(d.offsetX), Short(d.offsetY), Short(d.width), Short(d.height), Short(d.x), Short(d.y)};
  return SoftEmu44_control(handle, kCtlDisplayRect, rect);
}

const void* sequenceVideoFunctions() { return &kVideo; }

}  // namespace quor
