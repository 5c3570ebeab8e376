// Lock counts of the lockable objects: the first member of each is its count
// of holders.
#pragma once

#include <cstdint>

namespace l3d {

inline void lockObject(void* object) {
  if (object) ++*static_cast<int32_t*>(object);
}
inline void unlockObject(void* object) {
  if (object && *static_cast<int32_t*>(object) > 0) --*static_cast<int32_t*>(object);
}
inline bool isLockedObject(const void* object) { return object && *static_cast<const int32_t*>(object) != 0; }

}  // namespace l3d
