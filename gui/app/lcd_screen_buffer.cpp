/*
 * Holds one LCD's picture and paints it into the owner widget. The handset's drawing goes to
 * pixels_; Fill and Repaint copy the visible part to shown_, and Paint reads only that copy, so a
 * half-drawn frame does not appear when the window is merely uncovered. frame_ exists from Fill to
 * Free and marks a running cycle. mutex_ guards the frame and bitmaps across threads, while a
 * separate registry lets work posted to the GUI thread find a buffer by screen index.
 */
#include "lcd_screen_buffer.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>

#include "graphics/surface/gfx_pixel_format.h"
#include "gui_thread.h"
#include "project_data.h"
#include "vm/platform/low_arena.h"
#include "vm/platform/vm_word.h"

namespace {

CLcdScreenBuffer* g_buffers[2] = {nullptr, nullptr};
std::mutex g_registryMutex;

const QColor kGray(128, 128, 128);

}  // namespace

CLcdScreenBuffer* GetLcdScreenBuffer(int screenIndex) {
  if (screenIndex < 0 || screenIndex > 1) return nullptr;
  std::lock_guard<std::mutex> lock(g_registryMutex);
  return g_buffers[screenIndex];
}

CLcdScreenBuffer::CLcdScreenBuffer(QWidget* owner, int screenIndex) : owner_(owner), screenIndex_(screenIndex) {
  std::lock_guard<std::mutex> lock(g_registryMutex);
  // The first buffer made for an index keeps the slot. The destructor therefore clears the slot
  // only if it holds this very buffer.
  if (screenIndex >= 0 && screenIndex <= 1 && !g_buffers[screenIndex]) g_buffers[screenIndex] = this;
}

CLcdScreenBuffer::~CLcdScreenBuffer() {
  {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    if (screenIndex_ >= 0 && screenIndex_ <= 1 && g_buffers[screenIndex_] == this) g_buffers[screenIndex_] = nullptr;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  quor::lowArenaFree(frame_);
  quor::lowArenaFree(pixels_);
  quor::lowArenaFree(dimmed_);
  quor::lowArenaFree(shown_);
}

bool CLcdScreenBuffer::Fill(int width, int height, CWinVMInterface* owner) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    width_ = width;
    height_ = height;
    // A second Fill without a Free between keeps the frame and its owner and just takes over the
    // current picture.
    if (frame_) TakeFrame();
    else if (!StartFrame(owner)) return false;
  }
  Invalidate();
  return true;
}

// The bitmaps stay allocated across power cycles: the GUI may still paint them. Those of
// an earlier cycle are cleared; new ones are zero already. A new cycle starts blank, so
// the drawn and the shown picture are both clear without copying one into the other.
bool CLcdScreenBuffer::StartFrame(CWinVMInterface* owner) {
  auto* frame = static_cast<LcdFrameDescriptor*>(quor::lowArenaAllocZeroed(sizeof(LcdFrameDescriptor)));
  if (!frame) return false;
  // On failure only the frame is freed; bitmaps already made stay in their members for the next
  // try. An existing dimmed_ need not be cleared, because Paint rewrites it whole before use.
  if (!AllocateCleared(&pixels_) || !AllocateCleared(&shown_) || (!dimmed_ && !AllocateCleared(&dimmed_))) {
    quor::lowArenaFree(frame);
    return false;
  }
  *frame = LcdFrameDescriptor{16, kSide, kSide, kSide, 0, 0x7C00, 0x03E0, 0x001F, quor::toVmWord(pixels_),
                              quor::toVmWord(owner)};
  // Set last, once the record is complete, since a non-null frame_ tells the other methods that
  // there is a picture.
  frame_ = frame;
  return true;
}

bool CLcdScreenBuffer::AllocateCleared(std::uint16_t** bitmap) {
  if (*bitmap) quor::lowArenaZero(*bitmap, kPixelCount * 2);
  else *bitmap = static_cast<std::uint16_t*>(quor::lowArenaAllocZeroed(kPixelCount * 2));
  return *bitmap != nullptr;
}

void CLcdScreenBuffer::Free() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quor::lowArenaFree(frame_);
    frame_ = nullptr;
  }
  Invalidate();
}

// Halves two pixels per word. The mask removes the bit each channel drops into its neighbour:
// white 0x7FFF shifts to 0x3FFF and becomes 0x3DEF, which is 15 in each channel instead of 31.
void CLcdScreenBuffer::DimPixels(const std::uint32_t* source, std::uint32_t* target, std::size_t words) {
  for (std::size_t i = 0; i < words; ++i) target[i] = (source[i] >> 1) & 0x3DEF3DEFu;
}

QRect CLcdScreenBuffer::SourceRect() const {
  if (screenIndex_ == 0) {
    if (const CProjectData* project = GetCurrentProject()) {
      MainDisplay display = project->m_handset.GetCurrentMainDisplay();
      return QRect(0, 0, display.m_width, std::max(display.m_fullScreenHeight, display.m_height + 30));
    }
  }
  return QRect(0, 0, width_, height_);
}

void CLcdScreenBuffer::Paint(QPainter& painter, const QRect& destination) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!frame_ || !shown_) {
    painter.fillRect(destination, kGray);
    return;
  }
  const std::uint16_t* source = shown_;
  if (!backlight_) {
    // Dimming into a bitmap of its own leaves shown_ at full brightness, so switching the
    // backlight needs only a new paint and no new frame.
    DimPixels(reinterpret_cast<const std::uint32_t*>(source), reinterpret_cast<std::uint32_t*>(dimmed_),
              kPixelCount / 2);
    source = dimmed_;
  }
  // The project's display size may exceed the square bitmap; clipping keeps the row reads inside
  // it.
  QRect sourceRect = SourceRect().intersected(QRect(0, 0, kSide, kSide));
  QImage image = ExpandRgb555(source, sourceRect);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, destination.size() != sourceRect.size());
  painter.drawImage(destination, image);
}

// The colours the LCD shows are the ones Display.getDisplayColor answers: both expand a
// 5-bit channel by the graphics core's one table, not by Qt's bit replication.
QImage CLcdScreenBuffer::ExpandRgb555(const std::uint16_t* source, const QRect& area) {
  QImage image(area.size(), QImage::Format_RGB32);
  for (int y = 0; y < area.height(); ++y) {
    // Rows lie kSide pixels apart in the bitmap whatever the width of the area.
    const std::uint16_t* row = source + std::size_t(area.y() + y) * kSide + area.x();
    auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int x = 0; x < area.width(); ++x) out[x] = GfxUnpackRgb555(row[x]);
  }
  return image;
}

// From another thread the window is reached through the registry on the GUI thread,
// so a buffer destroyed meanwhile is never touched.
void CLcdScreenBuffer::Invalidate() {
  if (IsGuiThread()) {
    owner_->update();
    return;
  }
  int index = screenIndex_;
  PostToGuiThread([index] {
    if (CLcdScreenBuffer* buffer = GetLcdScreenBuffer(index)) buffer->owner_->update();
  });
}

// The caller must hold mutex_. Only the visible area is copied, and the loop includes
// area.bottom() because that is the last row inside.
void CLcdScreenBuffer::TakeFrame() {
  if (!pixels_) return;
  if (!shown_) shown_ = static_cast<std::uint16_t*>(quor::lowArenaAllocZeroed(kPixelCount * 2));
  if (!shown_) return;
  QRect area = SourceRect().intersected(QRect(0, 0, kSide, kSide));
  for (int y = area.top(); y <= area.bottom(); ++y) {
    std::size_t row = static_cast<std::size_t>(y) * kSide + area.left();
    std::copy_n(pixels_ + row, area.width(), shown_ + row);
  }
}

// The lock ends before the widget is repainted: repaint() runs Paint at once, and Paint takes the
// same non-recursive mutex, so holding it here would deadlock the GUI thread.
void CLcdScreenBuffer::Repaint() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (frame_) TakeFrame();
  }
  if (IsGuiThread()) {
    owner_->repaint();
    return;
  }
  // One posted repaint is enough for several frames, as each has already been copied to shown_ and
  // the paint shows the latest.
  if (repaintPosted_.exchange(true)) return;
  int index = screenIndex_;
  PostToGuiThread([index] {
    if (CLcdScreenBuffer* buffer = GetLcdScreenBuffer(index)) {
      // Reset before painting, so that a frame arriving during the paint posts a repaint of its
      // own and is not lost.
      buffer->repaintPosted_ = false;
      buffer->owner_->repaint();
    }
  });
}

void CLcdScreenBuffer::SetBacklight(bool on) {
  backlight_ = on;
  Invalidate();
}
