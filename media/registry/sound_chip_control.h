// The sound-chip library's start and stop, the arbitration of it between the player
// families, and single tones on a shared event stream that ticks every 20 ms.
#pragma once

#include <cstdint>

namespace quor {

// The four user kinds of the library.
constexpr std::int32_t kSoundVoiceScript = 0, kSoundSequence = 1, kSoundPhrase = 2, kSoundCheck = 3;

void SoundChipEmuStart();
std::int32_t SoundChipEmuStop();
bool SoundChipEmuStarted();

std::int32_t soundChipAcquire(std::int32_t kind);
std::int32_t soundChipRelease(std::int32_t kind);
std::int32_t soundChipSequenceActive();

std::int32_t singleToneStart(std::int32_t note, std::int32_t durationMs, std::int32_t volume);
void singleToneStopAll();

}  // namespace quor
