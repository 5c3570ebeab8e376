// An MNG player's own copy of an animation (see mng_player.h), which libmng reads through
// a memory stream: rewritten where libmng would never end a pass (a TERM that repeats),
// and checked where libmng would not return for minutes (the counts and nesting of LOOP
// chunks).
#pragma once

#include <cstdint>

#include "media/platform/snapshot_encoding.h"

namespace quor::mng {

inline constexpr std::uint8_t kSignature[8] = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

struct MngPlayer;

struct MngSource {
  MemoryStream* stream = nullptr;
  std::uint8_t* bytes = nullptr;  // the stream's own copy of the content
  void (*endOfPass)(MngPlayer*) = nullptr;
  // Shows a composed frame of a display over this source; none for a dry run's source.
  void (*draw)(const RgbImageBuffer* canvas, const MngSource* source) = nullptr;
  MngPlayer* owner = nullptr;
  std::int32_t ownerId = 0;
  std::int32_t lastFrameMs = -1;  // the delay a repeating TERM puts after the last frame
};

// Copies the content into the source (freeing what it held): 0, kMngLoopsBeyondBound,
// or -1 for content that cannot be held.
std::int32_t MakeSource(MngSource* source, const std::uint8_t* data, std::int32_t length);
void FreeSource(MngSource* source);

}  // namespace quor::mng
