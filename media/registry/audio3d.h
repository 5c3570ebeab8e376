// The 3D sound field of the sequence players: one 3D source per player (position,
// velocity, rolloff, reverb send, listener-relative flag), one listener with orientation,
// reverb presets and the output device, the four 3D channels and the holder of the
// library's effects. Each source's parameters reach its stream as an Audio3DBlock.
//
// Java reaches the sources, the listener, presets and channels as the typed controls
// 0x10000040 to 0x10000042 of the sequence handlers.
#pragma once

#include <cstdint>

#include "media/soundchip/soft_emu.h"

namespace quor {

constexpr std::int32_t kReverbPresetOff = 7;
constexpr std::int32_t kHolderNone = 0, kHolderSmafEffects = 1, kHolderReverb = 2;

// Control types of the typed controls of the sequence handlers.
constexpr std::int32_t kTypeExtendedAudio = 0x10000040, kTypeAudio3d = 0x10000041, kTypeReverb = 0x10000042;

struct MediaAudio3dFunctions {
  std::int32_t (*isAvailable)(std::int32_t player);
  void (*getPosition)(std::int32_t player, std::int32_t* x, std::int32_t* y, std::int32_t* z);
  void (*setPosition)(std::int32_t player, std::int32_t x, std::int32_t y, std::int32_t z);
  void (*getVelocity)(std::int32_t player, std::int32_t* x, std::int32_t* y, std::int32_t* z);
  void (*setVelocity)(std::int32_t player, std::int32_t x, std::int32_t y, std::int32_t z);
  void (*getRolloff)(std::int32_t player, std::int32_t* a, std::int32_t* b, std::int32_t* c);
  void (*setRolloff)(std::int32_t player, std::int32_t a, std::int32_t b, std::int32_t c);
  std::int32_t (*isListenerRelative)(std::int32_t player);
  void (*setListenerRelative)(std::int32_t player, std::int32_t flag);
};

struct MediaExtendedAudioFunctions {
  std::int32_t (*getMode)(std::int32_t player);
  std::int32_t (*setMode)(std::int32_t player, std::int32_t mode);
};

struct MediaReverbFunctions {
  std::int32_t (*getLevel)(std::int32_t player);
  void (*setLevel)(std::int32_t player, std::int32_t level);
};

const MediaAudio3dFunctions* audio3dFunctions();
const MediaExtendedAudioFunctions* audio3dExtendedFunctions();
const MediaReverbFunctions* audio3dReverbFunctions();

std::int32_t audio3dFreeChannels();
std::int32_t audio3dTakeChannels(std::int32_t n);
void audio3dGiveChannels(std::int32_t n);
std::int32_t audio3dClaimHolder(std::int32_t holder);
std::int32_t audio3dGetHolder();
void audio3dReleaseHolder(std::int32_t holder);
void audio3dApplyReverb();
void audio3dApplyOutput();
void audio3dMergeBlock(std::int32_t player, const soundchip::Audio3DBlock& block);
void audio3dApplyBlock(std::int32_t player);
void env3dReset();

// The listener (Environment3DImpl).
std::int32_t env3dGetOutputDevice();
void env3dSetOutputDevice(std::int32_t device);
void env3dCommit();
void env3dSetDeferredCommit(bool deferred);
void env3dGetListenerOrientation(std::int32_t out[6]);
std::int32_t env3dSetListenerOrientation(const std::int32_t orientation[6]);
void env3dGetListenerPosition(std::int32_t out[3]);
void env3dSetListenerPosition(const std::int32_t position[3]);
void env3dGetListenerVelocity(std::int32_t out[3]);
void env3dSetListenerVelocity(const std::int32_t velocity[3]);
std::int32_t env3dGetReverbTime();
void env3dSetReverbTime(std::int32_t ms);
std::int32_t env3dGetReverbPreset();
std::int32_t env3dSetReverbPreset(std::int32_t preset);

}  // namespace quor
