// Stack-map conversion (see stack_map_convert.h).
#include "vm/classfile/stack_map_convert.h"

#include <algorithm>
#include <vector>

#include "vm/memory/heap.h"
#include "vm/rom/name_table.h"
#include "vm/rom/vm_records.h"

namespace quor {

namespace {

// Turns the slot-type lists that come with a loaded class into the table the collector reads.
// entryOf reduces one type frame to an offset, a depth and a reference bitmap; compressStackMaps
// sorts these entries, picks one form for the whole table and points method->stackMaps at the
// result. acceptPrecheckedClass does this for each method of a class and then marks the class
// verified. A method is converted once, since the input has to be the loaded u32 layout.
constexpr std::uint16_t kUninitializedThis = 6;
constexpr std::uint32_t kShortMaxDepth = 15;
constexpr std::uint32_t kShortMaxOffset = 4095;
constexpr std::uint32_t kShortMaxSlots = 16;

// Class keys (and uninitialised new objects) lie above 255.
bool isReferenceType(std::uint16_t type) { return type > 255 || type == kUninitializedThis; }

struct Entry {
  std::uint32_t offset;
  std::uint32_t depth;
  std::vector<std::uint8_t> bitmap;  // one bit per slot, locals first
};

// The frame reads as local count, local types, stack depth, stack types. Stack bits start at the
// method's frame size, not at the frame's own local count, so locals the frame leaves out stay 0.
// With 5 locals and depth 2 the bitmap takes (5 + 2 + 7) / 8 = 1 byte, and the stack owns bits 5
// and 6.
Entry entryOf(const std::uint16_t* frame, std::uint32_t pc, std::uint32_t locals) {
  Entry e{pc, 0, {}};
  std::uint32_t localCount = frame[0];
  const std::uint16_t* stack = frame + 1 + localCount;
  e.depth = stack[0];
  e.bitmap.assign((locals + e.depth + 7) / 8, 0);
  auto mark = [&](std::uint32_t slot) { e.bitmap[slot / 8] |= static_cast<std::uint8_t>(1u << (slot % 8)); };
  for (std::uint32_t i = 0; i < localCount; ++i) {
    if (isReferenceType(frame[1 + i])) mark(i);
  }
  for (std::uint32_t i = 0; i < e.depth; ++i) {
    if (isReferenceType(stack[1 + i])) mark(locals + i);
  }
  return e;
}

void put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

void compressStackMaps(MethodRecord* method) {
  if (!method->stackMaps) return;
  const auto* loaded = fromVmWord<std::uint32_t>(method->stackMaps);
  std::uint32_t count = loaded[0];
  std::vector<Entry> entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    entries.push_back(entryOf(fromVmWord<std::uint16_t>(loaded[1 + i]), loaded[1 + count + i], method->frameSize));
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.offset < b.offset; });
  bool shortForm = std::all_of(entries.begin(), entries.end(), [&](const Entry& e) {
    return e.depth <= kShortMaxDepth && e.offset <= kShortMaxOffset && method->frameSize + e.depth <= kShortMaxSlots;
  });
  // The size is in 4-byte words: 3 entries need 2 + 12 = 14 bytes, and 17 / 4 gives 4 words.
  auto* table = reinterpret_cast<std::uint8_t*>(allocPermanent((2 + 4 * count + 3) / 4));
  put16(table, count | (shortForm ? kShortStackMapFlag : 0));
  std::uint8_t* p = table + 2;
  for (const Entry& e : entries) {
    if (shortForm) {
      // Offset 100 at depth 2 becomes 0x2064; the limits tested above keep the offset inside the
      // low 12 bits.
      put16(p, e.offset | (e.depth << 12));
      p[2] = e.bitmap.size() > 0 ? e.bitmap[0] : 0;
      p[3] = e.bitmap.size() > 1 ? e.bitmap[1] : 0;
    } else {
      std::vector<char> name = {static_cast<char>(e.depth >> 8), static_cast<char>(e.depth)};
      name.insert(name.end(), e.bitmap.begin(), e.bitmap.end());
      while (name.size() > 2 && name.back() == 0) name.pop_back();
      put16(p, e.offset);
      put16(p + 2, nameKeyOf(name.data(), 0, static_cast<std::uint32_t>(name.size())));
    }
    p += 4;
  }
  method->stackMaps = toVmWord(table);
}

void acceptPrecheckedClass(ClassRecord* clazz) {
  if (auto* methods = fromVmWord<MethodTable>(clazz->methodTable)) {
    for (std::uint32_t i = 0; i < methods->count; ++i) compressStackMaps(&methods->methods[i]);
  }
  clazz->status = CLASS_VERIFIED;
}

}  // namespace quor
