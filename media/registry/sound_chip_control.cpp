#include "media/registry/sound_chip_control.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "device/handset/handset_state.h"
#include "graphics/font/rk_font.h"
#include "graphics/surface/gfx_pixel_format.h"
#include "graphics/surface/gfx_surface.h"
#include "media/platform/preview_drawing.h"
#include "media/registry/audio3d.h"
#include "media/soundchip/soft_emu.h"
#include "vm/rom/vm_data_sections.h"

namespace quor {
namespace {

using namespace quor::soundchip;

constexpr int kToneSlots = 4;
constexpr std::int32_t kTickMs = 20;
constexpr std::uint8_t kToneProgram = 80;

struct SingleToneSlot {
  std::int32_t channel;
  std::int32_t toneId;  // 0 when free
  std::int32_t note;
  std::int32_t remainingMs;
  std::int32_t volume;
};

// VM-run data: reset at every VM start.
struct ToneState {
  SingleToneSlot slots[kToneSlots];
  std::int32_t streamUsers[kToneSlots];  // tone ids, -1 free
  std::int32_t streamOpen;               // 0 closed, else handle + 1
  std::int32_t lastToneId;
  std::int32_t counters[4];
};
VM_BSS ToneState gTones;

// The library lives for the whole program.
bool gStarted = false;
// Between the VM thread and the tick callback of the library's thread.
std::recursive_mutex gToneLock;

std::int32_t Stream() { return gTones.streamOpen - 1; }

std::int32_t Send(std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
  std::uint8_t message[4] = {status, d1, d2, 0};
  return SoftEmu44_control(Stream(), kCtlShortMessage, message);
}

void FreeSlot(SingleToneSlot& slot) {
  for (std::int32_t& user : gTones.streamUsers)
    if (user == slot.toneId) user = -1;
  slot = {0, 0, 0, 0, 0};
}

void CloseStreamWhenUnused() {
  for (std::int32_t user : gTones.streamUsers)
    if (user != -1) return;
  if (!gTones.streamOpen) return;
  std::int32_t h = Stream();
  gTones.streamOpen = 0;
  SoftEmu48_stop(h);
  SoftEmu50_close(h);
  SoftEmu51_unload(h);
  soundChipRelease(kSoundSequence);
}

void Tick(std::int32_t, std::int32_t event, std::int32_t) {
  if (event != kEventTick) return;
  std::lock_guard<std::recursive_mutex> lock(gToneLock);
  if (!gTones.streamOpen) return;
  for (SingleToneSlot& slot : gTones.slots) {
    if (!slot.toneId) continue;
    if (slot.remainingMs > 0) {
      slot.remainingMs -= kTickMs;
      continue;
    }
    if (Send(static_cast<std::uint8_t>(0x90 + slot.channel), static_cast<std::uint8_t>(slot.note), 0) < 0) break;
    slot.remainingMs = -1;
    FreeSlot(slot);
  }
  CloseStreamWhenUnused();
}

std::int32_t OpenStream() {
  if (soundChipAcquire(kSoundSequence) < 0) return -1;
  std::int32_t h = SoftEmu42_load(nullptr, 0, kKindEventStream, 1);
  SoftEmuOpenRecord record;
  std::int32_t tick = kTickMs;
  bool ok = h >= 0 && SoftEmu52_openDefaults(&record) == 0;
  if (ok) {
    record.callback = Tick;
    record.flags = 0x02 << 8;
    ok = SoftEmu43_open(h, &record) == 0 && SoftEmu45_standby(h, 0, 0) == 0 && SoftEmu49_wait(h, 0) == 0 &&
         SoftEmu44_control(h, kCtlTick, &tick) == 0 && SoftEmu47_start(h) == 0;
  }
  if (!ok) {
    if (h >= 0) SoftEmu51_unload(h);
    soundChipRelease(kSoundSequence);
    return -1;
  }
  gTones.streamOpen = h + 1;
  for (std::int32_t& user : gTones.streamUsers) user = -1;
  return 0;
}

// The library lives for the whole program, and so does the screen size it was given.
std::int32_t gScreenWidth = 0, gScreenHeight = 0;

constexpr std::size_t kConfigSize = 69;

void Put32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(std::uint8_t* at, std::int32_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}

// The configuration record: stereo at 32000 Hz, the library mode byte, the screen size
// four times, the system font heights (medium, small, medium, large, each twice).
void FillConfig(std::uint8_t* config, std::uint8_t mode) {
  std::memset(config, 0, kConfigSize);
  Put32(config, 2);
  Put32(config + 4, 32000);
  config[8] = mode;
  Put32(config + 16, 15);
  Put32(config + 20, 1);
  Put32(config + 24, 1);
  for (int i = 0; i < 4; ++i) {
    Put16(config + 28 + 4 * i, gScreenWidth);
    Put16(config + 30 + 4 * i, gScreenHeight);
  }
  RkFontHeights fonts{};
  RkFontGetSystemHeights(&fonts);
  const std::int32_t heights[4] = {fonts.medium, fonts.small, fonts.medium, fonts.large};
  for (int i = 0; i < 4; ++i) {
    Put16(config + 44 + 4 * i, heights[i]);
    Put16(config + 46 + 4 * i, heights[i]);
  }
  Put32(config + 64, 4096);
}

// The size the library may give pictures: what it asks for, no larger than the screen
// (a screen size of 0, before any handset setting, limits nothing).
void SizeCallback(std::intptr_t, std::int32_t width, std::int32_t height, std::int32_t* outWidth,
                  std::int32_t* outHeight) {
  auto clip = [](std::int32_t asked, std::int32_t screen) {
    std::int32_t value = static_cast<std::int16_t>(asked);
    return screen > 0 && screen < value ? screen : value;
  };
  if (outWidth) *outWidth = clip(width, gScreenWidth);
  if (outHeight) *outHeight = clip(height, gScreenHeight);
}

void EmptyCallback() {}

}  // namespace

void SoundChipEmuPaint(std::int32_t kind, std::intptr_t, std::intptr_t, const std::int16_t* rect,
                       const std::int16_t* destination, const std::uint16_t* pixels, std::int32_t width,
                       std::int32_t height) {
  if (kind != 0 && kind != 1) return;
  if (!rect || !destination || !pixels || width <= 0 || height <= 0) return;
  GfxSurface* surface = previewTarget(kind == 1);
  if (!surface) return;
  std::int32_t left = std::max<std::int32_t>(rect[0], 0), top = std::max<std::int32_t>(rect[1], 0);
  std::int32_t right = std::min(rect[0] + rect[2], width), bottom = std::min(rect[1] + rect[3], height);
  for (std::int32_t i = top; i < bottom; ++i)
    for (std::int32_t j = left; j < right; ++j)
      GfxSurfaceSetPixel(surface, destination[0] + j - rect[0], destination[1] + i - rect[1],
                         GfxPixelToArgb(GFX_FORMAT_RGB555, pixels[static_cast<std::size_t>(i) * width + j]));
  if (kind == 0) previewPushToLcd();
}

void SoundChipEmuStart() {
  if (gStarted) return;
  gScreenWidth = SettingsGetScreenWidth();
  gScreenHeight = SettingsGetScreenHeight();
  std::uint8_t config[kConfigSize];
  bool secondMode = (SoftEmu124_capabilities(3) & 4) != 0;
  FillConfig(config, secondMode ? 2 : 1);
  if (SoftEmu120_initialize(0, config, SizeCallback, EmptyCallback, SoundChipEmuPaint, 0) < 0) {
    FillConfig(config, 1);
    if (SoftEmu120_initialize(0, config, SizeCallback, EmptyCallback, SoundChipEmuPaint, 0) < 0) return;
  }
  SoftEmu29_start();
  // The mixer thread must be gone before the program's statics are.
  static bool stopAtExit = std::atexit([] { SoundChipEmuStop(); }) == 0;
  (void)stopAtExit;
  static std::uint8_t kDeviceValue[2] = {0xF6, 0xF6};
  SoftEmu41_setting(0x10000, 0, nullptr);
  for (std::int32_t i = 0; i < 3; ++i) SoftEmu41_setting(0x10010, i, kDeviceValue);
  gStarted = true;
}

std::int32_t SoundChipEmuStop() {
  if (!gStarted) return 0;
  gStarted = false;
  SoftEmu30_stop();
  return SoftEmu121_terminate();
}

bool SoundChipEmuStarted() { return gStarted; }

std::int32_t soundChipAcquire(std::int32_t kind) {
  if (kind < 0 || kind > 3) return -1;
  std::int32_t* c = gTones.counters;
  if (kind == kSoundSequence || kind == kSoundPhrase) {
    std::int32_t other = kind == kSoundSequence ? kSoundPhrase : kSoundSequence;
    if (c[other] > 0) return -1;  // sequences and phrase or audio content never sound together
    if (c[kind] == 0 && SoftEmu32_setMode(kind) != 0) return -1;
  }
  ++c[kind];
  if (kind == kSoundSequence && c[kind] == 1) {
    SoftEmu41_setting(0x10031, 0, nullptr);
    audio3dApplyReverb();
    audio3dApplyOutput();
  }
  return 0;
}

std::int32_t soundChipRelease(std::int32_t kind) {
  if (kind < 0 || kind > 3) return 0;
  std::int32_t* c = gTones.counters;
  if (c[kind] > 0) --c[kind];
  if (kind != kSoundCheck && c[0] == 0 && c[1] == 0 && c[2] == 0) {
    SoftEmu32_setMode(1);
    std::int32_t zero[2] = {0, 0};  // the reverb's type-and-time setting reads two words
    SoftEmu41_setting(0x10029, 0, zero);
    SoftEmu41_setting(0x10031, 1, zero);
    SoftEmu41_setting(0x10031, 12, zero);
    audio3dReleaseHolder(kHolderReverb);
  }
  return 0;
}

std::int32_t soundChipSequenceActive() { return gTones.counters[kSoundSequence] > 0 ? 1 : 0; }

std::int32_t singleToneStart(std::int32_t note, std::int32_t durationMs, std::int32_t volume) {
  // Every byte of a MIDI message must stay below 128.
  if (note < 0 || note > 127 || volume < 0 || volume > 127) return -1;
  std::lock_guard<std::recursive_mutex> lock(gToneLock);
  SingleToneSlot* slot = nullptr;
  for (SingleToneSlot& s : gTones.slots)
    if (!s.toneId) {
      slot = &s;
      break;
    }
  if (!slot) return -1;
  gTones.lastToneId = gTones.lastToneId >= 0x7FFFFFFF ? 1 : gTones.lastToneId + 1;
  *slot = {0, gTones.lastToneId, note, durationMs, volume};
  if (!gTones.streamOpen && OpenStream() < 0) {
    *slot = {0, 0, 0, 0, 0};
    return -1;
  }
  std::int32_t channel = -1;
  for (std::int32_t i = 0; i < kToneSlots; ++i)
    if (gTones.streamUsers[i] == -1) {
      gTones.streamUsers[i] = slot->toneId;
      channel = i;
      break;
    }
  if (channel < 0) {
    *slot = {0, 0, 0, 0, 0};
    return -1;
  }
  slot->channel = channel;
  Send(static_cast<std::uint8_t>(0xC0 + channel), kToneProgram, 0);
  return Send(static_cast<std::uint8_t>(0x90 + channel), static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(volume));
}

void singleToneStopAll() {
  std::lock_guard<std::recursive_mutex> lock(gToneLock);
  if (!gTones.streamOpen) return;
  for (SingleToneSlot& slot : gTones.slots) {
    if (!slot.toneId) continue;
    if (Send(static_cast<std::uint8_t>(0x90 + slot.channel), static_cast<std::uint8_t>(slot.note), 0) < 0) break;
    FreeSlot(slot);
  }
  CloseStreamWhenUnused();
}

}  // namespace quor
