// The pixel buffers of one LCD window: a normal 1200x1200 RGB555 bitmap that the
// handset draws into (no lock, from its own thread), the picture the window shows, and
// a dimmed copy of it shown while the backlight is off. The handset hands a frame over
// with a repaint, which copies the drawn bitmap into the shown picture, so the window
// never shows a frame half drawn. The bitmaps live in the low arena so the handset can
// address them through 32-bit words; the window shows them expanded to 32-bit RGB.
#pragma once

#include <QImage>
#include <QRect>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "lcd_frame_descriptor.h"

class QPainter;
class QWidget;
class CWinVMInterface;

class CLcdScreenBuffer {
 public:
  static constexpr int kSide = 1200;
  static constexpr std::size_t kPixelCount = kSide * kSide;

  // owner: the LCD window's client area, repainted when the picture changes.
  CLcdScreenBuffer(QWidget* owner, int screenIndex);
  CLcdScreenBuffer(const CLcdScreenBuffer&) = delete;
  CLcdScreenBuffer& operator=(const CLcdScreenBuffer&) = delete;
  virtual ~CLcdScreenBuffer();

  bool Fill(int width, int height, CWinVMInterface* owner);
  void Free();
  void Paint(QPainter& painter, const QRect& destination);
  // From any thread: the window shows the current pixels, a whole frame.
  void Repaint();
  void SetBacklight(bool on);
  bool GetBacklight() const { return backlight_; }

  const LcdFrameDescriptor* GetFrame() const { return frame_; }
  int GetScreenIndex() const { return screenIndex_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  QWidget* Owner() const { return owner_; }

  // Halves red, green and blue of both pixels in each 32-bit word.
  static void DimPixels(const std::uint32_t* source, std::uint32_t* target, std::size_t words);
  // The pixels of area of a kSide-wide RGB555 frame as 32-bit RGB.
  static QImage ExpandRgb555(const std::uint16_t* source, const QRect& area);

 private:
  // The picture's size in the bitmap as the screen is now set up.
  QRect SourceRect() const;
  void Invalidate();
  // Copies the drawn picture into the shown one; the caller holds the mutex.
  void TakeFrame();
  // The frame of a new power cycle over blank bitmaps; the caller holds the mutex.
  bool StartFrame(CWinVMInterface* owner);
  // A bitmap all zero: the one there cleared, or a new one.
  static bool AllocateCleared(std::uint16_t** bitmap);

  QWidget* owner_;
  LcdFrameDescriptor* frame_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::uint16_t* pixels_ = nullptr;
  std::uint16_t* shown_ = nullptr;  // from the low arena, as the others
  std::uint16_t* dimmed_ = nullptr;
  bool backlight_ = true;
  int screenIndex_;
  // A repaint posted to the GUI thread and not yet done: later requests join it, so a
  // MIDlet that flushes frames as fast as it can does not flood the GUI thread.
  std::atomic<bool> repaintPosted_{false};
  // Fill, Free and the hand-over of a frame run on the platform's thread while the GUI
  // paints.
  std::mutex mutex_;
};

// The buffer of screen n (0 main, 1 sub), null when none.
CLcdScreenBuffer* GetLcdScreenBuffer(int screenIndex);
