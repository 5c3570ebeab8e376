// Debugger ids: 32-bit numbers that stand for VM objects and addresses on the wire.
//   object ids (odd): heap objects, (n << 14) | ((bucket * 2 + 1) & 0x3FFF), bucket the
//     identity hash modulo 32; held through a weak list, so the object stays collectable
//     and an id whose object was collected is released with its slot;
//   pointer ids (even): addresses outside the movable heap (classes, methods, requests),
//     (n << 14) | ((address / 60 & 31) * 2), never released;
//   0: null. n counts ids from 1 at every VM start.
#pragma once

#include <cstdint>

namespace quor {

struct VmThread;

constexpr std::uint32_t kKdwpIdBuckets = 32;
constexpr std::uint32_t kKdwpFirstObjectSlots = 16;
constexpr std::uint32_t kKdwpObjectSlotGrowth = 20;
constexpr std::uint32_t kKdwpMaxObjectSlots = 8191;

// A fresh id space (agent start); registers the weak object list as a global root.
void omKdwp_initIds();
void omKdwp_resetIds();

std::uint32_t omKdwp_getObjectId(const void* object);
std::uint32_t omKdwp_getPointerId(const void* address);
void* omKdwp_objectFromId(std::uint32_t id);
void* omKdwp_pointerFromId(std::uint32_t id);
// Either kind of id; null when unknown.
void* omKdwp_fromId(std::uint32_t id);

// Thread ids name the thread record; 0 for none.
std::uint32_t omKdwp_threadId(VmThread* thread);
// The live thread the id names, or null.
VmThread* omKdwp_threadFromId(std::uint32_t id);

}  // namespace quor
