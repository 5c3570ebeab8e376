// What the 3D sound field and the pitch and sync controllers reach of a sequence player,
// by player id: its stream, state, 3D flags (bit 0 chosen 3D mode, bit 1 holds 3D
// channels on its stream) and 3D parameter block, and a hook run when it is destroyed.
#pragma once

#include <cstdint>

#include "media/registry/media_handler.h"
#include "media/soundchip/soft_emu.h"

namespace quor {

std::int32_t sequenceGetLibraryHandle(std::int32_t player);
std::int32_t sequenceGetState(std::int32_t player);
std::int32_t sequenceGet3dFlags(std::int32_t player);
void sequenceSet3dFlags(std::int32_t player, std::int32_t flags);
soundchip::Audio3DBlock* sequenceGet3dBlock(std::int32_t player);
void sequenceSetDestroyHook(std::int32_t player, void (*hook)(std::int32_t player));

// What a SMAF player keeps for its stream between loads: the play end in ms (-1 none;
// sent at the next load), the volume of the voice part (the HV script) and of each of the
// 16 channels (0 to 127; sent at each load, and at once to an open stream).
struct SequencePartSettings {
  std::int32_t playEnd;
  std::int32_t voicePartVolume;
  std::int32_t channelVolumes[16];
};
// NULL for an unknown player.
SequencePartSettings* sequenceGetPartSettings(std::int32_t player);

// The SMAF handler's typed controls of its own: play end, voice-part volume and channel
// volumes, then the 3D sound field's.
const MediaTypedControlList* sequenceSmafTypedControls();

// The metadata functions of a handler of the family (NULL for tone sequences) and the
// MIDI functions of its MIDI handlers.
const MediaMetadataFunctions* sequenceMetadataFunctions(std::int32_t mediaType);
const MediaMidiFunctions* sequenceMidiFunctions();

}  // namespace quor
