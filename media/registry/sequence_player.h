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

// The metadata functions of a handler of the family (NULL for tone sequences) and the
// MIDI functions of its MIDI handlers.
const MediaMetadataFunctions* sequenceMetadataFunctions(std::int32_t mediaType);
const MediaMidiFunctions* sequenceMidiFunctions();

}  // namespace quor
