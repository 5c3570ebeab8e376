// Tone sequences: validation, total duration and note-by-note stepping for a player on a
// fixed timer tick. The sequence reads the caller's bytes in place (they are not copied).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quor {

using ToneAlloc = void* (*)(std::size_t size);
using ToneFree = void (*)(void* block);

struct ToneBlock {
  ToneBlock* link;
  std::int32_t number;
  std::int32_t firstEvent;
  std::int32_t endOffset;
  std::int32_t returnOffset;  // 255 when none
  std::int32_t walk;          // events a play of the block visits, its end included
};

struct ToneSequence {
  ToneSequence* link;
  const std::uint8_t* data;
  std::int32_t length;
  ToneBlock* blocks;
  std::int32_t tempo;       // 255 while unset
  std::int32_t resolution;  // 64
  std::int32_t bodyOffset;
  std::int32_t offset;
  std::int32_t totalMicros;
  std::int32_t noteCount;
  std::int32_t volume;  // 100
  std::int32_t tickMicros;
  std::int32_t pendingSilence;  // ticks
  std::int32_t multiplier;      // of the next note, 1 unless a repeat came
};

struct ToneNote {
  std::uint8_t note;  // 255 for silence
  std::int32_t ticks;
  std::uint8_t volume;
};

std::int32_t omToneSeq_checkHeader(const std::uint8_t* data, std::int32_t length);
ToneSequence* omToneSeq_create(const std::uint8_t* data, std::int32_t length, std::int32_t tickMicros, ToneAlloc alloc,
                               ToneFree free);
std::int32_t omToneSeq_destroy(ToneSequence* sequence);
std::int32_t omToneSeq_rewind(ToneSequence* sequence);
// 1 a note, 0 the end, -1 malformed.
std::int32_t omToneSeq_nextNote(ToneSequence* sequence, ToneNote* note);
std::int32_t omToneSeq_seek(ToneSequence* sequence, std::int32_t micros);
std::int32_t omToneSeq_getDuration(const ToneSequence* sequence);
std::int32_t omToneSeq_getTempo(const ToneSequence* sequence);
std::int32_t omToneSeq_getNoteCount(const ToneSequence* sequence);

}  // namespace quor
