// What the 3D sound field and the pitch and sync controllers reach of a sequence player,
// by player id: its stream, state, 3D flags (bit 0 chosen 3D mode, bit 1 holds 3D
// channels on its stream) and 3D parameter block, and a hook run when it is destroyed;
// what its metadata and video functions read and keep.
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

// The sections a SMAF file may name, each with a start and an end: melody A, melody B,
// ending, intro, interlude, climax, refrain, then P0 to Pf. Their library tags are "P"
// and the letter or hexadecimal digit.
constexpr std::int32_t kSequenceSections = 23;
constexpr char kSequenceSectionTags[] = "ABEIKSR0123456789abcdef";

constexpr std::int32_t kSequenceMaxEncodings = 16, kSequenceMaxContentType = 128;

// What the metadata functions read of a player or a check record (a check id is above
// 0x10000): the stream (-1 when none is open), the text encodings, the check's section
// times (start and end in ms of each section, -1 when absent) and its content-type text
// (length -1 when none).
struct SequenceMetadataSource {
  bool check;
  std::int32_t handle;
  const std::int32_t* encodings;
  std::int32_t encodingCount;
  const std::int32_t* sectionTimes;
  const char16_t* contentType;
  std::int32_t contentTypeLength;
};
// False for an unknown id or when the text encodings cannot be had; loads them first.
bool sequenceMetadataSource(std::int32_t id, SequenceMetadataSource* out);

// The video control's rectangle on the display, the content's offset in it and the
// library's display mode (0 painting on the display, 1 into the off-screen surface, 2 not
// painting); kept by the player, sent to its stream.
struct SequenceDisplay {
  std::int32_t x, y, width, height;
  std::int32_t offsetX, offsetY;
  std::int32_t mode;
};
SequenceDisplay* sequenceGetDisplay(std::int32_t player);
// Sends the rectangle and the offset as the library's display rectangle.
std::int32_t sequenceSendDisplayRect(std::int32_t handle, const SequenceDisplay& display);
// The SMAF handler's video functions (media/platform's MediaVideoFunctions).
const void* sequenceVideoFunctions();

}  // namespace quor
