// The sound-chip library's start and stop, the arbitration of it between the player
// families, and single tones on a shared event stream that ticks every 20 ms.
//
// SoundChipEmuPaint, the library's paint callback, writes the RGB555 pixels into the LCD's
// screen graphics or the current off-screen surface.
#pragma once

#include <cstdint>

namespace quor {

// The four user kinds of the library.
constexpr std::int32_t kSoundVoiceScript = 0, kSoundSequence = 1, kSoundPhrase = 2, kSoundCheck = 3;

void SoundChipEmuStart();
std::int32_t SoundChipEmuStop();
bool SoundChipEmuStarted();
// The library's paint callback (its own thread, or the caller's for a repaint): kind 0
// paints a part (rect: x, y, width, height) of a width × height block of RGB555 pixels
// onto the LCD surface at `destination` and shows it, kind 1 into the current off-screen
// surface (the LCD's when there is none), kind 2 nothing.
void SoundChipEmuPaint(std::int32_t kind, std::intptr_t, std::intptr_t, const std::int16_t* rect,
                       const std::int16_t* destination, const std::uint16_t* pixels, std::int32_t width,
                       std::int32_t height);

std::int32_t soundChipAcquire(std::int32_t kind);
std::int32_t soundChipRelease(std::int32_t kind);
std::int32_t soundChipSequenceActive();

std::int32_t singleToneStart(std::int32_t note, std::int32_t durationMs, std::int32_t volume);
void singleToneStopAll();

}  // namespace quor
