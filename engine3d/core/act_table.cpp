// Action tables: the Mtra loader and the evaluation of bone keys and pattern
// steps at a frame.
#include <cstring>

#include "act_table_internal.h"
#include "backend.h"
#include "fixed_math.h"
#include "lockable.h"
#include "lumi3d/lumi3d_api.h"
#include "stream_reader.h"

using namespace l3d;

namespace {

// Key records as the loader lays them out in the table's block. Each track
// reference points into the data area of the same block.
struct TrackRef {
  // In bytes from the start of the block, not of the data area.
  uint32_t offset;
  uint32_t count;
};
struct MatrixRecord {
  int16_t m[12];
};
struct FullRecord {  // type 2
  TrackRef translation, scale, direction, roll;
};
struct FixedTranslationRecord {  // type 3
  int16_t t[3];
  // Stands before the track reference here, but the stream carries it after the direction keys.
  int16_t roll;
  TrackRef direction;
};
struct DirectionRollRecord {  // type 4
  TrackRef direction, roll;
};
struct DirectionRecord {  // type 5
  TrackRef direction;
};
struct MovingRecord {  // type 6
  TrackRef translation, direction, roll;
};
struct PatternRecord {
  TrackRef keys;
};

// Bytes per record, indexed by key type; type 1 needs no record. The load sizes the record area
// from this table, so it has to match the structs.
const uint32_t kRecordSize[7] = {sizeof(MatrixRecord),        0,
                                 sizeof(FullRecord),          sizeof(FixedTranslationRecord),
                                 sizeof(DirectionRollRecord), sizeof(DirectionRecord),
                                 sizeof(MovingRecord)};
// Key offsets are 24 bits wide, so a block may not exceed 16 MB.
const uint64_t kMaxBlock = 1u << 24;

// Fills the block during one load. One cursor advances through the fixed-size records and one
// through the key data, and each is checked against the end of its area before anything is written
// there.
struct Loader {
  // A copy of the caller's reader. The load loop goes on reading frame counts and key types
  // through the original, so both must advance the same stream.
  StreamReader in;
  uint8_t* block;
  uint32_t recordNext, recordEnd;
  uint32_t dataNext, dataEnd;
  uint32_t wordsRead = 0;
  int32_t frameLimit = 0;

  bool placeRecord(uint32_t size, uint32_t& offset) {
    if (size > recordEnd - recordNext) return false;
    offset = recordNext;
    recordNext += size;
    return true;
  }
  // Reads one track of keys with `values` values each (1, 3, or pattern 2).
  bool readTrack(uint32_t valuesPerKey, TrackRef& ref) {
    uint32_t n = in.u16();
    uint32_t wordsPerKey = valuesPerKey + 1;
    // A key is its frame followed by its values, 16 bits each: 2 keys of 3 values take 2 * 4 * 2 =
    // 16 bytes.
    uint64_t bytes = uint64_t(n) * wordsPerKey * 2;
    if (in.failed() || bytes > dataEnd - dataNext) return false;
    ref.offset = dataNext;
    ref.count = n;
    auto* words = reinterpret_cast<uint16_t*>(block + dataNext);
    for (uint32_t i = 0; i < n * wordsPerKey; ++i) words[i] = static_cast<uint16_t>(in.u16());
    dataNext += static_cast<uint32_t>(bytes);
    wordsRead += n * wordsPerKey;
    if (in.failed() || n < 1) return false;
    int32_t previous = -1;
    for (uint32_t k = 0; k < n; ++k) {
      int32_t frame = words[k * wordsPerKey];
      // The evaluation relies on this order. Key 0 at frame 0 means there is a key at or before
      // any frame, and strictly rising frames keep the divisor in evalTrack above zero. Frames 0,
      // 10, 10 are refused.
      if ((k == 0 && frame != 0) || frame <= previous) return false;
      previous = frame;
    }
    return previous <= frameLimit;
  }
  template <class R>
  R* record(uint32_t& offset) {
    if (!placeRecord(sizeof(R), offset)) return nullptr;
    return reinterpret_cast<R*>(block + offset);
  }
  // Reads one bone key in stream order and packs its type and record offset into word: type 4 at
  // offset 0x120 gives 0x04000120. Type 1 has no data and keeps offset 0.
  bool readKey(uint32_t type, uint32_t& word) {
    uint32_t offset = 0;
    switch (type) {
      case 0: {
        auto* r = record<MatrixRecord>(offset);
        if (!r) return false;
        for (auto& v : r->m) v = static_cast<int16_t>(in.s16());
        break;
      }
      case 1: break;
      case 2: {
        auto* r = record<FullRecord>(offset);
        if (!r || !readTrack(3, r->translation) || !readTrack(3, r->scale) || !readTrack(3, r->direction) ||
            !readTrack(1, r->roll))
          return false;
        break;
      }
      case 3: {
        auto* r = record<FixedTranslationRecord>(offset);
        if (!r) return false;
        for (auto& v : r->t) v = static_cast<int16_t>(in.s16());
        if (!readTrack(3, r->direction)) return false;
        r->roll = static_cast<int16_t>(in.s16());
        break;
      }
      case 4: {
        auto* r = record<DirectionRollRecord>(offset);
        if (!r || !readTrack(3, r->direction) || !readTrack(1, r->roll)) return false;
        break;
      }
      case 5: {
        auto* r = record<DirectionRecord>(offset);
        if (!r || !readTrack(3, r->direction)) return false;
        break;
      }
      case 6: {
        auto* r = record<MovingRecord>(offset);
        if (!r || !readTrack(3, r->translation) || !readTrack(3, r->direction) || !readTrack(1, r->roll)) return false;
        break;
      }
      default: return false;
    }
    word = (type << 24) | offset;
    return !in.failed();
  }
};

// keyTable and frameCounts point into the block, so they are cleared with it. The allocator and
// the figure stay, for the next load to use.
void releaseTable(ActTable* t) {
  freeBlock(t->allocator, t->buffer);
  t->buffer = nullptr;
  t->numActions = t->numBones = 0;
  t->keyTable = nullptr;
  t->frameCounts = nullptr;
}

// Empties the table and gives up its figure. An earlier table is lost as well, even when only the
// new header was bad.
bool failLoad(ActTable* t) {
  releaseTable(t);
  unlockObject(t->figure);
  t->figure = nullptr;
  t->lockCount = 0;
  return false;
}

const uint8_t* blockOf(const ActTable* t) { return static_cast<const uint8_t*>(t->buffer); }

// Evaluates a track of n keys with `values` values each at the 16.16 frame.
void evalTrack(const ActTable* t, const TrackRef& ref, int valuesPerKey, int32_t frame, int32_t* out) {
  const auto* w = reinterpret_cast<const uint16_t*>(blockOf(t) + ref.offset);
  const int stride = valuesPerKey + 1;
  if (frame < 0) frame = 0;
  const uint32_t f = static_cast<uint32_t>(frame) >> 16;
  // The block holds raw unsigned words; the inner cast restores the sign, so 0xFFFF reads as -1.
  auto valuesOf = [&](uint32_t k, int i) { return static_cast<int32_t>(static_cast<int16_t>(w[k * stride + 1 + i])); };
  // k ends as the first key after the frame; when there is none, the last key's values hold.
  uint32_t k = 1;
  while (ref.count > 1 && k < ref.count && !(f < w[k * stride])) ++k;
  if (ref.count == 1 || k >= ref.count) {
    const uint32_t last = ref.count - 1;
    for (int i = 0; i < valuesPerKey; ++i) out[i] = valuesOf(last, i);
    return;
  }
  const uint32_t p = k - 1;
  const uint32_t pf = w[p * stride], kf = w[k * stride];
  // The position between the two keys as a 16.16 fraction, below 65536 because f lies before key
  // k. With keys at 0 and 10, frame 5.0 gives 327680 / 10 = 32768, and values 100 and 200 then
  // blend to 150.
  const uint32_t tt = (static_cast<uint32_t>(frame) - pf * 65536u) / (kf - pf);
  for (int i = 0; i < valuesPerKey; ++i) {
    int32_t a = valuesOf(p, i), b = valuesOf(k, i);
    out[i] = wadd(a, wadd(wmul(b - a, static_cast<int32_t>(tt)), 0x8000) >> 16);
  }
}

Vec3i evalVector(const ActTable* t, const TrackRef& ref, int32_t frame) {
  int32_t v[3];
  evalTrack(t, ref, 3, frame, v);
  return Vec3i{v[0], v[1], v[2]};
}
// Blending two directions changes the length, so the result is normalized before a rotation is
// built from it.
Vec3i evalDirection(const ActTable* t, const TrackRef& ref, int32_t frame) {
  Vec3i raw = evalVector(t, ref, frame), unit;
  Vec3i_normalize12(&unit, &raw);
  return unit;
}
int32_t evalScalar(const ActTable* t, const TrackRef& ref, int32_t frame) {
  int32_t v;
  evalTrack(t, ref, 1, frame, &v);
  return v;
}
void setTranslation(Atrans3i& m, const Vec3i& v) { m.m[3] = v.x, m.m[7] = v.y, m.m[11] = v.z; }

bool validAction(const ActTable* t, int32_t action) { return t && t->buffer && action >= 0 && action < t->numActions; }

}  // namespace

namespace l3d {

// Splits the bone's key word into type (top 8 bits) and record offset (low 24) and builds the
// transform from that record. Types 0 and 1 ignore the frame. A bad action or bone answers false
// and leaves out untouched.
bool actTableBone(const ActTable* t, int32_t action, int32_t bone, int32_t frame, Atrans3i& out) {
  if (!validAction(t, action) || bone < 0 || bone >= t->numBones) return false;
  const uint32_t word = t->keyTable[action][bone];
  const uint8_t* rec = blockOf(t) + (word & 0xFFFFFF);
  switch (word >> 24) {
    case 0: {
      const auto* r = reinterpret_cast<const MatrixRecord*>(rec);
      for (int i = 0; i < 12; ++i) out.m[i] = r->m[i];
      break;
    }
    case 2: {
      const auto* r = reinterpret_cast<const FullRecord*>(rec);
      rotationFromDirectionScaled(out, evalVector(t, r->scale, frame), evalDirection(t, r->direction, frame),
                                  evalScalar(t, r->roll, frame));
      setTranslation(out, evalVector(t, r->translation, frame));
      break;
    }
    case 3: {
      const auto* r = reinterpret_cast<const FixedTranslationRecord*>(rec);
      rotationFromDirection(out, evalDirection(t, r->direction, frame), r->roll);
      setTranslation(out, Vec3i{r->t[0], r->t[1], r->t[2]});
      break;
    }
    case 4: {
      const auto* r = reinterpret_cast<const DirectionRollRecord*>(rec);
      rotationFromDirection(out, evalDirection(t, r->direction, frame), evalScalar(t, r->roll, frame));
      setTranslation(out, Vec3i{0, 0, 0});
      break;
    }
    case 5: {
      const auto* r = reinterpret_cast<const DirectionRecord*>(rec);
      rotationFromDirection(out, evalDirection(t, r->direction, frame), 0);
      setTranslation(out, Vec3i{0, 0, 0});
      break;
    }
    case 6: {
      const auto* r = reinterpret_cast<const MovingRecord*>(rec);
      rotationFromDirection(out, evalDirection(t, r->direction, frame), evalScalar(t, r->roll, frame));
      setTranslation(out, evalVector(t, r->translation, frame));
      break;
    }
    default: Atrans3i_setIdentity(&out); break;
  }
  return true;
}

// Pattern keys switch without blending: with keys at 0, 4 and 8, frame 5.5 takes the key at 4. Its
// first value fills the low half of the result, so values 3 and 1 give 0x00010003.
uint32_t actTablePattern(const ActTable* t, int32_t action, int32_t frame) {
  if (!validAction(t, action)) return 0;
  // The slot after the last bone holds a bare block offset, without type bits.
  const uint32_t offset = t->keyTable[action][t->numBones];
  if (offset == 0) return 0;
  const auto* r = reinterpret_cast<const PatternRecord*>(blockOf(t) + offset);
  const auto* w = reinterpret_cast<const uint16_t*>(blockOf(t) + r->keys.offset);
  const uint32_t f = frame < 0 ? 0 : static_cast<uint32_t>(frame) >> 16;
  uint32_t chosen = 0;
  for (uint32_t k = 1; k < r->keys.count && w[k * 3] <= f; ++k) chosen = k;
  return w[chosen * 3 + 1] | (static_cast<uint32_t>(w[chosen * 3 + 2]) << 16);
}

}  // namespace l3d

extern "C" {

void ActTable_initialize(ActTable* table, Lumi3DAllocator* allocator) {
  std::memset(table, 0, sizeof *table);
  table->allocator = allocator;
}

void ActTable_finalize(ActTable* table) {
  // The block has to go first, while the allocator is still known. Afterwards loads fail until
  // ActTable_initialize sets an allocator again.
  releaseTable(table);
  unlockObject(table->figure);
  ActTable_initialize(table, nullptr);
}

// Sizes one block from the header's counts, then reads each action in turn: its frame count, a key
// per bone and, in version 5, a pattern track. A figure set earlier is kept when the load
// succeeds.
bool ActTable_loadMtraData(ActTable* table, Lumi3DInputStream* stream) {
  if (!stream || !table->allocator) return failLoad(table);
  StreamReader in{stream};
  const uint32_t magic = in.u16();
  const int32_t version = in.s16();
  const uint32_t numActions = in.u16(), numBones = in.u16();
  uint32_t declared[8];
  for (auto& d : declared) d = in.u16();
  const uint32_t dataWords = in.u32();
  if (in.failed() || magic != 0x544D || version < 2 || version > 5) return failLoad(table);

  releaseTable(table);
  // Room for one PatternRecord per action, reserved in all versions though only version 5 fills
  // it.
  uint64_t recordBytes = 8ull * numActions;
  for (int type = 0; type < 7; ++type) recordBytes += uint64_t(kRecordSize[type]) * declared[type];
  const uint64_t pointersBytes = uint64_t(numActions) * sizeof(uint32_t*);
  const uint64_t keyBytes = uint64_t(numActions) * (numBones + 1) * 4;
  const uint64_t framesBytes = uint64_t(numActions) * 4;
  // Block order: action pointers, key words, frame counts, records, key data. With 8-byte
  // pointers, 2 actions and 3 bones, the records start at 16 + 32 + 8 = 56. The 64-bit sums keep
  // large header counts from wrapping before the limit check.
  const uint64_t recordStart = pointersBytes + keyBytes + framesBytes;
  const uint64_t dataStart = recordStart + recordBytes;
  const uint64_t total = dataStart + align4(uint64_t(dataWords) * 2);
  if (total > kMaxBlock) return failLoad(table);
  // A table without actions, records or data still gets a block, because a null buffer means
  // nothing is loaded.
  auto* block = static_cast<uint8_t*>(allocBlock(table->allocator, total == 0 ? 4 : total));
  if (!block) return failLoad(table);
  table->buffer = block;
  table->numActions = static_cast<int32_t>(numActions);
  table->numBones = static_cast<int32_t>(numBones);
  table->keyTable = reinterpret_cast<uint32_t**>(block);
  auto* keyWords = reinterpret_cast<uint32_t*>(block + pointersBytes);
  table->frameCounts = reinterpret_cast<int32_t*>(block + pointersBytes + keyBytes);

  // Offset 0 marks "no record", so the record area never starts at 0.
  Loader ld{in,
            block,
            static_cast<uint32_t>(recordStart),
            static_cast<uint32_t>(dataStart),
            static_cast<uint32_t>(dataStart),
            static_cast<uint32_t>(total)};
  uint32_t counted[8] = {};
  for (uint32_t a = 0; a < numActions; ++a) {
    uint32_t* keys = keyWords + uint64_t(a) * (numBones + 1);
    table->keyTable[a] = keys;
    const int32_t frameCount = in.s16();
    if (in.failed() || frameCount < 0) return failLoad(table);
    // frameCount is at most 32767, so the 16.16 value still fits in 32 bits.
    table->frameCounts[a] = frameCount * 65536;
    ld.frameLimit = frameCount;
    for (uint32_t b = 0; b < numBones; ++b) {
      const uint32_t type = in.u8();
      if (in.failed() || type > 6 || !ld.readKey(type, keys[b])) return failLoad(table);
      ++counted[type];
    }
    keys[numBones] = 0;
    if (version == 5) {
      uint32_t offset;
      auto* r = ld.record<PatternRecord>(offset);
      if (!r || !ld.readTrack(2, r->keys)) return failLoad(table);
      keys[numBones] = offset;
    }
  }
  if (in.failed() || ld.wordsRead != dataWords) return failLoad(table);
  // Keys of type 7 are refused above, so the header's eighth count has to be 0.
  for (int type = 0; type < 8; ++type)
    if (counted[type] != declared[type]) return failLoad(table);
  // These 20 bytes are skipped unread, and only if the backend asks for it; then a stream that
  // ends before them fails the whole load.
  if (version >= 4 && backend::traits().readsTrailers) {
    in.skip(20);
    if (in.failed()) return failLoad(table);
  }
  return true;
}

int32_t ActTable_getNumActions(const ActTable* table) { return table->buffer ? table->numActions : 0; }
int32_t ActTable_getNumAction(const ActTable* table) { return ActTable_getNumActions(table); }

int32_t ActTable_getNumFrames(const ActTable* table, int32_t action) {
  return validAction(table, action) ? table->frameCounts[action] : 0;
}
// The same 16.16 value serves as the last frame, since readTrack admits keys up to and including
// the frame count.
int32_t ActTable_getMaxFrame(const ActTable* table, int32_t action) { return ActTable_getNumFrames(table, action); }

// The table holds a lock on its current figure; ActTable_finalize and a failed load give it back.
void ActTable_setFigure(ActTable* table, Figure* figure) {
  unlockObject(table->figure);
  lockObject(figure);
  table->figure = figure;
}

void ActTable_figPosture(ActTable* table, int32_t action, int32_t frame) {
  if (table->figure) Figure_setPosture(table->figure, table, action, frame);
}

uint32_t ActTable_getPattern(const ActTable* table, int32_t action, int32_t frame) {
  return actTablePattern(table, action, frame);
}

void ActTable_getBone(const ActTable* table, int32_t action, int32_t bone, int32_t frame, Atrans3i* out) {
  if (out) actTableBone(table, action, bone, frame, *out);
}

}  // extern "C"
