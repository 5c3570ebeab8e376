// The growing lists of one flush cycle: materials, the record arena, the
// polygon list and the vertex buffer.
#include <cstring>

#include "backend.h"
#include "lockable.h"
#include "render_internal.h"
#include "stream_reader.h"

namespace l3d {

namespace {

// Keeps the storage of a flush cycle: growing arrays for materials, polygon references and
// vertices, and a chain of equal blocks for polygon records. Callers reserve room, fill it, and
// turn pending vertices into counted ones with commitVertices. emptyLists ends the cycle but keeps
// the memory for the next, while freeLists gives the memory back. A failed growth of vertices or
// polygons empties the whole cycle; a failed growth of materials leaves it alone.
const int32_t kMaterialMin = 512, kMaterialStep = 256, kMaterialLimit = 4096;
const int32_t kPolygonLimit = 65536;
const int32_t kVertexLimit = 262144;
const uint32_t kArenaBlock = 32768;
// Blocks are chained through their first word, a pointer.
const uint32_t kArenaFirstFree = sizeof(void*);

void* arenaNext(void* block) { return *static_cast<void**>(block); }

void* arenaAllocate(Render* r, uint32_t size) {
  // Sizes are rounded up to a multiple of four, so 37 becomes 40. A request must fit in one block
  // behind the link word.
  size = (size + 3) & ~3u;
  // No current block means the cycle has just begun: filling restarts at the first block, and the
  // chain from earlier cycles is reused.
  if (!r->arenaCurrent) {
    if (!r->arenaFirst) {
      r->arenaFirst = allocBlock(r->allocator, kArenaBlock);
      if (!r->arenaFirst) return nullptr;
      *static_cast<void**>(r->arenaFirst) = nullptr;
    }
    r->arenaCurrent = r->arenaFirst;
    r->arenaOffset = kArenaFirstFree;
  }
  // A record never spans two blocks; the rest of this one stays unused, and a new block is
  // allocated only at the end of the chain.
  if (r->arenaOffset + size > kArenaBlock) {
    void* next = arenaNext(r->arenaCurrent);
    if (!next) {
      next = allocBlock(r->allocator, kArenaBlock);
      if (!next) return nullptr;
      *static_cast<void**>(next) = nullptr;
      *static_cast<void**>(r->arenaCurrent) = next;
    }
    r->arenaCurrent = next;
    r->arenaOffset = kArenaFirstFree;
  }
  void* at = static_cast<uint8_t*>(r->arenaCurrent) + r->arenaOffset;
  r->arenaOffset += size;
  return at;
}

void dropBuffer(Render* r, void*& buffer) {
  freeBlock(r->allocator, buffer);
  buffer = nullptr;
}

}  // namespace

// Capacity after growth by the common rule; -1 when refused.
int32_t grownCapacity(int32_t count, int32_t wanted, int32_t capacity, int32_t minimum, int32_t step, int32_t limit) {
  if (static_cast<int64_t>(count) + wanted <= capacity) return capacity;
  // The step is added on top of the need: count 500, wanted 20, capacity 512 and step 256 give
  // 776. The step also counts against the limit, so 3901 needed elements with that step are
  // refused at a limit of 4096. The 64-bit sum cannot overflow.
  int64_t c = static_cast<int64_t>(count) + wanted + step;
  if (c < minimum) c = minimum;
  return c > limit ? -1 : static_cast<int32_t>(c);
}

// Grows a list buffer to `capacity` elements of `element` bytes, keeping
// `count` of them (an empty list frees its old buffer first). On failure the
// buffer is freed and null is answered.
void* regrow(Render* r, void* old, int32_t count, int32_t capacity, uint64_t element) {
  if (count == 0) {
    freeBlock(r->allocator, old);
    old = nullptr;
  }
  // A refused capacity of -1 allocates nothing, so it takes the same path as a failed allocation
  // and the old buffer is freed.
  void* fresh = capacity > 0 ? allocBlock(r->allocator, uint64_t(capacity) * element) : nullptr;
  if (fresh && old) std::memcpy(fresh, old, uint64_t(count) * element);
  freeBlock(r->allocator, old);
  return fresh;
}

bool growMaterials(Render* r, int32_t wanted) {
  const int32_t cap =
      grownCapacity(r->materialCount, wanted, r->materialCapacity, kMaterialMin, kMaterialStep, kMaterialLimit);
  if (cap < 0) return false;
  if (cap == r->materialCapacity) return true;
  // A failed growth keeps the table as it was.
  void* fresh = allocBlock(r->allocator, uint64_t(cap) * sizeof(RenderMaterial));
  if (!fresh) return false;
  if (r->materials) std::memcpy(fresh, r->materials, uint64_t(r->materialCount) * sizeof(RenderMaterial));
  freeBlock(r->allocator, r->materials);
  r->materials = static_cast<RenderMaterial*>(fresh);
  r->materialCapacity = cap;
  return true;
}

bool growPolygons(Render* r, int32_t wanted) {
  const backend::Traits& t = backend::traits();
  const int32_t cap =
      grownCapacity(r->polygonCount, wanted, r->polygonCapacity, t.polygonMin, t.polygonStep, kPolygonLimit);
  if (cap >= 0 && cap == r->polygonCapacity) return true;
  // One allocation holds both arrays, the references first and the sort keys behind them. The keys
  // start at refs + cap, so their place shifts with the capacity and they are copied separately.
  const uint64_t entry = sizeof(RenderPolygonRef) + sizeof(int32_t);
  void* old = r->polygons;
  if (r->polygonCount == 0) {
    freeBlock(r->allocator, old);
    old = nullptr;
  }
  void* fresh = cap > 0 ? allocBlock(r->allocator, uint64_t(cap) * entry) : nullptr;
  if (!fresh) {
    freeBlock(r->allocator, old);
    r->polygons = nullptr;
    r->sortKeys = nullptr;
    r->polygonCapacity = 0;
    // The references are gone with the buffer, so the counts must not outlive them.
    emptyLists(r);
    return false;
  }
  auto* refs = static_cast<RenderPolygonRef*>(fresh);
  auto* keys = reinterpret_cast<int32_t*>(refs + cap);
  if (old) {
    std::memcpy(refs, old, uint64_t(r->polygonCount) * sizeof(RenderPolygonRef));
    std::memcpy(keys, r->sortKeys, uint64_t(r->polygonCount) * 4);
    freeBlock(r->allocator, old);
  }
  r->polygons = refs;
  r->sortKeys = keys;
  r->polygonCapacity = cap;
  return true;
}

bool growVertices(Render* r, int32_t wanted) {
  const backend::Traits& t = backend::traits();
  // Pending vertices already own slots and have to survive the move, though they are not yet in
  // vertexCount.
  const int32_t used = r->vertexCount + r->pendingCount;
  const int32_t cap = grownCapacity(used, wanted, r->vertexCapacity, t.vertexMin, t.vertexStep, kVertexLimit);
  if (cap >= 0 && cap == r->vertexCapacity) return true;
  void* fresh = regrow(r, r->vertices, used, cap, sizeof(ScreenVertex));
  if (!fresh) {
    r->vertices = nullptr;
    r->vertexCapacity = 0;
    emptyLists(r);
    return false;
  }
  r->vertices = static_cast<ScreenVertex*>(fresh);
  r->vertexCapacity = cap;
  return true;
}

int32_t addMaterial(Render* r, Texture* texture, Texture* sphere, Figure* figure, uint32_t andMask, uint32_t orBits) {
  if (r->materialCount >= r->materialCapacity && !growMaterials(r, 1)) return -1;
  // Locking comes after the growth check, so a refused material leaves nothing locked. emptyLists
  // undoes these locks.
  lockObject(texture);
  lockObject(sphere);
  lockObject(figure);
  r->materials[r->materialCount] = RenderMaterial{texture, sphere, figure, andMask, orBits};
  return r->materialCount++;
}

QueueResult appendPolygon(Render* r, int32_t material, const PolygonRecord& rec, int32_t sortKey) {
  if (r->polygonCount >= r->polygonCapacity && !growPolygons(r, 1)) return QueueResult::Fail;
  void* stored = arenaAllocate(r, sizeof(PolygonRecord));
  // Running out of arena memory gives Stop, not Fail, and leaves the polygons already listed
  // intact.
  if (!stored) return QueueResult::Stop;
  std::memcpy(stored, &rec, sizeof rec);
  // The material fills the upper 12 bits and the committed vertex count the lower 20: material 3
  // with 100 vertices gives 0x00300064. The limits of 4096 materials and 262144 vertices keep the
  // two parts from overlapping. Pending vertices are left out, so polygons of one draw call with
  // the same material share a key.
  const uint32_t key = (static_cast<uint32_t>(material) << 20) | static_cast<uint32_t>(r->vertexCount);
  r->polygons[r->polygonCount] = RenderPolygonRef{key, stored};
  r->sortKeys[r->polygonCount] = sortKey;
  ++r->polygonCount;
  return QueueResult::Ok;
}

void commitVertices(Render* r) {
  r->vertexCount += r->pendingCount;
  r->pendingCount = 0;
}

void emptyLists(Render* r) {
  for (int32_t i = 0; i < r->materialCount; ++i) {
    unlockObject(r->materials[i].texture);
    unlockObject(r->materials[i].sphere);
    unlockObject(r->materials[i].figure);
  }
  r->materialCount = 0;
  // These are indices into the table just emptied; left in place, primitiveMaterial would reuse
  // entries that no longer count.
  r->cachedTexturedMaterial = r->cachedPlainMaterial = -1;
  r->arenaCurrent = nullptr;
  r->arenaOffset = 0;
  r->vertexCount = r->pendingCount = r->polygonCount = 0;
  r->flushState = 0;
  backend::listsEmptied(r);
}

// Releases memory only. It neither unlocks the materials' objects nor resets the counts, so
// emptyLists has to run before it while materials are held.
void freeLists(Render* r) {
  void* block = r->arenaFirst;
  while (block) {
    // The link lies inside the block and must be read before the block is freed.
    void* next = arenaNext(block);
    freeBlock(r->allocator, block);
    block = next;
  }
  r->arenaFirst = r->arenaCurrent = nullptr;
  dropBuffer(r, reinterpret_cast<void*&>(r->materials));
  dropBuffer(r, reinterpret_cast<void*&>(r->polygons));
  dropBuffer(r, reinterpret_cast<void*&>(r->vertices));
  dropBuffer(r, reinterpret_cast<void*&>(r->cameraVertices));
  dropBuffer(r, reinterpret_cast<void*&>(r->sortIndex));
  // The keys share the polygon allocation freed above, so the pointer is only cleared.
  r->sortKeys = nullptr;
  r->materialCapacity = r->polygonCapacity = r->vertexCapacity = r->cameraCapacity = 0;
  r->sortIndexBytes = 0;
}

}  // namespace l3d
