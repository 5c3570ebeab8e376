// SMAF pictures: the planes at a stream's position, the part of them that the display
// rectangle shows, and their delivery to the paint callback (after each mixed block, or
// at once on a repaint).
//
// Standby, seeks and loops place the planes at the stream's position. A repaint paints at once
// on the caller's thread.
#include <algorithm>

#include "media/soundchip/soft_emu_state.h"

namespace quor::soundchip::emu {

SoftEmuPaintCallback gPaint = nullptr;
SoftEmuSizeCallback gSize = nullptr;
std::vector<PendingPaint> gPaints;

bool HasPictures(const Stream& s) { return s.pictures.width > 0; }

// The planes take every picture event up to the stream's position.
void AdvancePictures(Stream& s) {
  std::size_t before = s.nextPicture;
  while (s.nextPicture < s.pictures.events.size() &&
         static_cast<std::int64_t>(s.pictures.events[s.nextPicture].timeMs) * kFramesPerMs <= s.frame)
    s.planes.Apply(s.pictures, s.pictures.events[s.nextPicture++]);
  if (s.nextPicture != before) s.pictureChanged = true;
}

// The planes as they stand at the stream's position, from the start.
void PositionPictures(Stream& s) {
  if (!HasPictures(s)) return;
  s.planes.Reset(s.pictures);
  s.nextPicture = 0;
  AdvancePictures(s);
  s.pictureChanged = true;
}

// The display's pixels and the part of them that the display rectangle shows, for the
// paint callback; false when it shows nothing.
bool MakePaint(Stream& s, std::int32_t kind, PendingPaint& paint) {
  if (!HasPictures(s) || !gPaint || kind == kPaintNone) return false;
  const std::int16_t* d = s.displayRect;  // offset x, offset y, width, height, x, y
  int width = s.pictures.width, height = s.pictures.height;
  int left = std::max(0, -d[0]), top = std::max(0, -d[1]);
  int right = std::min(width, d[2] - d[0]), bottom = std::min(height, d[3] - d[1]);
  if (d[2] <= 0 || d[3] <= 0 || left >= right || top >= bottom) return false;
  s.planes.Compose(s.pictures, paint.pixels);
  paint.kind = kind;
  paint.rect[0] = static_cast<std::int16_t>(left);
  paint.rect[1] = static_cast<std::int16_t>(top);
  paint.rect[2] = static_cast<std::int16_t>(right - left);
  paint.rect[3] = static_cast<std::int16_t>(bottom - top);
  paint.destination[0] = static_cast<std::int16_t>(std::clamp(d[4] + d[0] + left, -32768, 32767));
  paint.destination[1] = static_cast<std::int16_t>(std::clamp(d[5] + d[1] + top, -32768, 32767));
  paint.width = width;
  paint.height = height;
  return true;
}

// A changed picture goes to the paint callback after the block.
void QueuePaint(Stream& s, std::int32_t handle) {
  if (!s.pictureChanged) return;
  s.pictureChanged = false;
  PendingPaint paint;
  paint.handle = handle;
  if (MakePaint(s, s.displayMode, paint)) gPaints.push_back(std::move(paint));
}

// A closed stream's pictures are not painted any more.
void DropPaints(std::int32_t handle) {
  gPaints.erase(std::remove_if(gPaints.begin(), gPaints.end(), [handle](const PendingPaint& p) { return p.handle == handle; }),
                gPaints.end());
}

void DeliverPaints() {
  std::vector<PendingPaint> paints;
  SoftEmuPaintCallback paint;
  {
    std::lock_guard<std::mutex> lock(gLock);
    paints.swap(gPaints);
    paint = gPaint;
  }
  for (const PendingPaint& p : paints)
    if (paint) paint(p.kind, 0, 0, p.rect, p.destination, p.pixels.data(), p.width, p.height);
}

// The stream's picture now, painted at once by the caller's thread in the display mode.
std::int32_t Repaint(std::int32_t handle) {
  PendingPaint paint;
  SoftEmuPaintCallback callback;
  {
    std::lock_guard<std::mutex> lock(gLock);
    Stream* s = Find(handle);
    if (!s || s->state < kStreamOpen) return -1;
    if (!MakePaint(*s, s->displayMode, paint)) return 0;
    callback = gPaint;
  }
  callback(paint.kind, 0, 0, paint.rect, paint.destination, paint.pixels.data(), paint.width, paint.height);
  return 0;
}

// The size the host gives the content's pictures on its display: what the size callback
// answers, the pictures' own size without one.
void DisplaySize(const SmafPictures& pictures, std::int32_t& width, std::int32_t& height) {
  width = pictures.width;
  height = pictures.height;
  SoftEmuSizeCallback size;
  {
    std::lock_guard<std::mutex> lock(gLock);
    size = gSize;
  }
  if (size && width > 0) size(0, pictures.width, pictures.height, &width, &height);
  if (width <= 0 || height <= 0) width = height = 0;
}

}  // namespace quor::soundchip::emu
