// A fake LCD for the screen tests: a 1200 × 1200 RGB555 frame in the low arena, served
// through the platform layer's GUI services, with a repaint counter and the trace lines.
#pragma once

#include <string>
#include <vector>

#include "vm/platform/LcdFrameDescriptor.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/RkPlatformServices.h"
#include "vm/platform/RkPorting.h"
#include "vm/platform/low_arena.h"
#include "vm/platform/vm_word.h"

namespace gfxtest {

class FakeLcd : public PsaiHeadlessGui, public RkPlatformStandInServices {
 public:
  static constexpr int kSide = 1200;
  // With withFrame false, screenFrame returns null for each screen, though the pixels are still
  // allocated and can be reached through pixel().
  explicit FakeLcd(bool withFrame = true) : withFrame_(withFrame) {
    pixels_ = static_cast<std::uint16_t*>(quor::lowArenaAllocZeroed(kSide * kSide * 2));
    // The descriptor carries the pixel address as a VM word, converted from the arena pointer. The
    // masks describe RGB555, which matches the two bytes per pixel allocated above.
    frame_ = LcdFrameDescriptor{16, kSide, kSide, kSide, 0, 0x7C00, 0x03E0, 0x001F, quor::toVmWord(pixels_), 0};
    // The frame is complete before this object is registered, and tracing starts only once its
    // services are in place.
    PsaiSetGuiServices(this);
    SetRkPlatformServices(this);
    RkTraceInitialize();
  }
  // Undoes the constructor in reverse, with the pixels freed last so that no registered service
  // can still hand out their frame.
  ~FakeLcd() override {
    RkTraceFinalize();
    SetRkPlatformServices(nullptr);
    PsaiSetGuiServices(nullptr);
    quor::lowArenaFree(pixels_);
  }
  const LcdFrameDescriptor* screenFrame(std::int32_t screen) override {
    return withFrame_ && screen == 0 ? &frame_ : nullptr;
  }
  void repaintScreen(std::int32_t) override { ++repaints; }
  std::int32_t TraceOutput(const char* text) override {
    // The text is copied, so a test can read it after the caller's buffer is gone.
    traces.emplace_back(text);
    return 0;
  }
  std::uint16_t pixel(int x, int y) const { return pixels_[y * kSide + x]; }
  void setPixel(int x, int y, std::uint16_t v) { pixels_[y * kSide + x] = v; }
  LcdFrameDescriptor& frame() { return frame_; }

  int repaints = 0;
  std::vector<std::string> traces;

 private:
  bool withFrame_;
  std::uint16_t* pixels_;
  LcdFrameDescriptor frame_;
};

}  // namespace gfxtest
