#include "media/registry/tone_sequence.h"

#include <algorithm>
#include <mutex>

namespace quor {
namespace {

constexpr std::uint8_t kVersion = 254, kTempo = 253, kResolution = 252, kBlockStart = 251, kBlockEnd = 250,
                       kPlayBlock = 249, kSetVolume = 248, kRepeat = 247, kSilence = 255;
constexpr std::int32_t kNoReturn = 255;
// Blocks that play blocks multiply the notes: a sequence of more notes than this is refused
// rather than stepped for ever (its notes may be shorter than one tick, so the duration
// limit alone does not end the walk).
constexpr std::int32_t kMaxNotes = 1 << 20;
// Nor is a sequence whose walk visits more events than this: blocks without notes that
// play each other double the walk at each level and no note limit ever stops it. Each
// block's walk is summed once, from the blocks it plays (defined before it), so a
// sequence is judged in time linear in its bytes and every walk of it is bounded.
constexpr std::int32_t kMaxWalk = 1 << 23;

// The module's allocator pair (every caller passes the same) and its list of sequences.
ToneAlloc gAlloc;
ToneFree gFree;
ToneSequence* gSequences;
std::mutex gListLock;

bool IsNoteOrSilence(std::uint8_t b) { return b < 128 || b == kSilence; }

// The event at offset: true with its kind byte when its two bytes are inside the data and
// its operand is valid; `malformed` when it would run past the end.
bool ReadEvent(const ToneSequence* s, std::int32_t at, bool& malformed) {
  malformed = false;
  if (at >= s->length) return false;
  std::uint8_t kind = s->data[at];
  bool known = IsNoteOrSilence(kind) || kind == kPlayBlock || kind == kSetVolume || kind == kRepeat;
  if (!known) return false;
  if (at + 1 >= s->length) return malformed = true, false;
  std::uint8_t operand = s->data[at + 1];
  if (IsNoteOrSilence(kind)) return operand >= 1 && operand <= 127;
  if (kind == kPlayBlock) return operand < 128;
  if (kind == kSetVolume) return operand <= 100;
  // Repeat: a multiplier of 2 to 127, then a note or silence of duration 1 to 127.
  if (operand < 2 || operand > 127) return false;
  if (at + 3 >= s->length) return malformed = true, false;
  return IsNoteOrSilence(s->data[at + 2]) && s->data[at + 3] >= 1 && s->data[at + 3] <= 127;
}

ToneBlock* FindBlock(const ToneSequence* s, std::int32_t number) {
  for (ToneBlock* b = s->blocks; b; b = b->link)
    if (b->number == number) return b;
  return nullptr;
}

// The walk of an event that costs `events` more: saturated just above the limit.
std::int32_t AddWalk(std::int32_t walk, std::int32_t events) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{walk} + events, kMaxWalk + 1));
}

// The events that playing the event at `at` visits: one, and a played block's walk.
std::int32_t EventWalk(const ToneSequence* s, std::int32_t at) {
  if (s->data[at] != kPlayBlock) return 1;
  return AddWalk(1, FindBlock(s, s->data[at + 1])->walk);
}

void FreeBlocks(ToneSequence* s) {
  while (ToneBlock* b = s->blocks) {
    s->blocks = b->link;
    gFree(b);
  }
}

bool Validate(ToneSequence* s) {
  std::int32_t at = 2;
  bool malformed;
  if (at + 1 < s->length && s->data[at] == kTempo) {
    if (s->data[at + 1] < 5 || s->data[at + 1] > 127) return false;
    s->tempo = s->data[at + 1];
    at += 2;
  }
  if (at + 1 < s->length && s->data[at] == kResolution) {
    if (s->data[at + 1] < 1 || s->data[at + 1] > 127) return false;
    s->resolution = s->data[at + 1];
    at += 2;
  }
  while (at < s->length && s->data[at] == kBlockStart) {
    if (at + 1 >= s->length) return false;
    std::int32_t number = s->data[at + 1];
    if (number >= 128 || FindBlock(s, number)) return false;
    std::int32_t first = at + 2, walk = 1;  // its block end
    at = first;
    while (ReadEvent(s, at, malformed)) {
      if (s->data[at] == kPlayBlock && (s->data[at + 1] == number || !FindBlock(s, s->data[at + 1]))) return false;
      walk = AddWalk(walk, EventWalk(s, at));
      at += 2;
    }
    if (malformed || at + 1 >= s->length || s->data[at] != kBlockEnd || s->data[at + 1] != number) return false;
    auto* block = static_cast<ToneBlock*>(gAlloc(sizeof(ToneBlock)));
    if (!block) return false;
    *block = {s->blocks, number, first, at, kNoReturn, walk};
    s->blocks = block;
    at += 2;
  }
  s->bodyOffset = at;
  if (at >= s->length) return false;  // at least one event
  std::int32_t walk = 0;
  while (at < s->length) {
    if (!ReadEvent(s, at, malformed)) return false;
    if (s->data[at] == kPlayBlock && !FindBlock(s, s->data[at + 1])) return false;
    walk = AddWalk(walk, EventWalk(s, at));
    at += 2;
  }
  return at == s->length && walk <= kMaxWalk;
}

bool ComputeTotal(ToneSequence* s) {
  omToneSeq_rewind(s);
  std::int64_t total = 0;
  std::int32_t notes = 0;
  ToneNote note;
  std::int32_t r;
  while ((r = omToneSeq_nextNote(s, &note)) == 1) {
    total += static_cast<std::int64_t>(note.ticks) * s->tickMicros;
    if (total > 0x7FFFFFFF || ++notes > kMaxNotes) return false;
  }
  if (r < 0) return false;
  s->totalMicros = static_cast<std::int32_t>(total);
  s->noteCount = notes;
  omToneSeq_rewind(s);
  return true;
}

}  // namespace

std::int32_t omToneSeq_checkHeader(const std::uint8_t* data, std::int32_t length) {
  return data && length >= 4 && data[0] == kVersion && data[1] == 1 ? 0 : -1;
}

ToneSequence* omToneSeq_create(const std::uint8_t* data, std::int32_t length, std::int32_t tickMicros, ToneAlloc alloc,
                               ToneFree free) {
  gAlloc = alloc;
  gFree = free;
  if (!alloc || !free || tickMicros <= 0 || omToneSeq_checkHeader(data, length) != 0) return nullptr;
  auto* s = static_cast<ToneSequence*>(alloc(sizeof(ToneSequence)));
  if (!s) return nullptr;
  *s = {};
  s->data = data;
  s->length = length;
  s->tempo = 255;
  s->resolution = 64;
  s->volume = 100;
  s->tickMicros = tickMicros;
  s->multiplier = 1;
  bool valid = Validate(s);
  if (valid && s->tempo == 255) s->tempo = 30;
  if (!valid || !ComputeTotal(s)) {
    FreeBlocks(s);
    free(s);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(gListLock);
  s->link = gSequences;
  gSequences = s;
  return s;
}

std::int32_t omToneSeq_destroy(ToneSequence* sequence) {
  if (!sequence) return -1;
  {
    std::lock_guard<std::mutex> lock(gListLock);
    for (ToneSequence** p = &gSequences; *p; p = &(*p)->link)
      if (*p == sequence) {
        *p = sequence->link;
        break;
      }
  }
  FreeBlocks(sequence);
  gFree(sequence);
  return 0;
}

std::int32_t omToneSeq_rewind(ToneSequence* s) {
  if (!s) return -1;
  s->offset = s->bodyOffset;
  s->pendingSilence = 0;
  s->multiplier = 1;
  s->volume = 100;
  for (ToneBlock* b = s->blocks; b; b = b->link) b->returnOffset = kNoReturn;
  return 0;
}

std::int32_t omToneSeq_nextNote(ToneSequence* s, ToneNote* out) {
  if (!s || !out || s->tickMicros < 1) return -1;
  if (s->pendingSilence > 0) {
    *out = {kSilence, s->pendingSilence, 0};
    s->pendingSilence = 0;
    return 1;
  }
  bool malformed;
  while (s->offset < s->length) {
    std::int32_t at = s->offset;
    if (!ReadEvent(s, at, malformed)) {
      if (malformed || at + 1 >= s->length || s->data[at] != kBlockEnd) return -1;
      ToneBlock* block = FindBlock(s, s->data[at + 1]);
      if (!block || block->returnOffset == kNoReturn) return -1;
      s->offset = block->returnOffset;
      block->returnOffset = kNoReturn;
      continue;
    }
    std::uint8_t kind = s->data[at], operand = s->data[at + 1];
    s->offset = at + 2;
    if (kind == kPlayBlock) {
      ToneBlock* block = FindBlock(s, operand);
      if (!block || block->returnOffset != kNoReturn) return -1;  // a block inside itself
      block->returnOffset = s->offset;
      s->offset = block->firstEvent;
    } else if (kind == kSetVolume) {
      s->volume = operand;
    } else if (kind == kRepeat) {
      s->multiplier = operand;
    } else {
      // In 64 bits: a long note at a slow tempo overflows 32 (a sequence of such a note
      // is malformed rather than given a wrapped length).
      std::int64_t ticks =
          std::int64_t{60000000 / (s->tempo * s->resolution)} * operand * s->multiplier / s->tickMicros;
      s->multiplier = 1;
      if (ticks > 0x7FFFFFFF) return -1;
      *out = {kind, static_cast<std::int32_t>(ticks), static_cast<std::uint8_t>(kind == kSilence ? 0 : s->volume)};
      return 1;
    }
  }
  return 0;
}

std::int32_t omToneSeq_seek(ToneSequence* s, std::int32_t micros) {
  if (!s) return -1;
  if (micros > s->totalMicros) micros = s->totalMicros;
  if (micros < 0) micros = 0;
  std::int64_t target = micros / s->tickMicros * static_cast<std::int64_t>(s->tickMicros), sum = 0;
  omToneSeq_rewind(s);
  ToneNote note;
  while (sum < target && omToneSeq_nextNote(s, &note) == 1) {
    sum += static_cast<std::int64_t>(note.ticks) * s->tickMicros;
    if (sum > target) {
      s->pendingSilence = static_cast<std::int32_t>((sum - target) / s->tickMicros);
      break;
    }
  }
  return 0;
}

std::int32_t omToneSeq_getDuration(const ToneSequence* s) { return s ? s->totalMicros : -1; }
std::int32_t omToneSeq_getTempo(const ToneSequence* s) { return s && s->tempo != 255 ? s->tempo * 4 : -1; }
std::int32_t omToneSeq_getNoteCount(const ToneSequence* s) { return s ? s->noteCount : -1; }

}  // namespace quor
